#include "editors/EditorPanel.h"

#include "editors/EditorGeometry.h"
#include "editors/EditorPlacement.h"

#include "platform/MessageBox.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"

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
    if (cache.size() != canvas)
        cache = QPixmap::fromImage(picture.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return cache;
}

namespace {

QMargins frameMargins(const QWidget& w) {
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

} // namespace

EditorRoom roomAround(const QWidget& editor, double ratio, int strip, int preferredWidth) {
    EditorRoom room;
    room.ratio = ratio;
    room.strip = strip;
    room.preferredWidth = preferredWidth;
    const SettingsWindow* settings = SettingsWindow::existing();
    const bool settingsShown = settings && settings->isVisible();
    const QScreen* screen = settingsShown ? settings->screen() : editor.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    room.area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (settingsShown) room.settings = settings->frameGeometry();
    room.preview = settings::previewFrame();
    room.frame = frameMargins(editor);
    if (room.frame.isNull() && settingsShown) room.frame = frameMargins(*settings);
    return room;
}

QSize clientRoom(const EditorRoom& room) {
    return room.area.size() -
           QSize(room.frame.left() + room.frame.right(), room.frame.top() + room.frame.bottom());
}

QRect firstPlacement(const QWidget& editor, double ratio, int strip) {
    if (!(ratio > 0)) ratio = double(editor.width()) / (editor.height() - strip);
    return placeEditor(roomAround(editor, ratio, strip, editor.width()));
}

QSize keptProportions(const QWidget& editor, double ratio, int strip) {
    const int w = widthWithin(editor.width(), ratio, strip,
                              clientRoom(roomAround(editor, ratio, strip, editor.width())));
    return QSize(w, editorHeight(w, ratio, strip));
}

void reportPicture(const QString& path, const QString& purpose, const QString& error) {
    platform::MsgBox(
        QStringLiteral("%1 cannot be shown for %2: %3").arg(QFileInfo(path).fileName(), purpose, error));
}

} // namespace editors
