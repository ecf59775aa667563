/*
 * Window handling for the editors: it sets up the panel, paints it and keeps its frame on a
 * screen. roomAround gathers the screen area, the other windows' frames and the expected frame
 * into an EditorRoom. firstPlacement passes that to placeEditor, while keptProportions and
 * keepOnScreen use it to limit the width and then derive the height. The windows are measured anew
 * on every call; the scaled picture lives in a cache the caller owns.
 */
#include "editors/EditorPanel.h"

#include "editors/EditorGeometry.h"
#include "editors/EditorPlacement.h"

#include "platform/MessageBox.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/WindowFrame.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace editors {

void setUpPanel(QWidget& w, const QString& title, QSize size) {
    w.setWindowTitle(title);
    w.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                     Qt::WindowMinimizeButtonHint);
    w.setAttribute(Qt::WA_DeleteOnClose); // closing really closes: the next use makes a new one
    // Qt then no longer clears the background, so painting has to cover the whole window, as the
    // fill in paintPanel does.
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.setMinimumSize(64, 64);
    w.setMaximumSize(32000, 32000);
    w.resize(size);
}

void paintPanel(QWidget& w) {
    QPainter p(&w);
    p.fillRect(w.rect(), QColor(38, 38, 40));
}

const QPixmap& stretched(QPixmap& cache, const QImage& picture, QSize canvas) {
    // Only the size is compared, so a caller that changes the picture must empty the cache, or the
    // old picture stays.
    if (cache.size() != canvas)
        cache = QPixmap::fromImage(picture.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return cache;
}

EditorRoom roomAround(const QWidget& editor, double ratio, const Strip& strip, int preferredWidth) {
    EditorRoom room;
    room.ratio = ratio;
    room.strip = strip;
    room.preferredWidth = preferredWidth;
    const SettingsWindow* settings = SettingsWindow::existing();
    const bool settingsShown = settings && settings->isVisible();
    const QScreen* screen = settingsShown ? settings->screen() : editor.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    room.area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (settingsShown) room.settings = windowframe::frame(*settings);
    room.preview = settings::previewFrame();
    // Not framed yet (it is placed before it is mapped): the frame the window manager gives the
    // program's other windows.
    room.frame = windowframe::expected(editor);
    return room;
}

QSize clientRoom(const EditorRoom& room) {
    return room.area.size() -
           QSize(room.frame.left() + room.frame.right(), room.frame.top() + room.frame.bottom());
}

QRect firstPlacement(const QWidget& editor, double ratio, const Strip& strip) {
    // Without a ratio the canvas the window has now supplies one: 600 x 450 under a strip of 50
    // gives 600 / 400 = 1.5. The max keeps the divisor above 0.
    if (!(ratio > 0))
        ratio = double(editor.width()) / std::max(1, editor.height() - strip.at(editor.width()));
    return placeEditor(roomAround(editor, ratio, strip, editor.width()));
}

QSize keptProportions(const QWidget& editor, double ratio, const Strip& strip) {
    // The room comes from the settings window's screen while that is shown, unlike in
    // keepOnScreen, which takes the screen the editor is on.
    const int w = widthWithin(editor.width(), ratio, strip,
                              clientRoom(roomAround(editor, ratio, strip, editor.width())));
    return clientSizeAt(w, ratio, strip);
}

bool keepOnScreen(QWidget& editor, double ratio, const Strip& strip) {
    EditorRoom room = roomAround(editor, ratio, strip, editor.width());
    // Placed by its client rectangle: before it is framed its position is the client's.
    const QPoint inset(room.frame.left(), room.frame.top());
    // The screen it is on now, which the user may have chosen.
    room.area = windowframe::availableArea(
        QRect(editor.geometry().topLeft() - inset, editor.size().grownBy(room.frame)));
    if (room.area.isEmpty()) return false;
    // Without a ratio both sides are cut to the room independently, and the minimum size wins over
    // the room.
    const QSize size =
        ratio > 0 ? clientSizeAt(widthWithin(editor.width(), ratio, strip, clientRoom(room)), ratio, strip)
                  : editor.size().boundedTo(clientRoom(room)).expandedTo(editor.minimumSize());
    const QRect frame(editor.geometry().topLeft() - inset, size.grownBy(room.frame));
    const QRect client(windowframe::movedInside(frame, room.area) + inset, size);
    // setGeometry can bring another resize and so another call; stopping at an unchanged geometry
    // ends that cycle.
    if (client == editor.geometry()) return false;
    editor.setGeometry(client);
    return true;
}

void reportPicture(const QString& path, const QString& purpose, const QString& error) {
    platform::MsgBox(
        QStringLiteral("%1 cannot be shown for %2: %3").arg(QFileInfo(path).fileName(), purpose, error));
}

} // namespace editors
