// vantrell_artgen FOLDER: paints every picture and toolbar template the program reads by name.
#include "Art.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Must come before the QGuiApplication, which picks its platform plugin as it is built; a
    // value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after Qt has taken its own options, such as -platform, out of argc.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrell_artgen FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "vantrell_artgen: cannot create %s\n", argv[1]);
        return 1;
    }
    // The first painter to fail skips those after it.
    const bool ok = art::paintHudPictures(folder) && art::paintWindowPictures(folder) &&
                    art::paintTemplates(folder) && art::paintAppIcon(folder);
    return ok ? 0 : 1;
}
