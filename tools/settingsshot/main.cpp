// vantrell_settingsshot [OUTDIR]: the settings window as the program starts it (hidden, resize and
// crop controls off), then Scale in pixels for a 3000 x 2000 image. With a folder it saves
// settings-image.png (Image page), settings-image-off.png (the same page at "Same as original",
// its size and crop fields disabled), settings-tags.png (Tags page) and settings-adjust.png (the
// adjustment side, reached through the Filters tab) there and quits; without, it stays open.
#include "settings/Canvas.h"
#include "settings/HUDToolbar2.h"
#include "settings/ONOFFOptions.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDPopupMenu.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A press and release on a tab, as the user gives them.
void click(QWidget* w) {
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

bool save(SettingsWindow* w, const QDir& dir, const QString& name) {
    wait(200);
    return w->grab().save(dir.filePath(name));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SettingsWindow* w = SettingsWindow::instance();
    GlobalFunctions::ONOFFOptions(false);
    w->iniWidth = 3000;
    w->iniHeight = 2000;
    w->encodeResolution()->setListIndex(1);
    w->move(100, 60);
    w->show();
    if (argc < 2) return app.exec();

    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok = save(w, dir, "settings-image.png");
    w->encodeResolution()->setListIndex(0);
    ok = save(w, dir, "settings-image-off.png") && ok;
    w->encodeResolution()->setListIndex(1);
    click(w->HUDToolbar21()->tabCanvas(3));
    ok = save(w, dir, "settings-tags.png") && ok;
    click(w->HUDToolbar21()->tabCanvas(2));
    ok = save(w, dir, "settings-adjust.png") && ok;
    return ok ? 0 : 1;
}
