// The update offer's opening time with hostile release notes served on 127.0.0.1: from the offer
// being asked for to its notes shown, and the longest time the GUI thread was kept from its
// events meanwhile. Run by hand (QT_QPA_PLATFORM=offscreen build/bench/offer-bench [rounds]);
// prints medians and maxima in milliseconds. Not a test: the figures depend on the machine.

#include "StallMeter.h"
#include "updater/LocalHttpServer.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugDialog.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterTestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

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
    return 0;
}
