// The Histogram page: Update Histogram builds the levels effect off the GUI thread from an upright,
// reduced decode; the channel popup, the arrows, the level fields and "C" keep the effect, the
// fields and the twelve kept ranges in step; and a change made in the Green view reaches the
// engine's output while the fields show another channel.
#include "TestWaits.h"
#include "SettingsTestUtil.h"

#include "core/GlobalProperties.h"
#include "engine/ConvertFile.h"
#include "imaging/ops/LevelsEffect.h"
#include "settings/Canvas.h"
#include "settings/HistogramJob.h"
#include "settings/HistogramPage.h"
#include "settings/PagePanel.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"
#include "widgets/HistogramControl.h"
#include "widgets/HudTestUtil.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using settingstest::freshWindow;

namespace {

// A photo as a camera leaves it: 3000 x 2000 stored, Orientation 6 (shown 2000 x 3000), each
// channel around its own level, so every channel has its own histogram.
QString writePhoto(const QString& path) {
    imaging::ensureVips();
    auto band = [](double mean) {
        return vips::VImage::gaussnoise(3000, 2000,
                                        vips::VImage::option()->set("mean", mean)->set("sigma", 20));
    };
    vips::VImage rgb = band(90).bandjoin(band(140)).bandjoin(band(190)).cast(VIPS_FORMAT_UCHAR);
    rgb = rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.set("orientation", 6);
    rgb.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
    return path;
}

// A 256 x 16 PNG ramp: red rises, green falls, blue stays 90.
QString writeRamp(const QString& path) {
    vips::VImage x = vips::VImage::xyz(256, 16)[0];
    x.bandjoin(255 - x)
        .bandjoin(x * 0 + 90)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(path.toUtf8().constData());
    return path;
}

QString fields(const SettingsWindow* w) {
    return QStringList{w->tbInputFrom()->text(), w->tbInputTo()->text(), w->tbOutPutFrom()->text(),
                       w->tbOutputTo()->text()}
        .join(' ');
}

// The kept ranges of one channel (0 red, 1 green, 2 blue) as "inMin inMax outMin outMax".
QString kept(int channel) {
    const LevelsRanges r = GlobalProperties::levels();
    const int v[3][4] = {{r.InRangeRedMin, r.InRangeRedMax, r.OutRangeRedMin, r.OutRangeRedMax},
                         {r.InRangeGreenMin, r.InRangeGreenMax, r.OutRangeGreenMin, r.OutRangeGreenMax},
                         {r.InRangeBlueMin, r.InRangeBlueMax, r.OutRangeBlueMin, r.OutRangeBlueMax}};
    return QString("%1 %2 %3 %4").arg(v[channel][0]).arg(v[channel][1]).arg(v[channel][2]).arg(v[channel][3]);
}

// The effect's ranges of one channel, the same way.
QString effect(int channel) {
    const auto& hg = *GlobalProperties::hg;
    const imaging::UInt8Range* in[3] = {hg.InRangeRed().get(), hg.InRangeGreen().get(),
                                        hg.InRangeBlue().get()};
    const imaging::UInt8Range* out[3] = {hg.OutRangeRed().get(), hg.OutRangeGreen().get(),
                                         hg.OutRangeBlue().get()};
    return QString("%1 %2 %3 %4")
        .arg(in[channel]->Minimum)
        .arg(in[channel]->Maximum)
        .arg(out[channel]->Minimum)
        .arg(out[channel]->Maximum);
}

// Types into a level field as the user does and moves on with Tab, so the field loses the focus.
void typeInto(HUDTextField* f, const QString& text) {
    f->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(f->hasFocus(), testwaits::kWorkMs);
    f->selectAll();
    QTest::keyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Tab);
}

// Drags one arrow of the histogram by dx (input row when input, else output; min or max end).
void dragArrow(HistogramControl* h, bool input, bool minimum, int dx) {
    const auto& r = input ? h->InputRange() : h->OutputRange();
    const int x = (minimum ? r->Minimum : r->Maximum) + 10;
    const int y = h->height() - (input ? 66 : 18);
    hudtest::press(h, QPointF(x, y));
    hudtest::drag(h, QPointF(x + dx, y));
    hudtest::release(h, QPointF(x + dx, y));
}

} // namespace

class TestHistogramPage : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString photo_, ramp_;
    SettingsWindow* w_ = nullptr;
    QStringList refreshes_;

    // A fresh window, shown on the Histogram page, with the given file selected.
    void open(const QString& selected) {
        w_ = freshWindow();
        GlobalProperties::hg.reset();
        GlobalProperties::HistpreviewImage = {};
        GlobalProperties::histrogramIniDone = false;
        GlobalProperties::setLevels({});
        settings::hooks().hasSelection = [selected] { return !selected.isEmpty(); };
        settings::hooks().firstSelectedImagePath = [selected] { return selected; };
        settings::hooks().previewVisible = [] { return true; };
        settings::hooks().updatePreview = [this] { refreshes_ << "preview"; };
        w_->PagePanel1()->setValue(1);
        w_->PagePanel2()->setValue(4);
        w_->show();
        QApplication::setActiveWindow(w_);
        QVERIFY(QTest::qWaitForWindowActive(w_));
        refreshes_.clear();
    }
    // Update Histogram, then wait for the build.
    void update() {
        QTest::mouseClick(w_->HUDButton16(), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY_WITH_TIMEOUT(!w_->page<settings::HistogramPage>()->job().busy(), testwaits::kWorkMs);
    }
    void choose(int row) { w_->HUDPopupMenu1()->setListIndex(row); }

private Q_SLOTS:
    void initTestCase() {
        photo_ = writePhoto(dir_.filePath("IMG_0412.jpg"));
        ramp_ = writeRamp(dir_.filePath("ramp.png"));
    }
    void cleanup() {
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }
    void updateShowsTheRgbHistogram();
    void buildRunsOffTheGuiThread();
    void newerRequestSupersedes();
    void updateGuards_data();
    void updateGuards();
    void unreadableImageSaysWhy();
    void channelsKeepTheirRanges();
    void updateResetsChannelAndRanges();
    void fieldChecks_data();
    void fieldChecks();
    void tabOrder();
    void windowGoesWithAFieldInWork();
    void resetButton_data();
    void resetButton();
    void greenChangeReachesTheEngine();
    void noHistogramPlaceholder();
};

void TestHistogramPage::updateShowsTheRgbHistogram() {
    open(photo_);
    update();
    QVERIFY(w_->NoImageCanvas()->isHidden());
    for (const char* name :
         {"histo", "tbInputFrom", "tbInputTo", "tbOutPutFrom", "tbOutputTo", "StaticText1", "StaticText2"})
        QVERIFY2(w_->findControl(name)->isVisible(), name);
    QVERIFY(GlobalProperties::histrogramIniDone);
    QVERIFY(GlobalProperties::hg);
    QCOMPARE(w_->HUDPopupMenu1()->ListIndex(), 0);
    QCOMPARE(w_->histo()->Type(), 0);
    QCOMPARE(w_->histo()->histogram(), GlobalProperties::hg->RGBHistogram());
    QCOMPARE(w_->histo()->InputRange(), GlobalProperties::hg->InRangeRed());
    QCOMPARE(fields(w_), QString("0 255 0 255"));
    QVERIFY(GlobalProperties::levels().isNeutral());
    // The two range events and the update of the new histogram, each followed by the preview.
    QCOMPARE(refreshes_, QStringList(3, "preview"));
    // Counted from the upright picture, reduced: the photo's shown sides, at most 1024.
    const imaging::Image& p = GlobalProperties::HistpreviewImage;
    QVERIFY(p.height() > p.width());
    QVERIFY(p.height() <= settings::kHistogramSide && p.height() >= 512);
    // Each channel peaks near its own level.
    const auto peak = [](const std::shared_ptr<const imaging::ImageChannelHistogram>& h) {
        int best = 0;
        for (int v = 0; v < 256; ++v)
            if (h->Value(v) > h->Value(best)) best = v;
        return best;
    };
    QVERIFY(qAbs(peak(GlobalProperties::hg->RedHistogram()) - 90) <= 6);
    QVERIFY(qAbs(peak(GlobalProperties::hg->GreenHistogram()) - 140) <= 6);
    QVERIFY(qAbs(peak(GlobalProperties::hg->BlueHistogram()) - 190) <= 6);
}

// The click only asks for the build: the window goes on at once and the histogram shows when the
// build is done.
void TestHistogramPage::buildRunsOffTheGuiThread() {
    open(photo_);
    QTest::mouseClick(w_->HUDButton16(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(w_->page<settings::HistogramPage>()->job().busy());
    QVERIFY(w_->histo()->isHidden());
    QVERIFY(!GlobalProperties::hg);
    QTRY_VERIFY_WITH_TIMEOUT(w_->histo()->isVisible(), testwaits::kWorkMs);
}

void TestHistogramPage::newerRequestSupersedes() {
    settings::HistogramJob job;
    QStringList reported;
    connect(&job, &settings::HistogramJob::finished, this,
            [&](const settings::HistogramResult& r) { reported << QFileInfo(r.path).fileName(); });
    job.request(photo_);
    job.request(dir_.filePath("missing.jpg"));
    job.request(ramp_);
    QTRY_VERIFY_WITH_TIMEOUT(!job.busy(), testwaits::kWorkMs);
    QCOMPARE(reported, QStringList{"ramp.png"});
}

void TestHistogramPage::updateGuards_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("nothing selected") << false << 4 << QStringList{"No Image selected."};
    QTest::newRow("nothing selected, other page") << false << 0 << QStringList{"No Image selected."};
    QTest::newRow("another page shown") << true << 3 << QStringList{};
}

void TestHistogramPage::updateGuards() {
    QFETCH(bool, selected);
    QFETCH(int, page);
    QFETCH(QStringList, messages);
    open(selected ? photo_ : QString());
    settingstest::Messages shown;
    w_->PagePanel2()->setValue(page);
    w_->page<settings::HistogramPage>()->HUDButton16_Action();
    QVERIFY(!w_->page<settings::HistogramPage>()->job().busy());
    QCOMPARE(shown.shown, messages);
    QVERIFY(!w_->NoImageCanvas()->isHidden());
    QVERIFY(!GlobalProperties::hg);
}

// A file that yields no picture: the page keeps what it showed and says why; the effect, the
// ranges and the flag stay as they were.
void TestHistogramPage::unreadableImageSaysWhy() {
    const QString broken = dir_.filePath("DSC_0001.jpg");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xff\xd8\xff\xe0 not a picture after all"));
    f.close();
    open(broken);
    settingstest::Messages shown;
    update();
    QCOMPARE(shown.shown.size(), 1);
    QVERIFY2(shown.shown.first().contains("DSC_0001.jpg"), qPrintable(shown.shown.first()));
    QVERIFY(!w_->NoImageCanvas()->isHidden());
    QVERIFY(w_->histo()->isHidden());
    QVERIFY(!GlobalProperties::hg);
    QVERIFY(!GlobalProperties::histrogramIniDone);
    // After a histogram was made, a failing file leaves it as it is.
    settings::hooks().firstSelectedImagePath = [this] { return ramp_; };
    update();
    const auto hg = GlobalProperties::hg;
    dragArrow(w_->histo(), true, false, -55);
    settings::hooks().firstSelectedImagePath = [broken] { return broken; };
    update();
    QCOMPARE(shown.shown.size(), 2);
    QCOMPARE(GlobalProperties::hg, hg);
    QCOMPARE(kept(1), QString("0 200 0 255"));
    QVERIFY(w_->histo()->isVisible());
}

// A range set in one channel stays when another channel is shown; the RGB view spreads red's
// ranges to green and blue.
void TestHistogramPage::channelsKeepTheirRanges() {
    open(ramp_);
    update();
    choose(1); // Red
    dragArrow(w_->histo(), true, false, -55);
    QCOMPARE(fields(w_), QString("0 200 0 255"));
    QCOMPARE(kept(0), QString("0 200 0 255"));
    choose(2); // Green
    QCOMPARE(w_->histo()->Type(), 2);
    QCOMPARE(w_->histo()->histogram(), GlobalProperties::hg->GreenHistogram());
    QCOMPARE(fields(w_), QString("0 255 0 255"));
    typeInto(w_->tbOutPutFrom(), "40");
    QCOMPARE(kept(1), QString("0 255 40 255"));
    QCOMPARE(kept(0), QString("0 200 0 255")); // red kept while green is shown
    choose(1);
    QCOMPARE(fields(w_), QString("0 200 0 255"));
    QCOMPARE(kept(1), QString("0 255 40 255"));
    QCOMPARE(effect(1), kept(1));
    choose(0); // RGB: red's ranges go to all three
    QCOMPARE(fields(w_), QString("0 200 0 255"));
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(kept(c), QString("0 200 0 255"));
        QCOMPARE(effect(c), kept(c));
    }
    // Before any histogram a channel choice only notes the channel.
    open(ramp_);
    choose(3);
    QCOMPARE(w_->histo()->Type(), 3);
    QVERIFY(w_->histo()->isHidden());
    QVERIFY(GlobalProperties::levels().isNeutral());
}

// A new histogram starts in the RGB view with every range at 0..255, whichever view it replaces.
void TestHistogramPage::updateResetsChannelAndRanges() {
    open(ramp_);
    update();
    choose(3);
    dragArrow(w_->histo(), false, true, 30);
    QCOMPARE(kept(2), QString("0 255 30 255"));
    update();
    QCOMPARE(w_->HUDPopupMenu1()->ListIndex(), 0);
    QCOMPARE(w_->HUDPopupMenu1()->Text(), QString("RGB"));
    QCOMPARE(w_->histo()->Type(), 0);
    QCOMPARE(w_->histo()->histogram(), GlobalProperties::hg->RGBHistogram());
    QCOMPARE(fields(w_), QString("0 255 0 255"));
    QVERIFY(GlobalProperties::levels().isNeutral());
}

void TestHistogramPage::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start"); // the four field values before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // the four fields after leaving the field
    QTest::newRow("above 255") << "tbInputTo"
                               << "0 255 0 255"
                               << "300"
                               << "0 255 0 255";
    QTest::newRow("From above To: one level") << "tbInputFrom"
                                              << "0 100 0 255"
                                              << "120"
                                              << "100 100 0 255";
    QTest::newRow("To below From: one level") << "tbOutputTo"
                                              << "0 255 80 255"
                                              << "50"
                                              << "0 255 80 80";
    QTest::newRow("negative From is 0") << "tbInputFrom"
                                        << "30 255 0 255"
                                        << "-20"
                                        << "0 255 0 255";
    QTest::newRow("negative To stops at From") << "tbOutputTo"
                                               << "0 255 30 200"
                                               << "-20"
                                               << "0 255 30 30";
    QTest::newRow("letters in From") << "tbInputFrom"
                                     << "0 255 0 255"
                                     << "abc"
                                     << "0 255 0 255";
    QTest::newRow("letters in To") << "tbInputTo"
                                   << "0 255 0 255"
                                   << "abc"
                                   << "0 255 0 255";
    QTest::newRow("leading zeros") << "tbInputFrom"
                                   << "7 255 0 255"
                                   << "007"
                                   << "7 255 0 255";
    QTest::newRow("fraction dropped") << "tbOutPutFrom"
                                      << "0 255 0 255"
                                      << "12.9"
                                      << "0 255 12 255";
    QTest::newRow("number then letters") << "tbInputTo"
                                         << "0 255 0 255"
                                         << "180px"
                                         << "0 180 0 255";
}

// Leaving a level field: the number is clamped to 0..255 and to its partner, pushed into the
// histogram's range, and the fields show what is kept (in the RGB view, for all three channels).
void TestHistogramPage::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    open(ramp_);
    update();
    const QStringList s = start.split(' ');
    *w_->histo()->InputRange() = {std::uint8_t(s[0].toInt()), std::uint8_t(s[1].toInt())};
    *w_->histo()->OutputRange() = {std::uint8_t(s[2].toInt()), std::uint8_t(s[3].toInt())};
    w_->histo()->NotifyInputValueChanged();
    w_->histo()->NotifyOutputValueChanged();
    QCOMPARE(fields(w_), start);
    typeInto(w_->control<HUDTextField>(field), typed);
    QCOMPARE(fields(w_), expected);
    const QStringList e = expected.split(' ');
    QCOMPARE(QString("%1 %2 %3 %4")
                 .arg(w_->histo()->InputRange()->Minimum)
                 .arg(w_->histo()->InputRange()->Maximum)
                 .arg(w_->histo()->OutputRange()->Minimum)
                 .arg(w_->histo()->OutputRange()->Maximum),
             expected);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(kept(c), expected);
}

void TestHistogramPage::tabOrder() {
    open(ramp_);
    update();
    w_->tbOutPutFrom()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w_->tbOutPutFrom()->hasFocus(), testwaits::kWorkMs);
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"tbOutputTo", "tbInputFrom", "tbInputTo"}));
}

// Typing left in a field when the user goes on in another window is taken, as the field shows
// it; when the window really closes (the program quits) nothing runs on a window going away.
void TestHistogramPage::windowGoesWithAFieldInWork() {
    open(ramp_);
    update();
    w_->tbInputFrom()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w_->tbInputFrom()->hasFocus(), testwaits::kWorkMs);
    QTest::keyClicks(w_->tbInputFrom(), "40");
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(kept(0), QString("40 255 0 255"));
    QApplication::setActiveWindow(w_);
    QTRY_VERIFY_WITH_TIMEOUT(w_->tbInputFrom()->hasFocus(), testwaits::kWorkMs);
    QTest::keyClicks(w_->tbInputFrom(), "9");
    SettingsWindow::destroyInstance();
    QCOMPARE(kept(0), QString("40 255 0 255"));
}

void TestHistogramPage::resetButton_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("after"); // kept ranges of red, green, blue after "C"
    // Red changed in the Red view and blue in the Blue view, then "C" in the view given.
    QTest::newRow("RGB view: everything") << 0 << QStringList{"0 255 0 255", "0 255 0 255", "0 255 0 255"};
    QTest::newRow("Blue view: blue only") << 3 << QStringList{"0 200 0 255", "0 255 0 255", "0 255 0 255"};
    QTest::newRow("Red view: red only") << 1 << QStringList{"0 255 0 255", "0 255 0 255", "0 255 20 255"};
}

// "C" puts the channels its view shows back to 0..255, in the effect and in the kept ranges
// alike; the other channels keep theirs on both sides.
void TestHistogramPage::resetButton() {
    QFETCH(int, view);
    QFETCH(QStringList, after);
    open(ramp_);
    // Before any histogram "C" does nothing.
    QTest::mouseClick(w_->HUDButton15(), Qt::LeftButton, {}, QPoint(14, 12));
    QVERIFY(refreshes_.isEmpty());
    update();
    choose(1);
    dragArrow(w_->histo(), true, false, -55);
    choose(3);
    dragArrow(w_->histo(), false, true, 20);
    choose(view);
    if (view == 0) // the RGB view spread red's ranges; change them again there
        dragArrow(w_->histo(), true, true, 10);
    refreshes_.clear();
    QTest::mouseClick(w_->HUDButton15(), Qt::LeftButton, {}, QPoint(14, 12));
    QCOMPARE(fields(w_), QString("0 255 0 255"));
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(kept(c), after[c]);
        QCOMPARE(effect(c), after[c]);
    }
    QVERIFY(!refreshes_.isEmpty());
}

// Levels set in the Green view while the fields come to show the Red view: the batch start copies
// the fields (all neutral), yet the engine levels the green channel from the kept ranges.
void TestHistogramPage::greenChangeReachesTheEngine() {
    open(ramp_);
    update();
    choose(2);
    typeInto(w_->tbInputFrom(), "30");
    typeInto(w_->tbInputTo(), "180");
    choose(1);
    QCOMPARE(fields(w_), QString("0 255 0 255"));

    engine::EngineSettings s = engine::EngineSettings::windowDefaults();
    s.encodeFormat = 2;
    s.tbInputFrom = w_->tbInputFrom()->text();
    s.tbInputTo = w_->tbInputTo()->text();
    s.tbOutPutFrom = w_->tbOutPutFrom()->text();
    s.tbOutputTo = w_->tbOutputTo()->text();
    QTemporaryDir out;
    engine::FileContext ctx;
    ctx.outputFolder = out.path();
    ctx.histrogramIniDone = GlobalProperties::histrogramIniDone;
    ctx.levels = GlobalProperties::levels();
    const engine::FileResult r = engine::convertToFile(s, ctx, ramp_, ".png", "public.png");
    QVERIFY2(r.ok, qPrintable(r.reason));
    const vips::VImage o = vips::VImage::new_from_file(r.output.toUtf8().constData());
    for (int v : {0, 30, 100, 180, 255}) {
        const auto px = o.getpoint(v, 2);
        const int g = 255 - v;
        QCOMPARE(px[0], double(v));
        QCOMPARE(px[1], std::clamp(std::round((g - 30) * 255.0 / 150.0), 0.0, 255.0));
        QCOMPARE(px[2], 90.0);
    }
}

void TestHistogramPage::noHistogramPlaceholder() {
    open(QString());
    Canvas* c = w_->NoImageCanvas();
    const QImage image = hudtest::render(c);
    const QColor ink(240, 240, 240);
    // The frame and both diagonals.
    QCOMPARE(image.pixelColor(0, 100), ink);
    QCOMPARE(image.pixelColor(c->width() - 1, 100), ink);
    const auto near = [&](int x, int y) {
        return hudtest::brightest(image, QRect(x - 1, y - 1, 3, 3)) >= 200;
    };
    const int x = 40, y = x * c->height() / c->width();
    QVERIFY(near(x, y));
    QVERIFY(near(c->width() - x, y));
    QVERIFY(!near(x, y + 12));
    // "No Histogram" across the middle, above the baseline at half the height plus 6.
    QVERIFY(hudtest::brightest(image, QRect(c->width() / 2 - 40, c->height() / 2 - 8, 30, 10)) >= 200);
    QCOMPARE(image.pixelColor(c->width() / 2 - 80, c->height() / 2 - 4).alpha(), 0);
}

QTEST_MAIN(TestHistogramPage)
#include "test_histogrampage.moc"
