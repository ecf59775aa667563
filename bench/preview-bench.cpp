// The live preview's answer time on a 24-megapixel camera JPEG (6000 x 4000, Adobe RGB-like
// profile, Exif): from a slider's change in the real settings window to the new picture on the
// preview's canvas, for sliders whose steps run on the reduced copy and for one that runs at the
// engine's own size; from a sharpen change made while the render of the one before is in work to
// its own picture (the render in work superseded); and from the last move of a fast drag to the
// picture of its last value.
// Run by hand (build/bench/preview-bench [rounds]; offscreen on a 1600 x 1000 screen unless
// QT_QPA_PLATFORM says otherwise); prints medians and maxima in milliseconds. Not a test: the figures depend
// on the machine and its load.

#include "preview/PreviewFixtures.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "settings/PagePanel.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDSlider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median = 0, max = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Milliseconds from `change` to the picture of the request it made being on the canvas.
double timeTo(PreviewWindow* p, const std::function<void()>& change) {
    QElapsedTimer t;
    t.start();
    change();
    const quint64 wanted = p->scheduler().requestCount();
    if (!QTest::qWaitFor([&] { return p->lastPicture().generation >= wanted && !p->scheduler().busy(); },
                         60000))
        std::fprintf(stderr, "preview-bench: no picture within a minute\n");
    return t.nsecsElapsed() / 1e6;
}

void report(const char* what, const Figures& f) {
    std::printf("%-58s median %7.1f ms   max %7.1f ms\n", what, f.median, f.max);
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen, a desktop-sized screen (1600 x 1000), so the preview is shown at its own size.
    QTemporaryDir screens;
    if (qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen") == "offscreen") {
        QFile f(screens.filePath("screens.json"));
        if (f.open(QIODevice::WriteOnly))
            f.write(
                R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + f.fileName()).toLocal8Bit());
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir tmp;
    const QString photo = previewtest::photoJpeg(tmp.filePath("DSC_6000.jpg"), 6000, 4000);
    if (photo.isEmpty()) {
        std::fprintf(stderr, "preview-bench: cannot make the photo (exiv2 missing?)\n");
        return 1;
    }
    SettingsWindow* w = SettingsWindow::instance();
    preview::installLinks();
    settings::hooks().hasSelection = [] { return true; };
    settings::hooks().firstSelectedImagePath = [photo] { return photo; };
    w->PagePanel1()->setValue(1);
    w->move(40, 30);
    w->show();

    // Opening on a file not decoded yet: each round on a copy of its own.
    std::vector<double> load;
    PreviewWindow* p = nullptr;
    for (int i = 0; i < std::min(rounds, 5); ++i) {
        const QString copy = tmp.filePath(QString("DSC_60%1.jpg").arg(i, 2, 10, QChar('0')));
        QFile::copy(photo, copy);
        settings::hooks().firstSelectedImagePath = [copy] { return copy; };
        QElapsedTimer t;
        t.start();
        Q_EMIT w->HUDButton4()->Action();
        p = PreviewWindow::existing();
        const quint64 wanted = p->scheduler().requestCount();
        if (!QTest::qWaitFor([&] { return p->lastPicture().generation >= wanted && !p->scheduler().busy(); },
                             60000))
            return 1;
        load.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("24-megapixel JPEG, 6000x4000, preview picture %dx%d\n", p->previewImage().width(),
                p->previewImage().height());
    report("open on a file (decode and first picture)", figures(load));

    auto slider = [&](HUDSlider* s, const char* what) {
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            const int v = (i % 2) ? s->Maximum() / 2 + 7 : s->Maximum() / 2 - 7;
            ms.push_back(timeTo(p, [&] { s->setValue(v); }));
        }
        report(what, figures(ms));
        s->setValue(s == w->encodeBrightness() ? 100 : 0);
        (void)QTest::qWaitFor([&] { return !p->scheduler().busy(); }, 60000);
    };
    slider(w->encodeBrightness(), "brightness slider (reduced copy)");
    w->encodeTextWatermark()->setValue(true);
    slider(w->encoderWatermarktransparency(), "watermark opacity, text watermark on (reduced copy)");
    w->encodeTextWatermark()->setValue(false);
    slider(w->encodeSharpenLuninance(), "sharpen luminance slider (engine's own size)");

    // A sharpen change while the render of the one before is in work: the time from the second
    // change to its own picture. Run through, the first render would come before it.
    std::vector<double> superseded;
    HUDSlider* sharpen = w->encodeSharpenLuninance();
    const int stoppedBefore = p->scheduler().stoppedCount();
    for (int i = 0; i < rounds; ++i) {
        const int started = p->scheduler().startedCount();
        sharpen->setValue(40 + (i % 2) * 20);
        (void)QTest::qWaitFor([&] { return p->scheduler().startedCount() > started; }, 60000);
        QTest::qWait(60); // well into its work
        superseded.push_back(timeTo(p, [&] { sharpen->setValue(90 + (i % 2) * 20); }));
    }
    report("sharpen change superseding one in work, to its picture", figures(superseded));
    std::printf("  renders stopped by the newer request: %d of %d\n",
                p->scheduler().stoppedCount() - stoppedBefore, rounds);
    sharpen->setValue(0);
    (void)QTest::qWaitFor([&] { return !p->scheduler().busy(); }, 60000);

    // A drag: 30 moves without a pause; the time from the last move to its picture.
    std::vector<double> drags;
    HUDSlider* s = w->encodeSaturation();
    for (int i = 0; i < std::max(3, rounds / 3); ++i) {
        for (int v = 0; v < 30; ++v)
            s->setValue(60 + v + (i % 2) * 40);
        drags.push_back(timeTo(p, [&] { s->setValue(150 - (i % 2)); }));
    }
    report("saturation drag, last move to its picture (reduced copy)", figures(drags));
    return 0;
}
