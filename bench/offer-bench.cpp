// The update offer's opening time with hostile release notes served on 127.0.0.1: from the offer
// being asked for to its notes shown, and the longest time the GUI thread was kept from its
// events meanwhile; then the longest such wait of a launch check whose feed carries a long notice,
// from the check's start until its end, the notice shown and answered on the way. Run by hand
// (QT_QPA_PLATFORM=offscreen build/bench/offer-bench [rounds]); prints medians and maxima in
// milliseconds. Not a test: the figures depend on the machine.

#include "StallMeter.h"
#include "updater/LocalHttpServer.h"
#include "updater/MessageDialog.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugDialog.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterTestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray repeated(const QByteArray& open, int times, const QByteArray& inner) {
    QByteArray page;
    for (int i = 0; i < times; ++i)
        page += open;
    return page + inner;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    updater::setAllowPlainLoopback(true);
    updatertest::Recorder recorder;
    LocalHttpServer server;

    QByteArray cells = "<table>";
    for (int i = 0; i < 3000; ++i)
        cells += "<tr><td>1.0." + QByteArray::number(i) + "</td><td>fixed</td></tr>";
    QByteArray paragraphs;
    while (paragraphs.size() < 32 << 20)
        paragraphs += "<p>Faster <b>batches</b> and fewer clicks.</p>";
    const std::vector<std::pair<const char*, QByteArray>> pages = {
        {"an ordinary page", "<h3>Vantrell 2.0.0</h3><ul><li>Faster batches</li></ul>"},
        {"22 nested tables (362 bytes)", repeated("<table><tr><td>", 22, "deep")},
        {"4000 nested lists", repeated("<ul><li>", 4000, "deep")},
        {"a table of 6000 cells", cells + "</table>"},
        {"1 MiB without blanks", QByteArray(1 << 20, 'a')},
        {"32 MiB of paragraphs", paragraphs},
    };

    for (const auto& [what, page] : pages) {
        server.set(QStringLiteral("/notes"), page);
        std::vector<double> open, stall;
        for (int r = 0; r < rounds; ++r) {
            auto sp = SparkPlug::create();
            sp->AllowVersionSkip = false;
            sp->ApplicationInfo = {{"Name", "Vantrell"},
                                   {"NewestVersion", "2.0.0"},
                                   {"CurrentVersion", "1.2.3"},
                                   {"WebpageURL", "https://www.dravelle.com/vantrell"},
                                   {"ReleasenotesURL", server.url(QStringLiteral("/notes")).toString()}};
            SparkPlugDialog* d = SparkPlugDialog::instance();
            QSignalSpy done(d, &SparkPlugDialog::releaseNotesDone);
            StallMeter meter;
            QElapsedTimer t;
            t.start();
            d->ShowFromObject(sp);
            if (!done.wait(120000)) std::fprintf(stderr, "offer-bench: no notes within two minutes\n");
            open.push_back(t.nsecsElapsed() / 1e6);
            stall.push_back(double(meter.take()));
            delete d;
        }
        std::sort(open.begin(), open.end());
        std::sort(stall.begin(), stall.end());
        std::printf("%-30s open median %7.1f ms  max %7.1f ms   GUI stall median %6.1f ms  max %6.1f ms\n",
                    what, open[open.size() / 2], open.back(), stall[stall.size() / 2], stall.back());
    }

    // Notices in a feed under its 4 MiB limit, shown in the real box and answered with OK once it
    // has been up for a while (so its painting counts).
    updater::Environment& env = updater::environment();
    env.executableFile = QStringLiteral("/opt/vantrell/vantrell");
    env.majorVersion = 1;
    env.minorVersion = 2;
    env.bugVersion = 3;
    const auto previousDialog = updater::setMessageDialogHook({});
    QString lines;
    for (int i = 1; i <= 20000; ++i)
        lines += QStringLiteral("Line %1 of a notice that goes on and on.\n").arg(i);
    // Letters under seven accents each, and Hebrew amid Latin: laid out slowest per character.
    QString accents, directions;
    for (int i = 0; i < 1000000; ++i) {
        accents += i % 8 == 0 ? QChar(u'a') : QChar(char16_t(0x0301 + i % 5));
        directions += i % 3 == 0 ? QChar(char16_t(0x05D0 + i % 20)) : QChar(char16_t(u'a' + i % 26));
    }
    const std::vector<std::pair<const char*, QString>> notices = {
        {"notice of 100,000 characters", QString(100000, u'a')},
        {"notice of 1,000,000 characters", QString(1000000, u'a')},
        {"notice of 4,000,000 characters", QString(4000000, u'a')},
        {"notice of 20,000 short lines", lines},
        {"notice of 1,000,000 accents", accents},
        {"notice of 1,000,000 bidi chars", directions},
    };
    for (const auto& [what, message] : notices) {
        server.set(QStringLiteral("/feed"),
                   "<sparkplug><application><name>vantrell</name>"
                   "<intel_version>1.2.3</intel_version>"
                   "<intel_notification_title>Vantrell news</intel_notification_title>"
                   "<intel_notification_message>" +
                       message.toUtf8() + "</intel_notification_message></application></sparkplug>");
        std::vector<double> stall;
        int shown = 0;
        for (int r = 0; r < rounds; ++r) {
            auto sp = SparkPlug::create();
            sp->AllowVersionSkip = false;
            sp->SilentMode = true;
            sp->AppCastURL = server.url(QStringLiteral("/feed")).toString();
            QSignalSpy completed(sp.get(), &SparkPlug::CheckCompleted);
            QSignalSpy failed(sp.get(), &SparkPlug::CheckFailed);
            QTimer answer;
            answer.setInterval(20);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) return;
                answer.stop();
                ++shown;
                QTimer::singleShot(300, box, [box] {
                    for (QPushButton* b : box->findChildren<QPushButton*>())
                        if (b->text() == QLatin1String("OK")) b->click();
                });
            });
            answer.start();
            StallMeter meter;
            sp->CheckForUpdates();
            if (!QTest::qWaitFor([&] { return completed.count() + failed.count() > 0; }, 120000))
                std::fprintf(stderr, "offer-bench: the check did not end within two minutes\n");
            if (!failed.isEmpty())
                std::fprintf(stderr, "offer-bench: %s\n", qPrintable(failed.first().first().toString()));
            stall.push_back(double(meter.take()));
        }
        std::sort(stall.begin(), stall.end());
        std::printf("%-30s shown %d of %d   GUI stall median %6.1f ms  max %6.1f ms\n", what, shown, rounds,
                    stall[stall.size() / 2], stall.back());
    }
    updater::setMessageDialogHook(previousDialog);
    return 0;
}
