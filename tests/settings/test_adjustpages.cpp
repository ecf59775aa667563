// The controls of the five adjustment pages where the window makes them (place, page, class,
// text, shown at start), every slider's range, default and clamping, the reset buttons with the
// refreshes they cause, and which controls refresh the preview and the watermark editor.
#include "SettingsTestUtil.h"

#include "settings/Canvas.h"
#include "settings/PagePanel.h"
#include "settings/Rectangle.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/HistogramControl.h"
#include "widgets/HudTestUtil.h"

#include <QLabel>
#include <QTest>

using settingstest::freshWindow;
using settingstest::ownVisible;
using settingstest::windowRect;

namespace {

// The text a control shows: a label's text, a caption, a field's text, a popup's rows ("a|b").
QString shownText(QWidget* c) {
    // The casts run in turn and the first class that matches decides the text. A class without a
    // branch, such as HUDLine, gives a null QString, which Qt compares equal to "", so a table row
    // for such a class holds nullptr and skips the check instead of holding "".
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    if (auto* b = qobject_cast<HUDButton*>(c)) return b->Caption();
    if (auto* x = qobject_cast<HUDCheckbox*>(c)) return x->Caption();
    if (auto* f = qobject_cast<HUDTextField*>(c)) return f->text();
    // InitialValue separates its rows with carriage returns. Turning them into bars lets a table
    // entry stay readable on one line: "RGB\rRed\rGreen\rBlue" becomes "RGB|Red|Green|Blue".
    if (auto* p = qobject_cast<HUDPopupMenu*>(c)) return p->InitialValue().replace('\r', '|');
    return QString();
}

// One expected control. place_data() hands out the index of a row and place() reads the row back
// from kRows, so adding a control to the table is enough to have it tested.
struct Row {
    // Serves both as the key for findControl() and as the tag of the data row, so it has to be the
    // exact control name and unique in the table.
    const char* name;
    // Compared with the class name in the meta-object, so it names the exact class. A base class
    // would not match, even though qobject_cast would accept it.
    const char* cls;
    // page is the index given to PagePanel2()->page(): 0 Adjust, 1 Sharp/Blur, 2 Watermark, 3
    // Effects, 4 Histogram. l and t count from the window's corner, not from the page's.
    int page, l, t, w, h;
    // The control's own flag, independent of the page on show. Controls of pages 1 to 4 can
    // therefore be true here although the panel starts on page 0.
    bool visible;
    // An empty string is not the same as nullptr: VideoWaterMarkFile has "" and must really be
    // empty at the start. The text is read as UTF-8, which the degree signs of the rotation popup
    // need.
    const char* text; // nullptr: not checked
};

// Every control of the five pages: class, page of PagePanel2, place in the window, shown at
// start (its own Visible), text.
const Row kRows[] = {
    // Adjust.
    {"Label19", "QLabel", 0, 20, 70, 87, 17, true, "Color Adjust"},
    {"HUDLine10", "HUDLine", 0, 119, 74, 261, 13, true, nullptr},
    {"Label9", "QLabel", 0, 13, 92, 165, 17, true, "Brightness"},
    {"encodeBrightness", "HUDSlider", 0, 190, 96, 140, 18, true, nullptr},
    {"Label10", "QLabel", 0, 13, 119, 165, 17, true, "Contrast"},
    {"encoderContrast", "HUDSlider", 0, 190, 123, 140, 18, true, nullptr},
    {"Label11", "QLabel", 0, 13, 146, 165, 17, true, "Saturation"},
    {"encodeSaturation", "HUDSlider", 0, 190, 151, 140, 18, true, nullptr},
    {"HUDButton3", "HUDButton", 0, 346, 148, 28, 24, true, "C"},
    {"Label37", "QLabel", 0, 13, 174, 165, 17, true, "Gamma"},
    {"encodeGammaAdjust", "HUDSlider", 0, 190, 178, 140, 18, true, nullptr},
    {"Label38", "QLabel", 0, 20, 201, 158, 17, true, "Hue"},
    {"encodeHUEAdjust", "HUDSlider", 0, 190, 205, 140, 18, true, nullptr},
    {"Label35", "QLabel", 0, 13, 228, 128, 17, true, "Exposure Adjust"},
    {"HUDLine13", "HUDLine", 0, 143, 231, 237, 13, true, nullptr},
    {"Label36", "QLabel", 0, 102, 250, 76, 17, true, "EV"},
    {"encodeExposureAdjust", "HUDSlider", 0, 190, 254, 139, 18, true, nullptr},
    {"HUDButton9", "HUDButton", 0, 346, 251, 28, 24, true, "C"},
    {"Label51", "QLabel", 0, 13, 279, 134, 17, true, "HighLight Shadow"},
    {"HUDLine21", "HUDLine", 0, 143, 283, 241, 13, true, nullptr},
    {"Label52", "QLabel", 0, 20, 306, 158, 17, true, "HighLight"},
    {"encodeHighLightLevel", "HUDSlider", 0, 190, 310, 139, 17, true, nullptr},
    {"HUDButton13", "HUDButton", 0, 346, 318, 28, 24, true, "C"},
    {"Label53", "QLabel", 0, 13, 335, 165, 17, true, "Shadow"},
    {"encodeHighLightRadius", "HUDSlider", 0, 190, 339, 139, 17, true, nullptr},
    {"Label54", "QLabel", 0, 13, 362, 77, 17, true, "Vibrance"},
    {"HUDLine22", "HUDLine", 0, 81, 366, 299, 13, true, nullptr},
    {"Label55", "QLabel", 0, 20, 386, 157, 17, true, "Amount"},
    {"encodeVibranceLevel", "HUDSlider", 0, 189, 390, 139, 17, true, nullptr},
    {"HUDButton14", "HUDButton", 0, 346, 385, 28, 24, true, "C"},
    {"Label43", "QLabel", 0, 13, 415, 58, 17, true, "Misc."},
    {"HUDLine16", "HUDLine", 0, 68, 419, 312, 13, true, nullptr},
    {"encodeAutoLevel", "HUDCheckbox", 0, 42, 441, 338, 19, true, "Auto Enhance Levels"},
    {"encodeRemoveTransparency", "HUDCheckbox", 0, 42, 469, 338, 19, true, "Remove Alpha Channel"},
    // Sharp/Blur.
    {"Label17", "QLabel", 1, 13, 70, 73, 17, true, "Sharpen"},
    {"HUDLine6", "HUDLine", 1, 81, 74, 299, 13, true, nullptr},
    {"Label12", "QLabel", 1, 20, 96, 158, 17, true, "Intensity"},
    {"encodeUnsharpenIntensity", "HUDSlider", 1, 190, 100, 139, 18, true, nullptr},
    {"HUDButton5", "HUDButton", 1, 346, 96, 28, 24, true, "C"},
    {"Label40", "QLabel", 1, 13, 127, 139, 17, true, "Sharpen Luminance"},
    {"HUDLine15", "HUDLine", 1, 164, 131, 216, 13, true, nullptr},
    {"Label41", "QLabel", 1, 20, 153, 158, 17, true, "Sharpness"},
    {"encodeSharpenLuninance", "HUDSlider", 1, 190, 157, 139, 18, true, nullptr},
    {"HUDButton11", "HUDButton", 1, 346, 153, 28, 24, true, "C"},
    {"Label20", "QLabel", 1, 13, 183, 119, 17, true, "Noise Reduction"},
    {"HUDLine8", "HUDLine", 1, 138, 187, 242, 13, true, nullptr},
    {"Label14", "QLabel", 1, 20, 213, 158, 17, true, "Level"},
    {"encodeNoisereductionNoiselevel", "HUDSlider", 1, 190, 217, 139, 18, true, nullptr},
    {"HUDButton7", "HUDButton", 1, 346, 227, 28, 24, true, "C"},
    {"Label21", "QLabel", 1, 13, 245, 165, 17, true, "Sharpness"},
    {"encodeNoisereductionSharpness", "HUDSlider", 1, 190, 249, 139, 18, true, nullptr},
    {"Label49", "QLabel", 1, 13, 274, 100, 17, true, "Gaussian Blur"},
    {"HUDLine20", "HUDLine", 1, 125, 278, 255, 13, true, nullptr},
    {"Label50", "QLabel", 1, 13, 303, 165, 17, true, "Level"},
    {"encodeBlurLevel", "HUDSlider", 1, 190, 306, 139, 18, true, nullptr},
    {"HUDButton12", "HUDButton", 1, 346, 303, 28, 24, true, "C"},
    // Watermark.
    {"HUDBackground13", "HUDBackground", 2, 322, 431, 52, 19, true, nullptr},
    {"HUDBackground12", "HUDBackground", 2, 187, 431, 51, 19, true, nullptr},
    {"HUDBackground3", "HUDBackground", 2, 187, 235, 191, 21, true, nullptr},
    {"HUDBackground4", "HUDBackground", 2, 187, 138, 191, 20, true, nullptr},
    {"Label27", "QLabel", 2, 9, 70, 81, 17, true, "Watermark"},
    {"HUDLine11", "HUDLine", 2, 90, 74, 290, 13, true, nullptr},
    {"encodeImageWatermark", "HUDCheckbox", 2, 42, 99, 338, 23, true, "Add Image Watermark"},
    {"ButtonWM", "HUDButton", 2, 90, 138, 85, 20, true, "Load"},
    {"VideoWaterMarkFile", "HUDTextField", 2, 187, 138, 191, 20, true, ""},
    {"encodeTextWatermark", "HUDCheckbox", 2, 42, 181, 336, 23, true, "Add Text Watermark"},
    {"encodeaddWatermarkDate", "HUDCheckbox", 2, 90, 210, 301, 23, true, "Print EXIF date as text"},
    {"Label25", "QLabel", 2, 9, 234, 166, 22, true, "Text:"},
    {"WatermarkTXT", "HUDTextField", 2, 187, 235, 191, 20, true, "Vantrell Watermark"},
    {"Label26", "QLabel", 2, 20, 260, 155, 22, true, "Font:"},
    {"WatermarkTextFont", "HUDPopupMenu", 2, 187, 263, 91, 18, true, nullptr},
    {"Label34", "QLabel", 2, 9, 287, 166, 22, true, "Size:"},
    {"WatermarkTextFontSize", "HUDPopupMenu", 2, 187, 290, 91, 18, true,
     "9|10|11|12|13|14|18|24|36|48|64|72|96|112|124|136|144|288"},
    {"Label42", "QLabel", 2, 9, 316, 166, 22, true, "Color:"},
    {"WatermarkTextFontColor", "Rectangle", 2, 188, 317, 59, 20, true, nullptr},
    {"HUDLine12", "HUDLine", 2, 20, 347, 360, 13, true, nullptr},
    {"Label23", "QLabel", 2, 9, 365, 166, 22, true, "Opacity:"},
    {"encoderWatermarktransparency", "HUDSlider", 2, 187, 371, 123, 18, true, nullptr},
    {"Label24", "QLabel", 2, 9, 396, 166, 22, true, "Placement:"},
    {"VideoWatermarkPos", "HUDPopupMenu", 2, 187, 399, 125, 20, true,
     "Custom|Top Left|Top Right|Center|Bottom Left|Bottom Right"},
    {"ButtonSetWaterMarkPos", "HUDButton", 2, 322, 399, 69, 20, true, "Set Pos"},
    {"Label69", "QLabel", 2, 7, 429, 168, 22, true, "Left:"},
    {"WatermarkPosLeft", "HUDTextField", 2, 187, 431, 51, 19, true, "0"},
    {"Label71", "QLabel", 2, 243, 430, 15, 22, true, "%"},
    {"Label70", "QLabel", 2, 259, 429, 59, 22, true, "Top:"},
    {"WatermarkPosTop", "HUDTextField", 2, 323, 431, 51, 19, true, "0"},
    {"Label72", "QLabel", 2, 379, 425, 15, 22, true, "%"},
    {"Label79", "QLabel", 2, 9, 459, 166, 22, true, "Rotate:"},
    {"VideoWatermarkRotate", "HUDPopupMenu", 2, 187, 462, 125, 20, true,
     "Same as original|90° Clockwise|180° Clockwise|270° Clockwise"},
    // Effects.
    {"HUDButton6", "HUDButton", 3, 346, 92, 28, 24, true, "C"},
    {"encodePosterizeLevel", "HUDSlider", 3, 190, 96, 139, 17, true, nullptr},
    {"Label13", "QLabel", 3, 15, 93, 163, 17, true, "Level"},
    {"HUDLine7", "HUDLine", 3, 93, 74, 287, 13, true, nullptr},
    {"Label18", "QLabel", 3, 15, 71, 66, 17, true, "Posterize"},
    {"HUDButton8", "HUDButton", 3, 346, 144, 28, 24, true, "C"},
    {"encodeSepiaTonesLevel", "HUDSlider", 3, 190, 148, 139, 17, true, nullptr},
    {"Label22", "QLabel", 3, 33, 144, 145, 17, true, "Level"},
    {"HUDLine9", "HUDLine", 3, 108, 124, 272, 13, true, nullptr},
    {"Label15", "QLabel", 3, 15, 120, 81, 17, true, "Sepia Tones"},
    {"Label44", "QLabel", 3, 13, 172, 52, 17, true, "Edges"},
    {"HUDLine17", "HUDLine", 3, 62, 176, 318, 13, true, nullptr},
    {"encodeEdgesLevel", "HUDSlider", 3, 190, 199, 139, 17, true, nullptr},
    {"Label45", "QLabel", 3, 33, 195, 145, 17, true, "Level"},
    {"HUDButton10", "HUDButton", 3, 346, 195, 28, 24, true, "C"},
    {"encodeInvertColors", "HUDCheckbox", 3, 42, 483, 332, 20, true, "Invert Colors"},
    {"encodeComicFX", "HUDCheckbox", 3, 42, 458, 332, 20, true, "Apply Comic Effect"},
    {"HUDLine14", "HUDLine", 3, 62, 434, 318, 13, true, nullptr},
    {"Label39", "QLabel", 3, 15, 430, 50, 17, true, "Misc."},
    {"HUDLine24", "HUDLine", 3, 108, 224, 272, 13, true, nullptr},
    {"Label73", "QLabel", 3, 13, 220, 91, 17, true, "Line Overlay"},
    {"encodeLineOverlayNoiseLevel", "HUDSlider", 3, 190, 274, 139, 17, true, nullptr},
    {"Label74", "QLabel", 3, 13, 270, 165, 17, true, "Noise Level"},
    {"encodeLineOverlaySharpness", "HUDSlider", 3, 190, 296, 139, 17, true, nullptr},
    {"Label75", "QLabel", 3, 13, 294, 165, 17, true, "Sharpness"},
    {"encodeLineOverlayEdgeIntensity", "HUDSlider", 3, 190, 319, 139, 17, true, nullptr},
    {"Label76", "QLabel", 3, 13, 315, 165, 17, true, "Edge Intensity"},
    {"encodeLineOverlayThreshold", "HUDSlider", 3, 190, 342, 139, 17, true, nullptr},
    {"Label77", "QLabel", 3, 13, 338, 165, 17, true, "Threshold"},
    {"encodeLineOverlayContrast", "HUDSlider", 3, 190, 365, 139, 17, true, nullptr},
    {"Label78", "QLabel", 3, 15, 361, 163, 17, true, "Contrast"},
    {"encodeLineOverlayEnable", "HUDCheckbox", 3, 42, 249, 332, 20, true, "Enable Line Overlay"},
    {"HUDButton17", "HUDButton", 3, 346, 314, 28, 24, true, "C"},
    {"HUDLine25", "HUDLine", 3, 108, 383, 272, 13, true, nullptr},
    {"Label80", "QLabel", 3, 13, 378, 98, 17, true, "Photo Effect"},
    {"encodePhotoEffect", "HUDPopupMenu", 3, 190, 405, 139, 18, true,
     "Disabled|Instant|Fade|Chrome|Mono|Noir|Process|Tonal|Transfer"},
    {"Label81", "QLabel", 3, 15, 404, 163, 17, true, "Type"},
    // Histogram: the histogram, the level fields and their labels wait for Update Histogram.
    {"histo", "HistogramControl", 4, 62, 113, 290, 273, false, nullptr},
    {"StaticText1", "QLabel", 4, 49, 118, 90, 20, false, "Input levels:"},
    {"StaticText2", "QLabel", 4, 49, 398, 90, 20, false, "Output levels:"},
    {"HUDButton15", "HUDButton", 4, 359, 224, 28, 24, true, "C"},
    {"HUDPopupMenu1", "HUDPopupMenu", 4, 147, 92, 97, 26, true, "RGB|Red|Green|Blue"},
    {"Label68", "QLabel", 4, 10, 71, 78, 17, true, "Histogram"},
    {"HUDLine23", "HUDLine", 4, 100, 74, 287, 13, true, nullptr},
    {"StaticText11", "QLabel", 4, 49, 89, 90, 20, true, "Color Profile:"},
    {"NoImageCanvas", "Canvas", 4, 62, 150, 271, 235, true, nullptr},
    {"tbOutPutFrom", "HUDTextField", 4, 145, 397, 46, 22, false, "0"},
    {"tbOutputTo", "HUDTextField", 4, 203, 398, 46, 22, false, "255"},
    {"tbInputFrom", "HUDTextField", 4, 145, 119, 46, 22, false, "0"},
    {"tbInputTo", "HUDTextField", 4, 201, 119, 46, 22, false, "255"},
    {"HUDButton16", "HUDButton", 4, 261, 92, 125, 26, true, "Update Histogram"},
};

// Every slider of the pages: Maximum, designer value, centre marker.
struct SliderRow {
    const char* name;
    // Whole numbers, while the slider's Maximum() is a float; sliders() converts before it
    // compares. value has to lie within 0..maximum, since a slider clamps anything outside.
    int maximum, value;
    // Does not follow from a default in the middle: encodeLineOverlayContrast starts at 50 of 100
    // and still has no marker.
    bool marker;
};
// Besides feeding sliders(), this table tells resetButtons() which value each slider must return
// to and which sliders to listen to. A slider left out here would get 0 as its designer value
// there, and its reports would not be recorded.
const SliderRow kSliders[] = {
    {"encodeBrightness", 200, 100, true},
    {"encoderContrast", 200, 100, true},
    {"encodeSaturation", 200, 100, true},
    {"encodeGammaAdjust", 150, 75, true},
    {"encodeHUEAdjust", 600, 0, false},
    {"encodeExposureAdjust", 500, 0, false},
    {"encodeHighLightLevel", 100, 0, false},
    {"encodeHighLightRadius", 100, 0, false},
    {"encodeVibranceLevel", 100, 0, false},
    {"encodeUnsharpenIntensity", 100, 0, false},
    {"encodeSharpenLuninance", 300, 0, false},
    {"encodeNoisereductionNoiselevel", 100, 0, false},
    {"encodeNoisereductionSharpness", 100, 0, false},
    {"encodeBlurLevel", 100, 0, false},
    {"encodePosterizeLevel", 48, 0, false},
    {"encodeSepiaTonesLevel", 100, 0, false},
    {"encodeEdgesLevel", 10000, 0, false},
    {"encodeLineOverlayNoiseLevel", 100, 7, false},
    {"encodeLineOverlaySharpness", 100, 71, false},
    {"encodeLineOverlayEdgeIntensity", 100, 100, false},
    {"encodeLineOverlayThreshold", 100, 10, false},
    {"encodeLineOverlayContrast", 100, 50, false},
    {"encoderWatermarktransparency", 100, 50, false},
};

// Counts preview and editor refreshes while both windows count as shown.
struct Refreshes {
    // Both kinds of refresh go into one list, so a comparison checks their order as well as their
    // number.
    QStringList log;
    // The hooks write to this object through the captured this, so it must stay where it was built
    // while they are in use. Build it after freshWindow(), which resets the hooks and would
    // otherwise throw these away.
    Refreshes(bool preview = true, bool editor = true) {
        // The flag is captured by value because the parameter is gone once the constructor
        // returns, while the hook is called later.
        settings::hooks().previewVisible = [preview] { return preview; };
        // Records without looking at the preview flag. With the preview hidden, an empty log
        // therefore shows that the window asked previewVisible first and did not call this.
        settings::hooks().updatePreview = [this] { log << "preview"; };
        settings::hooks().watermarkEditorVisible = [editor] { return editor; };
        settings::hooks().replaceWatermark = [this] { log << "editor"; };
    }
};

} // namespace

// Qt Test runs the slots in the order declared, with init() before each data row. place() uses the
// window that initTestCase() made and does not ask for a new one, so it has to run before the
// tests that move sliders, turn pages or show the window. The tests after it start from their own
// fresh window.
class TestAdjustPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { freshWindow(); }
    // Runs while the application object made by QTEST_MAIN still exists; Qt widgets must be
    // destroyed before it.
    void cleanupTestCase() { SettingsWindow::destroyInstance(); }
    void init();
    void place_data();
    void place();
    void sliders_data();
    void sliders();
    void startValues();
    void resetButtons_data();
    void resetButtons();
    void refreshes_data();
    void refreshes();
    void dragRefreshesOncePerWholeValue();
};

void TestAdjustPages::init() {
    // Only the hooks are reset, not the window. Recorders installed by the row before are dropped
    // here, but control values last until the next freshWindow().
    settings::resetHooks();
}

void TestAdjustPages::place_data() {
    QTest::addColumn<int>("row");
    // Passing the index keeps the test column a plain int; a Row column would need its own
    // meta-type declaration. The cast lets the signed index be compared with the unsigned size.
    for (int i = 0; i < int(std::size(kRows)); ++i)
        QTest::newRow(kRows[i].name) << i;
}

void TestAdjustPages::place() {
    QFETCH(int, row);
    const Row& r = kRows[row];
    SettingsWindow* w = SettingsWindow::instance();
    QWidget* c = w->findControl(r.name);
    // A failed QVERIFY returns from the test function, so the lines below can use the pointer
    // without another check.
    QVERIFY(c);
    QCOMPARE(QString(c->metaObject()->className()), QString(r.cls));
    // The parent must be the page itself. A control placed inside a container on the right page
    // would fail here.
    QCOMPARE(c->parentWidget(), w->PagePanel2()->page(r.page));
    // The control's origin is mapped up to the window, so the expected place includes the offsets
    // of the page and the panels around it. Moving a panel breaks its rows even when no control
    // moved within its page.
    QCOMPARE(windowRect(c), QRect(r.l, r.t, r.w, r.h));
    QCOMPARE(ownVisible(c), r.visible);
    // Rows without a text are skipped; an empty text is still compared.
    if (r.text) QCOMPARE(shownText(c), QString::fromUtf8(r.text));
}

void TestAdjustPages::sliders_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("marker");
    // The values must follow the order and types of the columns above, as Qt Test checks them only
    // at run time. The C string in s.name is turned into a QString by the stream operator, which
    // is why the name column can be a QString.
    for (const SliderRow& s : kSliders)
        QTest::newRow(s.name) << s.name << s.maximum << s.value << s.marker;
}

// Each fresh slider holds its designer value (its Maximum came first), and assignments outside
// 0..Maximum land on the nearer end, as a preset file's values do.
void TestAdjustPages::sliders() {
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, marker);
    // A new window for each row, because the checks below leave the slider at half its maximum.
    SettingsWindow* w = freshWindow();
    HUDSlider* s = w->control<HUDSlider>(name);
    QCOMPARE(s->value(), value);
    // The literal is a float to match the type of Minimum(), as QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(s->Minimum(), 0.0f);
    QCOMPARE(s->Maximum(), float(maximum));
    QCOMPARE(s->showCenterMarker(), marker);
    // For encodePosterizeLevel this assigns 198, which must land on 48. Going to the top, then the
    // bottom, then the middle means each later check needs a real change and cannot pass on the
    // value left by the one before.
    s->setValue(maximum + 150);
    QCOMPARE(s->value(), maximum);
    s->setValue(-3);
    QCOMPARE(s->value(), 0);
    // A value within the range must be kept as given, even straight after a clamped one: 24 for a
    // maximum of 48, 75 for 150.
    s->setValue(maximum / 2);
    QCOMPARE(s->value(), maximum / 2);
}

void TestAdjustPages::startValues() {
    SettingsWindow* w = freshWindow();
    // These are the check boxes listed in kRows. The name is passed as the failure message, since
    // a loop would otherwise not tell which box was set.
    for (const char* box :
         {"encodeAutoLevel", "encodeRemoveTransparency", "encodeLineOverlayEnable", "encodeComicFX",
          "encodeInvertColors", "encodeImageWatermark", "encodeTextWatermark", "encodeaddWatermarkDate"})
        QVERIFY2(!w->control<HUDCheckbox>(box)->Value(), box);
    // Index and text are checked together, so a change in the order of the popup's rows is noticed
    // even if the index stays 0.
    QCOMPARE(w->encodePhotoEffect()->ListIndex(), 0);
    QCOMPARE(w->encodePhotoEffect()->Text(), QString("Disabled"));
    QCOMPARE(w->PagePanel2()->Value(), 0);
    // No control of the Adjust, Sharp/Blur and Effects pages starts disabled or dimmed.
    for (int page : {0, 1, 3})
        for (QWidget* c : w->PagePanel2()->page(page)->findChildren<QWidget*>()) {
            // findChildren searches the whole tree below the page, so widgets nested inside a
            // control are covered too. The Watermark and Histogram pages are not in the loop.
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
            // Dimming is recognised by a graphics effect on the widget. It needs its own check
            // because an effect does not alter isEnabled().
            QVERIFY2(!c->graphicsEffect(), qPrintable(c->objectName()));
        }
}

void TestAdjustPages::resetButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("moved");   // sliders set off their reset value first
    QTest::addColumn<QStringList>("reports"); // the valueChanged the button causes, in order
    // One button resets these five sliders. As an expected list, it also fixes the order in which
    // they report.
    const QStringList colour = {"encodeBrightness", "encoderContrast", "encodeSaturation",
                                "encodeGammaAdjust", "encodeHUEAdjust"};
    const QStringList overlay = {"encodeLineOverlayNoiseLevel", "encodeLineOverlaySharpness",
                                 "encodeLineOverlayEdgeIntensity", "encodeLineOverlayThreshold",
                                 "encodeLineOverlayContrast"};
    QTest::newRow("colour, all moved") << "HUDButton3" << colour << colour;
    // The button assigns all five values, but a slider given the value it already holds stays
    // silent, so only gamma goes from 74 back to 75 and reports.
    QTest::newRow("colour, gamma moved")
        << "HUDButton3" << QStringList{"encodeGammaAdjust"} << QStringList{"encodeGammaAdjust"};
    // The click must cause neither a report nor a refresh when all sliders are at their designer
    // values. The empty lists are typed because the column expects a QStringList.
    QTest::newRow("colour, none moved") << "HUDButton3" << QStringList{} << QStringList{};
    QTest::newRow("exposure") << "HUDButton9" << QStringList{"encodeExposureAdjust"}
                              << QStringList{"encodeExposureAdjust"};
    // The sliders are moved shadow first but must report highlight first: the order belongs to the
    // button, not to the earlier moves.
    QTest::newRow("highlight, then shadow")
        << "HUDButton13" << QStringList{"encodeHighLightRadius", "encodeHighLightLevel"}
        << QStringList{"encodeHighLightLevel", "encodeHighLightRadius"};
    QTest::newRow("vibrance") << "HUDButton14" << QStringList{"encodeVibranceLevel"}
                              << QStringList{"encodeVibranceLevel"};
    QTest::newRow("sharpen") << "HUDButton5" << QStringList{"encodeUnsharpenIntensity"}
                             << QStringList{"encodeUnsharpenIntensity"};
    QTest::newRow("sharpen luminance")
        << "HUDButton11" << QStringList{"encodeSharpenLuninance"} << QStringList{"encodeSharpenLuninance"};
    // Another button with two sliders, again moved in the opposite order to the one expected from
    // the reset.
    QTest::newRow("noise, level then sharpness")
        << "HUDButton7" << QStringList{"encodeNoisereductionSharpness", "encodeNoisereductionNoiselevel"}
        << QStringList{"encodeNoisereductionNoiselevel", "encodeNoisereductionSharpness"};
    QTest::newRow("noise, sharpness only") << "HUDButton7" << QStringList{"encodeNoisereductionSharpness"}
                                           << QStringList{"encodeNoisereductionSharpness"};
    QTest::newRow("blur") << "HUDButton12" << QStringList{"encodeBlurLevel"}
                          << QStringList{"encodeBlurLevel"};
    QTest::newRow("posterize") << "HUDButton6" << QStringList{"encodePosterizeLevel"}
                               << QStringList{"encodePosterizeLevel"};
    QTest::newRow("sepia") << "HUDButton8" << QStringList{"encodeSepiaTonesLevel"}
                           << QStringList{"encodeSepiaTonesLevel"};
    QTest::newRow("edges") << "HUDButton10" << QStringList{"encodeEdgesLevel"}
                           << QStringList{"encodeEdgesLevel"};
    QTest::newRow("line overlay, all moved") << "HUDButton17" << overlay << overlay;
    // The threshold goes from 9 back to 10, while the other four overlay sliders keep their values
    // and say nothing.
    QTest::newRow("line overlay, threshold moved")
        << "HUDButton17" << QStringList{"encodeLineOverlayThreshold"}
        << QStringList{"encodeLineOverlayThreshold"};
    QTest::newRow("line overlay, none moved") << "HUDButton17" << QStringList{} << QStringList{};
}

// A reset assigns designer values; each slider that changes reports once and refreshes the shown
// preview through its own handler, and nothing else is refreshed.
void TestAdjustPages::resetButtons() {
    QFETCH(QString, button);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, reports);
    SettingsWindow* w = freshWindow();
    // Maps a slider's name to its designer value, used both to move it away before the click and
    // to check it afterwards.
    QMap<QString, int> designer;
    for (const SliderRow& s : kSliders)
        designer[s.name] = s.value;
    // Picks a value that differs from the default and lies in range. A default of 0 becomes 3,
    // within even the smallest maximum of 48; going one lower would give -1, which clamps back to
    // 0 and moves nothing. Other defaults drop by one, such as 100 to 99.
    for (const QString& name : moved)
        w->control<HUDSlider>(name)->setValue(designer[name] == 0 ? 3 : designer[name] - 1);
    QStringList seen;
    // Connected only after the sliders were moved, so the preparation leaves nothing in the list.
    // Every slider in the table is watched, so a button that changes one it should not is caught.
    for (const SliderRow& s : kSliders)
        connect(w->control<HUDSlider>(s.name), &HUDSlider::valueChanged, this,
                [&seen, name = QString(s.name)] { seen << name; });
    // Installed after the moves for the same reason: the log then holds only what the click
    // causes. The editor counts as shown too, so a stray editor refresh would appear in it.
    Refreshes refreshes;
    w->PagePanel1()->setValue(1);
    w->show();
    // Waits until the window system has really exposed the window, and fails the row if that does
    // not happen in time.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    HUDButton* b = w->control<HUDButton>(button);
    // Turns to the page that holds the button before clicking it. Anything not on page 0 or 1 is
    // taken to be on page 3, which holds for the buttons in the data rows; a button from the
    // Watermark or Histogram page would need its own case.
    w->PagePanel2()->setValue(b->parentWidget() == w->PagePanel2()->page(0)   ? 0
                              : b->parentWidget() == w->PagePanel2()->page(1) ? 1
                                                                              : 3);
    // The middle of the button: the reset buttons are 28 by 24.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(14, 12));
    QCOMPARE(seen, reports);
    // One preview entry for each report and nothing else: five for a full colour reset, none when
    // no slider moved.
    QCOMPARE(refreshes.log, QStringList(reports.size(), "preview"));
    for (const QString& name : moved)
        QCOMPARE(w->control<HUDSlider>(name)->value(), designer[name]);
}

void TestAdjustPages::refreshes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<QStringList>("expected");
    // The sliders of kSliders except encoderWatermarktransparency, which sits on the Watermark
    // page.
    const QStringList sliders = {"encodeBrightness",
                                 "encoderContrast",
                                 "encodeSaturation",
                                 "encodeGammaAdjust",
                                 "encodeHUEAdjust",
                                 "encodeExposureAdjust",
                                 "encodeHighLightLevel",
                                 "encodeHighLightRadius",
                                 "encodeVibranceLevel",
                                 "encodeUnsharpenIntensity",
                                 "encodeSharpenLuninance",
                                 "encodeNoisereductionNoiselevel",
                                 "encodeNoisereductionSharpness",
                                 "encodeBlurLevel",
                                 "encodePosterizeLevel",
                                 "encodeSepiaTonesLevel",
                                 "encodeEdgesLevel",
                                 "encodeLineOverlayNoiseLevel",
                                 "encodeLineOverlaySharpness",
                                 "encodeLineOverlayEdgeIntensity",
                                 "encodeLineOverlayThreshold",
                                 "encodeLineOverlayContrast"};
    const QStringList boxes = {"encodeAutoLevel", "encodeRemoveTransparency", "encodeLineOverlayEnable",
                               "encodeComicFX", "encodeInvertColors"};
    for (const QString& s : sliders + boxes)
        QTest::newRow(qPrintable(s)) << s << true << QStringList{"preview"};
    // The shared log makes the order testable: an editor refresh ahead of the preview would fail
    // this row.
    QTest::newRow("photo effect: the preview, then the editor")
        << "encodePhotoEffect" << true << QStringList{"preview", "editor"};
    // The editor is refreshed on its own account, so hiding the preview removes only the first
    // entry.
    QTest::newRow("photo effect, preview hidden") << "encodePhotoEffect" << false << QStringList{"editor"};
    QTest::newRow("slider, preview hidden") << "encodeBlurLevel" << false << QStringList{};
    QTest::newRow("check box, preview hidden") << "encodeInvertColors" << false << QStringList{};
}

// One event of a control: a check box assigned the value it has, the photo effect its own row
// again, a slider a new value. Each refreshes what it follows, once.
void TestAdjustPages::refreshes() {
    QFETCH(QString, control);
    QFETCH(bool, previewShown);
    QFETCH(QStringList, expected);
    SettingsWindow* w = freshWindow();
    // Has to come after freshWindow(), which resets the hooks.
    Refreshes refreshes(previewShown, true);
    QWidget* c = w->findControl(control);
    // A slider reports only a real change, so it gets a neighbouring value within its range: 0
    // becomes 1, 100 becomes 99. A check box and the popup must react even to the value they
    // already have. A control of another class would need its own branch here.
    if (auto* s = qobject_cast<HUDSlider*>(c))
        s->setValue(s->value() == 0 ? 1 : s->value() - 1);
    else if (auto* box = qobject_cast<HUDCheckbox*>(c))
        box->setValue(box->Value());
    else if (auto* p = qobject_cast<HUDPopupMenu*>(c))
        p->setListIndex(p->ListIndex());
    QCOMPARE(refreshes.log, expected);
}

// A drag reports every whole value it reaches once, each with one refresh; a move that stays on
// the same whole value refreshes nothing. A line-overlay slider moves with the overlay off.
void TestAdjustPages::dragRefreshesOncePerWholeValue() {
    SettingsWindow* w = freshWindow();
    Refreshes refreshes;
    // This slider starts at 10, has a maximum of 100 and is 139 wide, which the positions below
    // rely on.
    HUDSlider* s = w->encodeLineOverlayThreshold();
    QVERIFY(!w->encodeLineOverlayEnable()->Value());
    QList<int> values;
    connect(s, &HUDSlider::valueChanged, this, [&](float v) { values << int(v); });
    hudtest::press(s, QPointF(20, 8));
    // The last position lies far beyond the right edge, so the value must stop at the maximum
    // instead of running on.
    for (double x : {60.0, 60.2, 100.0, 400.0})
        hudtest::drag(s, QPointF(x, 8));
    hudtest::release(s, QPointF(400, 8));
    // The three reports belong to positions 60, 100 and 400, which leaves no room for one from the
    // press at 20 or from the release.
    QCOMPARE(values.size(), 3); // 60.2 stays on the value of 60
    QCOMPARE(values.last(), 100);
    // As many refreshes as reports, with no editor entry although the editor counts as shown.
    QCOMPARE(refreshes.log, QStringList(3, "preview"));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAdjustPages)
#include "test_adjustpages.moc"
