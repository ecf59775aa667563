// An open editor follows the settings that change the picture it shows: after Scale 45 %, a
// quarter turn, each mirror and (for the watermark-position editor) the other kind of watermark,
// the open editor shows what a freshly opened one shows, and the same drag writes the same
// fields. A drag in hand keeps its picture until the release; a setting the editor does not show
// rebuilds nothing.
#include "EditorTestUtil.h"
#include "TestWaits.h"

#include "core/GlobalProperties.h"
#include "settings/PageDialogs.h"
#include "settings/Rectangle.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace editortest;

namespace {

// A change made on the settings window, as the user makes it.
using Change = std::function<void(SettingsWindow*)>;

void scale45(SettingsWindow* w) {
    w->encodeUnit()->setListIndex(1);       // percent
    w->encodeResolution()->setListIndex(1); // Scale
    w->encodeWidth()->setText("45");
    w->encodeHeight()->setText("45");
}

void backToCrop(SettingsWindow* w) {
    w->encodeResolution()->setListIndex(2);
}

void quarterTurn(SettingsWindow* w) {
    w->encodeRotate()->setListIndex(1); // 90 degrees clockwise
}

void mirrorAcross(SettingsWindow* w) {
    w->encodeHorizontalMirror()->setValue(true);
}

void mirrorDown(SettingsWindow* w) {
    w->encodeVerticalMirror()->setValue(true);
}

QStringList positionFields(SettingsWindow* w) {
    return {w->WatermarkPosLeft()->text(), w->WatermarkPosTop()->text()};
}

editors::CropRect cropGlobals() {
    return {GlobalProperties::croprecX, GlobalProperties::croprecY, GlobalProperties::croprecwidth,
            GlobalProperties::croprecheight};
}

void setCropGlobals(const editors::CropRect& r) {
    GlobalProperties::croprecX = r.X;
    GlobalProperties::croprecY = r.Y;
    GlobalProperties::croprecwidth = r.W;
    GlobalProperties::croprecheight = r.H;
}

// What the crop editor shows: its picture, the engine's size of it, the rectangle, the labels and
// the canvas as painted.
struct CropShown {
    QImage picture;
    QSize size;
    QList<int> rect;
    QStringList labels;
    QSize window;
    QImage canvas;
};

CropShown shownBy(CropWindow* c) {
    const editors::CropRect r = cropGlobals();
    return {c->CropImage,
            c->pictureSize,
            {r.X, r.Y, r.W, r.H},
            {c->Label6()->text(), c->Label7()->text(), c->Label8()->text(), c->Label9()->text()},
            c->size(),
            c->Canvas1()->grab().toImage()};
}

// What the watermark-position editor shows: its picture, the engine's size of it, the watermark
// as shown and where, and the canvas as painted.
struct MarkShown {
    QImage picture;
    QSize size;
    QImage mark;
    QPoint at;
    QSize window;
    QImage canvas;
};

MarkShown shownBy(WatermarkWindow* e) {
    return {e->PositionBackgroundPic,
            e->geometry().picture,
            e->PositionwaterparkPic,
            {e->logoPosX, e->logoPosY},
            e->size(),
            e->Canvas1()->grab().toImage()};
}

bool waitForCrop(CropWindow* c) {
    return QTest::qWaitFor([c] { return !c->loading(); }, testwaits::kWorkMs);
}

bool waitForMark(WatermarkWindow* e) {
    return QTest::qWaitFor([e] { return !e->loading(); }, testwaits::kWorkMs);
}

// An editor opened now, at the size of the one it is compared with (the user's size and the
// placement rules aside, the canvas decides what a canvas pixel stands for).
CropWindow* freshCropEditor(QSize size) {
    if (CropWindow* old = CropWindow::existing()) delete old;
    settings::openCropEditor(); // the Edit Cropping button's action, shown or not in this mode
    CropWindow* c = CropWindow::existing();
    if (!c || !waitForCrop(c)) return nullptr;
    c->resize(size);
    return c;
}

WatermarkWindow* freshWatermarkEditor(SettingsWindow* w, QSize size) {
    if (WatermarkWindow* old = WatermarkWindow::existing()) delete old;
    WatermarkWindow* e = openWatermarkEditor(w);
    if (!e) return nullptr;
    e->resize(size);
    return e;
}

} // namespace

class TestEditorsFollowSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString photo_, mark_;

private Q_SLOTS:
    void initTestCase() {
        // 900 x 600 as it is viewed, stored sideways with Orientation 6 at 300 DPI; noise, so that a
        // mirror or a turn shows in every pixel.
        photo_ = cameraJpeg(texturePicture(900, 600), dir_.filePath("sideways.jpg"));
        QVERIFY(!photo_.isEmpty());
        // A logo PNG with an alpha border, not square, so that its turn shows.
        mark_ = dir_.filePath("logo.png");
        VImage red = VImage::black(90, 30).new_from_image({200, 30, 30, 255}).copy_memory();
        red = red.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory();
        red.draw_rect({200, 30, 30, 100}, 0, 0, 90, 30, VImage::option()->set("fill", false));
        red.pngsave(mark_.toUtf8().constData());
    }
    void init() { setCropGlobals({0, 0, 0, 0}); }
    void cleanup() {
        if (CropWindow* c = CropWindow::existing()) delete c;
        if (WatermarkWindow* e = WatermarkWindow::existing()) delete e;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
        settings::resetDialogHooks();
    }

    void cropEditorShowsWhatAFreshOneShows();
    void watermarkEditorShowsWhatAFreshOneShows();
    void dragInHandKeepsItsPicture();
    void settingsItDoesNotShowRebuildNothing();
};

void TestEditorsFollowSettings::cropEditorShowsWhatAFreshOneShows() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeUnit()->setListIndex(0);
    w->encodeResolution()->setListIndex(2); // Crop
    setCropFields(w, {"120", "90", "450", "300"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    const struct {
        const char* name;
        Change change;
    } steps[] = {{"quarter turn", quarterTurn},
                 {"mirror across", mirrorAcross},
                 {"mirror down", mirrorDown},
                 {"Scale 45 %", scale45},
                 {"Crop again", backToCrop}};
    CropShown before = shownBy(c);
    for (const auto& step : steps) {
        step.change(w);
        QVERIFY2(waitForCrop(c), step.name);
        const CropShown open = shownBy(c);
        QVERIFY2(open.picture != before.picture, step.name); // the change reached the open editor
        const QStringList fields = cropFields(w);
        const editors::CropRect rect = cropGlobals();

        // The same drag on the open editor and on a fresh one writes the same.
        const QPoint inside(rect.X + rect.W / 2, rect.Y + rect.H / 2);
        drag(c->Canvas1(), inside, {inside + QPoint(6, 4), inside + QPoint(13, 9)});
        const CropShown dragged = shownBy(c);
        const QStringList written = cropFields(w);
        setCropFields(w, fields);
        setCropGlobals(rect);

        c = freshCropEditor(open.window);
        QVERIFY2(c, step.name);
        const CropShown fresh = shownBy(c);
        QVERIFY2(fresh.size == open.size, step.name);
        QVERIFY2(fresh.picture == open.picture, step.name);
        QVERIFY2(fresh.rect == open.rect, step.name);
        QCOMPARE(fresh.labels, open.labels);
        QVERIFY2(fresh.canvas == open.canvas, step.name);
        drag(c->Canvas1(), inside, {inside + QPoint(6, 4), inside + QPoint(13, 9)});
        QCOMPARE(cropFields(w), written);
        QCOMPARE(shownBy(c).labels, dragged.labels);
        QVERIFY2(shownBy(c).rect == dragged.rect, step.name);
        before = shownBy(c);
    }
    // Turned and mirrored both ways: the picture the engine crops is the 900 x 600 one turned.
    QCOMPARE(c->pictureSize, QSize(600, 900));
}

void TestEditorsFollowSettings::watermarkEditorShowsWhatAFreshOneShows() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeTextWatermark()->setValue(true);
    w->WatermarkTXT()->setText("Proof");
    w->WatermarkTextFontSize()->setListIndex(9); // 48
    w->VideoWaterMarkFile()->setText(mark_);
    w->WatermarkPosLeft()->setText("20");
    w->WatermarkPosTop()->setText("30");
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    const struct {
        const char* name;
        Change change;
        bool samePicture; // only the watermark is another
    } steps[] = {
        {"Scale 45 %", scale45, false},
        {"quarter turn", quarterTurn, false},
        {"mirror across", mirrorAcross, false},
        {"mirror down", mirrorDown, false},
        // The picture file instead of the text.
        {"image watermark",
         [](SettingsWindow* s) {
             s->encodeTextWatermark()->setValue(false);
             s->encodeImageWatermark()->setValue(true);
         },
         true},
        {"watermark turned", [](SettingsWindow* s) { s->VideoWatermarkRotate()->setListIndex(1); }, true},
        {"text again",
         [](SettingsWindow* s) {
             s->encodeImageWatermark()->setValue(false);
             s->encodeTextWatermark()->setValue(true);
             s->WatermarkTXT()->setText("Proof, turned");
         },
         true},
        // The swatch, through its colour picker.
        {"text colour", [](SettingsWindow* s) { click(s->WatermarkTextFontColor()); }, true},
    };
    settings::dialogHooks().chooseColor = [](const QColor&, const QString&) { return QColor(20, 160, 60); };
    MarkShown before = shownBy(e);
    for (const auto& step : steps) {
        step.change(w);
        QVERIFY2(waitForMark(e), step.name);
        const MarkShown open = shownBy(e);
        QVERIFY2((open.picture == before.picture) == step.samePicture, step.name);
        QVERIFY2(step.samePicture ? open.mark != before.mark
                                  : open.size != before.size || open.picture != before.picture,
                 step.name);
        QVERIFY2(!open.mark.isNull(), step.name);
        const QStringList fields = positionFields(w);

        const QPoint grip = open.at + QPoint(open.mark.width() / 2, open.mark.height() / 2);
        drag(e->Canvas1(), grip, {grip + QPoint(5, 3), grip + QPoint(17, 11)});
        const QStringList written = positionFields(w);
        QVERIFY2(written != fields, step.name);
        w->WatermarkPosLeft()->setText(fields[0]);
        w->WatermarkPosTop()->setText(fields[1]);

        e = freshWatermarkEditor(w, open.window);
        QVERIFY2(e, step.name);
        const MarkShown fresh = shownBy(e);
        QVERIFY2(fresh.size == open.size, step.name);
        QVERIFY2(fresh.picture == open.picture, step.name);
        QVERIFY2(fresh.mark == open.mark, step.name);
        QCOMPARE(fresh.at, open.at);
        QVERIFY2(fresh.canvas == open.canvas, step.name);
        drag(e->Canvas1(), grip, {grip + QPoint(5, 3), grip + QPoint(17, 11)});
        QCOMPARE(positionFields(w), written);
        before = shownBy(e);
    }
    // 45 % of 900 x 600, turned.
    QCOMPARE(e->geometry().picture, QSize(270, 405));
}

// A change while the mouse holds the rectangle or the watermark: the drag goes on over the
// picture it started on, and the editor follows the change once the button is released.
void TestEditorsFollowSettings::dragInHandKeepsItsPicture() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeResolution()->setListIndex(2); // Crop, in pixels
    w->encodeUnit()->setListIndex(0);
    setCropFields(w, {"120", "90", "450", "300"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    const CropShown start = shownBy(c);
    const editors::CropRect r = cropGlobals();
    const QPoint inside(r.X + r.W / 2, r.Y + r.H / 2);
    QTest::mousePress(c->Canvas1(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(c->Canvas1(), inside + QPoint(4, 2));
    quarterTurn(w);
    QVERIFY(waitForCrop(c)); // the change is seen, and kept for the release
    QTest::mouseMove(c->Canvas1(), inside + QPoint(10, 6));
    QVERIFY(c->CropImage == start.picture);
    QCOMPARE(cropGlobals().X, r.X + 10);
    QCOMPARE(cropGlobals().Y, r.Y + 6);
    QTest::mouseRelease(c->Canvas1(), Qt::LeftButton, {}, inside + QPoint(10, 6));
    QVERIFY(c->loading());
    QVERIFY(waitForCrop(c));
    QCOMPARE(c->pictureSize, QSize(600, 900));
    delete c;

    w->encodeTextWatermark()->setValue(true);
    w->WatermarkPosLeft()->setText("20");
    w->WatermarkPosTop()->setText("30");
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    const MarkShown shown = shownBy(e);
    const QPoint grip = shown.at + QPoint(5, 5);
    QTest::mousePress(e->Canvas1(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(e->Canvas1(), grip + QPoint(3, 1));
    w->encodeRotate()->setListIndex(0);
    w->VideoWatermarkRotate()->setListIndex(1); // its handler rebuilds the editor at once
    QVERIFY(waitForMark(e));
    QTest::mouseMove(e->Canvas1(), grip + QPoint(9, 4));
    QVERIFY(e->PositionBackgroundPic == shown.picture);
    QVERIFY(e->PositionwaterparkPic == shown.mark);
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), shown.at + QPoint(9, 4));
    QTest::mouseRelease(e->Canvas1(), Qt::LeftButton, {}, grip + QPoint(9, 4));
    QVERIFY(waitForMark(e));
    QCOMPARE(e->geometry().picture, QSize(900, 600));
    // The text turned upright: taller than wide now.
    QVERIFY(shown.mark.width() > shown.mark.height());
    QVERIFY(e->PositionwaterparkPic.height() > e->PositionwaterparkPic.width());
}

// Colours, filters and the format change nothing the editors show: no new picture is made; the
// changes one action makes set each editor up once.
void TestEditorsFollowSettings::settingsItDoesNotShowRebuildNothing() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeResolution()->setListIndex(2);
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    QSignalSpy cropReady(c, &CropWindow::ready);
    w->encodeTextWatermark()->setValue(true);
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    QSignalSpy markReady(e, &WatermarkWindow::ready);
    w->encodeBrightness()->setValue(140);
    w->encodeFormat()->setListIndex(2);
    w->encodeInvertColors()->setValue(true);
    QVERIFY(waitForCrop(c));
    QVERIFY(waitForMark(e));
    QCOMPARE(cropReady.count(), 0);
    QCOMPARE(markReady.count(), 0);

    // Scale 45 % sets four controls, which report a dozen changes: each editor is set up once.
    scale45(w);
    QVERIFY(waitForCrop(c));
    QVERIFY(waitForMark(e));
    QCOMPARE(cropReady.count(), 1);
    QCOMPARE(markReady.count(), 1);
    QCOMPARE(e->geometry().picture, QSize(405, 270));
}

QTEST_MAIN(TestEditorsFollowSettings)
#include "test_editorsfollowsettings.moc"
