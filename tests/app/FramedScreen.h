#pragma once
// Helpers for running the program under a real X server with a window manager (Xvfb with
// openbox), where windows get frames: the server and the window manager started on a free
// display, a panel along the bottom of the screen that takes its room from the available area (as
// a desktop's task bar does), waits for a window to be framed, the title the window manager is
// given, and the settings window's controls a rectangle covers. Used by the test of where windows
// open and by the tool that takes the pictures of it.

#include "TestWaits.h"
#include "settings/SettingsWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace framedscreen {

// Why the real display cannot be had here (empty when Xvfb and openbox are installed).
inline QString missingTools() {
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.isEmpty() ? QString()
                             : QStringLiteral("not installed: %1 (scripts/setup.sh --tests installs them)")
                                   .arg(missing.join(QStringLiteral(", ")));
}

// An X server of one screen of `size` on a display no one else uses (the server picks it), with
// openbox managing it once the constructor returns; both end with the object.
class Display {
public:
    explicit Display(QSize size) {
        server_.setProgram(QStringLiteral("Xvfb"));
        // -displayfd: the server takes the first free display and writes its number to stdout.
        server_.setArguments({"-displayfd", "1", "-screen", "0",
                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), "-nolisten",
                              "tcp", "-noreset"});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(testwaits::kWorkMs)) return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(testwaits::kWorkMs))
            number += server_.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) return;
        name_ = QStringLiteral(":") + QString::fromLatin1(number);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        wm_.setProcessEnvironment(env);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        // It runs its start-up command once it manages the screen: windows mapped before that
        // would not all be taken in.
        const QString ready = dir_.filePath(QStringLiteral("ready"));
        wm_.start(QStringLiteral("openbox"), {"--startup", QStringLiteral("touch '%1'").arg(ready)});
        if (!wm_.waitForStarted(testwaits::kWorkMs) ||
            !QTest::qWaitFor([&] { return QFile::exists(ready); }, testwaits::kWorkMs))
            name_.clear();
    }
    ~Display() {
        for (QProcess* p : {&wm_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(testwaits::kWorkMs)) p->kill();
            p->waitForFinished(testwaits::kWorkMs);
        }
    }
    // ":N", or empty when the server or the window manager did not start.
    const QString& name() const { return name_; }

private:
    QTemporaryDir dir_;
    QProcess server_, wm_;
    QString name_;
};

// A panel along the bottom of the primary screen that reserves `height` pixels, as a task bar
// does: the window manager takes them from the available area. Call when the window manager
// runs; availableArea() is the area it leaves once the panel is taken into account.
class Panel {
public:
    explicit Panel(int height = 28)
        : widget_(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), height_(height) {
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        widget_.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        widget_.setAttribute(Qt::WA_ShowWithoutActivating);
        widget_.setGeometry(s.left(), s.bottom() + 1 - height, s.width(), height);
        widget_.setStyleSheet(QStringLiteral("background: #2b2d31"));
        // The strut is set before the panel is mapped, so the window manager reads it at once; the
        // server must know the window first.
        QGuiApplication::sync();
        set_ =
            QProcess::execute(
                QStringLiteral("xprop"),
                {"-id", QString::number(widget_.winId()), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                 "_NET_WM_STRUT_PARTIAL",
                 QStringLiteral("0,0,0,%1,0,0,0,0,0,0,%2,%3").arg(height).arg(s.left()).arg(s.right())}) == 0;
        widget_.show();
    }
    // The panel's strut could be set.
    bool set() const { return set_; }
    QRect availableArea() const {
        return QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -height_);
    }
    // The window manager has taken the panel's room from the screen's available area.
    bool reserved() const { return QGuiApplication::primaryScreen()->availableGeometry() == availableArea(); }

private:
    QWidget widget_;
    int height_;
    bool set_ = false;
};

// The window manager has framed w (and it is shown): as the window system tells it now, which
// QWidget::frameGeometry() may not have caught up with.
inline bool framed(const QWidget* w) {
    return w && w->isVisible() && w->windowHandle() && !w->windowHandle()->frameMargins().isNull();
}

// w's frame on the screen as the window system tells it now.
inline QRect frameOf(const QWidget* w) {
    return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
}

// Waits until the window manager has framed w and w has been exposed.
inline bool waitFramed(QWidget* w, int ms = testwaits::kWorkMs) {
    return w && QTest::qWaitForWindowExposed(w, ms) && QTest::qWaitFor([w] { return framed(w); }, ms);
}

// The title the window manager shows for w (its _NET_WM_NAME).
inline QString shownTitle(const QWidget* w) {
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-id", QString::number(w->winId()), "_NET_WM_NAME"});
    if (!p.waitForFinished(testwaits::kWorkMs)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const qsizetype quote = out.indexOf(QLatin1Char('"'));
    return quote < 0 ? QString() : out.mid(quote + 1).chopped(1);
}

// The names of the settings window's controls shown now whose rectangle on the screen meets
// `rect`; page panels and the pages themselves are not controls.
inline QStringList controlsUnder(const SettingsWindow* s, const QRect& rect) {
    QStringList names;
    if (!s || !s->isVisible()) return names;
    for (const QString& name : SettingsWindow::roster()) {
        const QWidget* c = s->findControl(name);
        if (!c || !c->isVisibleTo(s) || name.startsWith(QLatin1String("PagePanel"))) continue;
        const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (global.intersects(rect)) names << name;
    }
    return names;
}

inline QString rectText(const QRect& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace framedscreen
