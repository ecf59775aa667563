// The preview shows what the batch writes: for each row of settings, the preview's picture of a
// camera-like photo equals the engine's own output of the same file, scaled to the preview's
// size, within the tolerance below; the sizes agree, and the rows whose steps all allow it are
// computed on a reduced copy (the speed of the slider passes depends on it).
//
// Tolerance, in levels of 255 per channel: a mean difference of at most 2, at most 1 % of the
// pixels with a channel more than 24 apart, and no 8 x 8 block differing by more than 20 on
// average (a watermark or crop edge a few pixels off gives blocks of 40 and more). Rows worked
// at the engine's own size differ only by the last reduction (0 here); reduced rows also by the
// reduced decode, by resampling before instead of after the colour steps (noise averaged first
// bends less under a curve and narrows the histogram auto level stretches) and by the reduced
// watermark, text and crop edges (means up to about 1.7, blocks up to about 16).

#include "preview/PreviewFixtures.h"
#include "preview/PreviewRender.h"

#include <QApplication>
#include <QTemporaryDir>

#include <functional>

using namespace previewtest;
using engine::EngineSettings;
using engine::FileContext;

namespace {

constexpr double kMeanTolerance = 2.0;
constexpr double kBlockTolerance = 20;
constexpr double kFarTolerance = 0.01;
constexpr int kFar = 24;

struct Row {
    const char* name;
    bool portrait; // the Orientation 6 photo (shown 1200 x 1800) instead of the 1800 x 1200 one
    bool reduced;  // worked on a reduced copy
    std::function<void(EngineSettings&, FileContext&, const QString& watermark)> set;
    // The canvas the picture is shown in (invalid: the preview's own size). A crop or watermark
    // works from the decode at twice the shown size or more: on a small canvas, still reduced.
    QSize room = {};
};

// Levels kept for the red channel only, as the levels page stores them.
void redLevels(EngineSettings& s, FileContext& c) {
    c.histrogramIniDone = true;
    c.levels.InRangeRedMin = 40;
    c.levels.InRangeRedMax = 210;
    c.levels.OutRangeRedMin = 10;
    s.tbInputFrom = "40";
    s.tbInputTo = "210";
    s.tbOutPutFrom = "10";
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"same as original", false, true, [](EngineSettings&, FileContext&, const QString&) {}},
        {"scale, pixels, kept ratio, portrait", true, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 1, s.encodeUnit = 0, s.encoderencodeWidth = "1000";
         }},
        {"scale, percent of a portrait", true, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 1, s.encodeUnit = 1, s.encoderencodeWidth = "80";
         }},
        {"scale, cm at the file's DPI, height given", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 1, s.encodeUnit = 4, s.encodeHeightFixed = true;
             s.encoderencodeWidth = "5", s.encoderencodeHeight = "7";
         }},
        {"scale, pixels, ratio not kept, small", false, false,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 1, s.encodeUnit = 0, s.encodeScaleProportioneel = false;
             s.encoderencodeWidth = "640", s.encoderencodeHeight = "300";
         }},
        {"scale to fit, inch", true, false, // 800 x 1200: shown at its own size
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 3, s.encodeUnit = 2, s.encoderencodeWidth = "4",
             s.encoderencodeHeight = "4";
         }},
        {"turn 90, mirror", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeRotate = 1, s.encodeHorizontalMirror = true;
         }},
        {"free rotation", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeRotate = 4, s.encodeRotateAngle = "30";
         }},
        {"levels in the red channel", false, true,
         [](EngineSettings& s, FileContext& c, const QString&) { redLevels(s, c); }},
        {"auto level", true, true,
         [](EngineSettings& s, FileContext&, const QString&) { s.encodeAutoLevel = true; }},
        {"colour filters", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeBrightness = 115, s.encoderContrast = 85, s.encodeSaturation = 140;
             s.encodeGammaAdjust = 100, s.encodeHUEAdjust = 150, s.encodeSepiaTonesLevel = 30;
             s.encodeExposureAdjust = 20, s.encodeVibranceLevel = 40;
         }},
        {"posterize, invert, photo effect", false, false,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodePosterizeLevel = 30, s.encodeInvertColors = true, s.encodePhotoEffect = 3;
         }},
        {"sharpen, noise reduction, blur", false, false,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeUnsharpenIntensity = 80, s.encodeSharpenLuninance = 120;
             s.encodeNoisereductionNoiselevel = 20, s.encodeBlurLevel = 30;
         }},
        {"edges and highlight on a scaled portrait", true, false,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 1, s.encodeUnit = 0, s.encoderencodeWidth = "900";
             s.encodeEdgesLevel = 300, s.encodeHighLightLevel = 40, s.encodeHighLightRadius = 30;
         }},
        {"image watermark, turned, bottom right", false, true,
         [](EngineSettings& s, FileContext&, const QString& wm) {
             s.encodeImageWatermark = true, s.EncodeVideoWaterMarkFile = wm;
             s.encodeWatermarkRotate = 1, s.VideoWatermarkPos = 5, s.encoderWatermarktransparency = 80;
         },
         QSize(300, 300)},
        {"text watermark, centre", true, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeTextWatermark = true, s.WatermarkTXT = "Vantrell Watermark", s.VideoWatermarkPos = 3;
             s.encodeWatermarkTextFont = "DejaVu Sans", s.encodeWatermarkTextFontSize = "124";
             s.WatermarkTextFontColor = QColor(255, 230, 40), s.encoderWatermarktransparency = 90;
         },
         QSize(300, 300)},
        {"Exif date as text, custom place, turned", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeTextWatermark = true, s.encodeaddWatermarkDate = true, s.VideoWatermarkPos = 0;
             s.WatermarkPosLeft = "20", s.WatermarkPosTop = "30", s.encodeWatermarkRotate = 3;
             s.encodeWatermarkTextFont = "DejaVu Sans", s.encodeWatermarkTextFontSize = "72";
             s.encoderWatermarktransparency = 100;
         },
         QSize(300, 300)},
        {"crop in pixels, large", false, true,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 2, s.encodeUnit = 0;
             s.encodeCropPosX = "150", s.encodeCropPosY = "90", s.encodeCropWidth = "1300",
             s.encodeCropHeight = "900";
         },
         QSize(300, 300)},
        {"crop in mm at a new DPI, small", true, false,
         [](EngineSettings& s, FileContext&, const QString&) {
             s.encodeResolution = 2, s.encodeUnit = 3, s.encodedpi = 1, s.encodeNewDPI = "150";
             s.encodeCropPosX = "20", s.encodeCropPosY = "40", s.encodeCropWidth = "90",
             s.encodeCropHeight = "120";
         }},
        {"crop, turn, levels, watermark and filters together", false, true,
         [](EngineSettings& s, FileContext& c, const QString& wm) {
             s.encodeResolution = 2, s.encodeUnit = 1;
             s.encodeCropPosX = "10", s.encodeCropPosY = "5", s.encodeCropWidth = "80",
             s.encodeCropHeight = "85";
             s.encodeRotate = 3;
             redLevels(s, c);
             s.encodeImageWatermark = true, s.EncodeVideoWaterMarkFile = wm, s.VideoWatermarkPos = 1;
             s.encodeSaturation = 60, s.encodeGammaAdjust = 60;
         },
         QSize(300, 300)},
    };
    return table;
}

} // namespace

class TestPreviewMatch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp_;
    QString landscape_, portrait_, watermark_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        landscape_ = photoJpeg(tmp_.filePath("IMG_2041.jpg"), 1800, 1200);
        portrait_ = photoJpeg(tmp_.filePath("IMG_2042.jpg"), 1800, 1200, 6);
        watermark_ = watermarkPng(tmp_.filePath("logo.png"));
        QVERIFY(!landscape_.isEmpty() && !portrait_.isEmpty());
    }

    void previewEqualsTheEngineOutput_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(rows().size()); ++i)
            QTest::newRow(rows()[i].name) << i;
    }

    void previewEqualsTheEngineOutput() {
        QFETCH(int, row);
        const Row& r = rows()[row];
        EngineSettings s = EngineSettings::windowDefaults();
        FileContext ctx;
        r.set(s, ctx, watermark_);
        const QString source = r.portrait ? portrait_ : landscape_;

        preview::PreviewRenderer renderer;
        preview::PreviewRequest request;
        request.path = source;
        request.settings = s;
        request.context = ctx;
        request.room = r.room;
        // A first pass may guess the scale wrong; the second starts from the known output.
        renderer.render(request);
        const preview::PreviewPicture picture = renderer.render(request);
        QVERIFY2(!picture.image.isNull(), qPrintable(picture.message));
        QCOMPARE(picture.scale < 1.0, r.reduced);

        QString reason;
        const QString output =
            engineOutput(s, ctx, source, tmp_.filePath(QString("out-%1").arg(row)), &reason);
        QVERIFY2(!output.isEmpty(), qPrintable(reason));
        QSize written;
        const QImage expected = scaledScreenImage(output, picture.image.size(), &written);
        QVERIFY(!expected.isNull());
        // The size the batch writes, exact also when a reduced copy stood for the engine's
        // picture; the picture at the preview's own reduction of it.
        QVERIFY2(picture.outputSize == written, qPrintable(QString("output %1x%2, written %3x%4")
                                                               .arg(picture.outputSize.width())
                                                               .arg(picture.outputSize.height())
                                                               .arg(written.width())
                                                               .arg(written.height())));
        QCOMPARE(picture.image.size(), preview::shownSize(picture.outputSize, r.room, true));

        const Difference d = difference(picture.image, expected, kFar);
        qInfo("%s: mean %.3f, far %.4f %%, worst block %.2f", r.name, d.mean, d.far * 100, d.worstBlock);
        if (d.mean > kMeanTolerance || d.far > kFarTolerance || d.worstBlock > kBlockTolerance)
            keepForInspection(QString("row%1").arg(row), picture.image, expected);
        QVERIFY2(d.mean <= kMeanTolerance, qPrintable(QString("mean difference %1 (first far pixel %2, %3)")
                                                          .arg(d.mean)
                                                          .arg(d.first.x())
                                                          .arg(d.first.y())));
        QVERIFY2(d.worstBlock <= kBlockTolerance, qPrintable(QString("the block at %1, %2 differs by %3")
                                                                 .arg(d.block.x())
                                                                 .arg(d.block.y())
                                                                 .arg(d.worstBlock)));
        QVERIFY2(d.far <= kFarTolerance,
                 qPrintable(QString("%1 % of the pixels far apart, the first at %2, %3")
                                .arg(d.far * 100)
                                .arg(d.first.x())
                                .arg(d.first.y())));
    }
};

int main(int argc, char** argv) {
    // The text watermark draws with Qt's fonts.
    QApplication app(argc, argv);
    TestPreviewMatch t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_previewmatch.moc"
