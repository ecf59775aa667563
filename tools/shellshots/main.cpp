// vantrell_shellshots FOLDER: writes about-panel.png, customize-toolbar.png and quick-look.png.
#include "app/AboutWindow.h"
#include "app/CustomizeToolbarDialog.h"
#include "app/MainWindow.h"
#include "app/NSToolbarMain.h"
#include "app/QuickLookPanel.h"
#include "app/Vantrell.h"
#include "core/FileTypes1.h"

#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <vips/vips8>

#include <cstdio>

namespace {
// Shows the widget and runs a local event loop for 300 ms, since a plain sleep would hold back the
// paint events. The folder must already exist, as saving does not create it. The widget stays
// visible, so callers hide it when it is done with.
bool save(QWidget* w, const QString& folder, const char* name) {
    w->show();
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = w->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    if (!ok) std::fprintf(stderr, "vantrell_shellshots: cannot write %s\n", name);
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrell_shellshots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    MainWindow* main = MainWindow::instance();
    bool ok = save(AboutWindow::instance(), folder, "about-panel.png");
    AboutWindow::instance()->hide();

    CustomizeToolbarDialog dialog(main->MainToolbar(), main);
    dialog.available()->setCurrentRow(8);
    dialog.current()->setCurrentRow(3);
    // save() stands left of && so that this picture is still written after an earlier one failed.
    ok = save(&dialog, folder, "customize-toolbar.png") && ok;
    dialog.hide();

    // A colourful picture with a gradient sky, as a photo would have.
    QTemporaryDir tmp;
    const QString photo = tmp.filePath(QStringLiteral("gradient.jpg"));
    vips::VImage xy = vips::VImage::xyz(1200, 800);
    vips::VImage x = xy.extract_band(0), y = xy.extract_band(1);
    // At the far corner (1199, 799) red and green reach about 219.8 and blue falls to about 111.2,
    // so all bands stay within 0 to 255 and the cast to 8 bits clips nothing.
    vips::VImage r = (x * 0.15 + 40), g = (y * 0.2 + 60), b = (255 - y * 0.18);
    vips::VImage rgb = r.bandjoin(g).bandjoin(b).cast(VIPS_FORMAT_UCHAR);
    rgb.jpegsave(photo.toUtf8().constData());
    QuickLookPanel* look = main->quickLook();
    look->resize(720, 520);
    look->open({photo});
    QEventLoop loop;
    QObject::connect(look, &QuickLookPanel::pictureShown, &loop, &QEventLoop::quit);
    // The wait ends at pictureShown or after five seconds, whichever comes first, so a picture
    // that never appears cannot hang the run.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ok = save(look, folder, "quick-look.png") && ok;
    return ok ? 0 : 1;
}
