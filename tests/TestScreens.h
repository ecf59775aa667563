#pragma once

// The screens a test runs on: the offscreen platform's own is one 800 x 600 screen, smaller than
// the main window as designed. Set before the application object exists; a run on another
// platform (xcb, for pictures) keeps its real screens.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace testscreens {

// One desktop-sized screen.
inline constexpr char kDesktop[] =
    R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1}]})";

// Lives as long as the application: the platform reads the file when the application starts.
struct Screens {
    QTemporaryDir dir;
    explicit Screens(const char* json) {
        if (!json) return;
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty() && platform != "offscreen") return;
        QFile f(dir.filePath(QStringLiteral("screens.json")));
        if (!f.open(QIODevice::WriteOnly) || f.write(json) < 0) return;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(f.fileName()));
    }
};

} // namespace testscreens
