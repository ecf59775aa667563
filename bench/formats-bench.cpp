// How long a picture for a thumbnail, the preview and a full conversion takes to decode, for a
// 24-megapixel camera DNG (with a 1600-pixel preview) and a JPEG of the same size. Not a test:
// it prints milliseconds (best of a few runs).
//   build/bench/formats-bench [RUNS]
#include "imaging/RawFixtures.h"

#include "imaging/ImageSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double bestMs(int runs, const std::function<bool()>& work) {
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!work()) return -1;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

bool decode(const QString& path, QSize atLeast) {
    imaging::ImageSource src(path);
    if (!src.isValid()) return false;
    return bool(atLeast.isValid() ? src.createReducedImageAtIndex(0, atLeast.width(), atLeast.height())
                                  : src.createImageAtIndex(0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    imaging::ensureVips();
    QTemporaryDir dir;
    fixtures::CfaDng spec;
    spec.width = 6000;
    spec.height = 4000;
    spec.preview = QSize(1600, 1067);
    const QString dng = dir.filePath("photo.dng"), jpeg = dir.filePath("photo.jpg");
    if (!spec.write(dng)) return 1;
    vips::VImage::xyz(6000, 4000)
        .bandjoin_const({128})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .jpegsave(jpeg.toUtf8().constData());
    const struct {
        const char* what;
        QSize atLeast;
    } cases[] = {{"thumbnail (256)", QSize(256, 256)},
                 {"preview (1200)", QSize(1200, 800)},
                 {"half (2400)", QSize(2400, 1600)},
                 {"full", QSize()}};
    std::printf("%-18s %12s %12s\n", "decode", "DNG ms", "JPEG ms");
    for (const auto& c : cases)
        std::printf("%-18s %12.1f %12.1f\n", c.what, bestMs(runs, [&] { return decode(dng, c.atLeast); }),
                    bestMs(runs, [&] { return decode(jpeg, c.atLeast); }));
    return 0;
}
