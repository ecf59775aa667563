// The resize area of the Image page: the resolution-unit table of both handlers over all their
// cells, Keep Aspect Ratio and the fixed side, and the group switch ONOFFOptions.
#include "SettingsTestUtil.h"

#include "settings/ONOFFOptions.h"
#include "settings/PagePanel.h"
#include "settings/ResolutionUnitTable.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"
#include "widgets/ViewAlpha.h"

#include <QLabel>
#include <QTest>

using settingstest::freshWindow;
using settingstest::ownVisible;

namespace {

// Joins the masks in the order X, Y, width, height, so four fields without a mask read ",,,". The
// two helpers below keep the same order for texts and unit labels.
QString cropMasks(SettingsWindow* w) {
    return QStringList{w->encodeCropPosX()->Mask(), w->encodeCropPosY()->Mask(), w->encodeCropWidth()->Mask(),
                       w->encodeCropHeight()->Mask()}
        .join(',');
}
QString cropTexts(SettingsWindow* w) {
    return QStringList{w->encodeCropPosX()->text(), w->encodeCropPosY()->text(), w->encodeCropWidth()->text(),
                       w->encodeCropHeight()->text()}
        .join(',');
}
QString cropLabels(SettingsWindow* w) {
    return QStringList{w->Label59()->text(), w->Label60()->text(), w->Label61()->text(), w->Label62()->text()}
        .join(',');
}

// "on": enabled at full opacity; "off": disabled at 0.8 (a background: 0.8 only).
QString state(const QWidget* c, bool alphaOnly = false) {
    const double a = widgets::viewAlpha(c);
    if (alphaOnly) return a == 1.0 ? "on" : a == 0.8 ? "off" : QString::number(a);
    if (c->isEnabled() && a == 1.0) return "on";
    if (!c->isEnabled() && qFuzzyCompare(a, 0.8)) return "off";
    // A half-switched control comes out as, say, "enabled 1 at 0.8". That equals neither word, so
    // the comparison fails and shows what was found.
    return QString("enabled %1 at %2").arg(c->isEnabled()).arg(a);
}
QString widthGroup(SettingsWindow* w) {
    // Four controls that agree collapse into one word, otherwise the states are listed, as in
    // "on/on/off/on". Comparing with "on" thus demands it of the whole group. The background is
    // judged by opacity alone.
    const QStringList s{state(w->encodeWidth()), state(w->Label3()), state(w->Label16()),
                        state(w->HUDBackground1(), true)};
    return s.count(s.first()) == s.size() ? s.first() : s.join('/');
}
QString heightGroup(SettingsWindow* w) {
    const QStringList s{state(w->encodeHeight()), state(w->Label32()), state(w->Label33()),
                        state(w->HUDBackground2(), true)};
    return s.count(s.first()) == s.size() ? s.first() : s.join('/');
}
QString fixedBoxes(SettingsWindow* w) {
    const QString a = state(w->encodeWidthFixed()), b = state(w->encodeHeightFixed());
    return a == b ? a : a + "/" + b;
}

} // namespace

// The tests drive the resize area through its list boxes and checkboxes and then read back masks,
// texts, labels and enabled states. Each starts from freshWindow(), because the handlers build on
// what earlier choices left in the fields.
class TestUnitTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void cells_data();
    void cells();
    void scalePixelsFillsOnlyEmptyFields();
    void indexesOutsideTheRows_data();
    void indexesOutsideTheRows();
    void cropMasksFollowTheUnitHistory();
    void pixelCropsOfFourDigitsCanBeTyped();
    void keepAspectRatio_data();
    void keepAspectRatio();
    void resizeModeKeepsTheTypedSide_data();
    void resizeModeKeepsTheTypedSide();
    void switchGroup_data();
    void switchGroup();
};

void TestUnitTable::cleanup() {
    SettingsWindow::destroyInstance();
}

void TestUnitTable::cells_data() {
    // Names the list that is set last. "resolution" picks the unit and then the resize mode,
    // "unit" does the reverse, and the two handlers do not leave the same result.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("editCropping");
    QTest::addColumn<bool>("fixedShown");
    QTest::addColumn<QString>("sizeMask");
    QTest::addColumn<QString>("sizeTexts");
    QTest::addColumn<QString>("sizeLabel");
    QTest::addColumn<QString>("cropMasks");
    QTest::addColumn<QString>("cropTexts");
    QTest::addColumn<QString>("cropLabels");
    // These are the crop masks, texts and labels of a newly opened window. Rows for Scale and
    // Scale to Fit expect them unchanged, since those modes do not touch the crop fields.
    const QString designerMasks = "####,######,######,######", designerCrop = "0,0,100,100", pct = "%,%,%,%";
    const QString six = "######,######,######,######", none = ",,,";
    struct Unit {
        const char* name;
        const char* mask;
        // Null for Pixels, because the expected size there depends on the handler and the mode;
        // the rows below fill it in.
        const char* texts;
        const char* label;
        const char* crop;
    };
    // The order is that of the unit list, so the array index doubles as the list index: 0 is
    // Pixels and 4 is cm.
    const Unit units[] = {{"px", "######", nullptr, "px", "0,0,200,200"},
                          {"%", "###", "100,100", "%", "25,25,50,50"},
                          {"inch", "", "1,1", "dpi", "1,1,1,1"},
                          {"mm", "", "100,100", "mm", "0,0,100,100"},
                          {"cm", "", "10,10", "cm", "0,0,10,10"}};
    // The resize-mode handler, fields empty, unit chosen first; the image is 3000 x 2000.
    for (int u = 0; u < 5; ++u) {
        const Unit& x = units[u];
        const QString labels = QString("%1,%1,%1,%1").arg(x.label);
        // With Pixels, Scale puts the image size into the empty fields, hence "3000,2000". The
        // other units bring fixed starting values, such as "100,100" for Percentage.
        QTest::addRow("resolution Scale %s", x.name)
            << "resolution" << 1 << u << 0 << false << true << x.mask << (x.texts ? x.texts : "3000,2000")
            << x.label << designerMasks << designerCrop << pct;
        // Crop leaves both size fields empty, which reads ",", and clears their label. Their mask
        // is "###" for Percentage and "######" for the rest, even for inch, mm and cm, which have
        // no mask in the other modes. The crop texts and labels follow the unit, but the crop
        // masks stay as they were.
        QTest::addRow("resolution Crop %s", x.name)
            << "resolution" << 2 << u << 1 << true << true << (u == 1 ? "###" : "######") << ","
            << "" << designerMasks << x.crop << labels;
        // Scale to Fit hides the Width Fixed and Height Fixed boxes, and with Pixels it starts
        // from 600 by 600 whatever the image size is.
        QTest::addRow("resolution Scale to Fit %s", x.name)
            << "resolution" << 3 << u << 0 << false << false << x.mask << (x.texts ? x.texts : "600,600")
            << x.label << designerMasks << designerCrop << pct;
    }
    // The unit handler, after the resize mode was chosen with Pixels.
    for (int u = 0; u < 5; ++u) {
        const Unit& x = units[u];
        const QString labels = QString("%1,%1,%1,%1").arg(x.label);
        // For Pixels the unit handler writes 600 by 400 in Scale and in Scale to Fit alike. It
        // does not use the image size, unlike the resize-mode handler, which gives 3000 by 2000
        // for Scale.
        const QString texts = x.texts ? x.texts : "600,400";
        QTest::addRow("unit Scale %s", x.name) << "unit" << 1 << u << 0 << false << true << x.mask << texts
                                               << x.label << designerMasks << designerCrop << pct;
        // Pixel crops get six digits (a mend: three refused crops of 1000 px and more); Percentage
        // keeps the masks it finds.
        QTest::addRow("unit Crop %s", x.name)
            << "unit" << 2 << u << 1 << true << true << (u == 1 ? "###" : "######") << ","
            << ""
            << (u == 0   ? six
                : u == 1 ? designerMasks
                         : none)
            << x.crop << labels;
        // Differs from Scale in just one expectation here: the fixed boxes are hidden.
        QTest::addRow("unit Scale to Fit %s", x.name)
            << "unit" << 3 << u << 0 << false << false << x.mask << texts << x.label << designerMasks
            << designerCrop << pct;
    }
}

void TestUnitTable::cells() {
    QFETCH(QString, handler);
    QFETCH(int, mode);
    QFETCH(int, unit);
    QFETCH(int, page);
    QFETCH(bool, editCropping);
    QFETCH(bool, fixedShown);
    QFETCH(QString, sizeMask);
    QFETCH(QString, sizeTexts);
    QFETCH(QString, sizeLabel);
    QFETCH(QString, cropMasks);
    QFETCH(QString, cropTexts);
    QFETCH(QString, cropLabels);
    SettingsWindow* w = freshWindow();
    // The image size must be set before a mode is chosen, since Scale with Pixels reads it at that
    // moment.
    w->iniWidth = 3000;
    w->iniHeight = 2000;
    if (handler == "resolution") {
        w->encodeUnit()->setListIndex(unit); // with mode 0 the unit changes nothing
        // An empty label shows that the unit handler did nothing yet, so what follows is the work
        // of the resize-mode handler alone.
        QCOMPARE(w->Label16()->text(), QString());
        w->encodeResolution()->setListIndex(mode);
    } else {
        w->encodeResolution()->setListIndex(mode);
        w->encodeUnit()->setListIndex(unit);
    }
    QCOMPARE(w->PagePanel4()->Value(), page);
    // This test does not show the window, and isVisible() is false for a child of a hidden window,
    // so the control's own visibility is asked for.
    QCOMPARE(ownVisible(w->HUDButton1()), editCropping);
    QCOMPARE(ownVisible(w->encodeWidthFixed()), fixedShown);
    QCOMPARE(ownVisible(w->encodeHeightFixed()), fixedShown);
    QCOMPARE(w->encodeWidth()->Mask(), sizeMask);
    QCOMPARE(w->encodeHeight()->Mask(), sizeMask);
    QCOMPARE(w->encodeWidth()->text() + "," + w->encodeHeight()->text(), sizeTexts);
    QCOMPARE(w->Label16()->text(), sizeLabel);
    QCOMPARE(w->Label33()->text(), sizeLabel);
    // The leading :: is needed because the fetched columns have the same names as the helper
    // functions and hide them here.
    QCOMPARE(::cropMasks(w), cropMasks);
    QCOMPARE(::cropTexts(w), cropTexts);
    QCOMPARE(::cropLabels(w), cropLabels);
    // Picking the same row again applies the cell again over typed values.
    if (mode != 2 && !(handler == "resolution" && mode == 1 && unit == 0)) {
        // Two cases are left out above because the typed 77 would survive: Crop does not fill the
        // size fields, and the resize-mode handler with Scale and Pixels fills only empty ones.
        w->encodeWidth()->setText("77");
        (handler == "resolution" ? w->encodeResolution() : w->encodeUnit())
            ->setListIndex(handler == "resolution" ? mode : unit);
        // The part before the comma is the width, so "3000,2000" gives "3000".
        QCOMPARE(w->encodeWidth()->text(), sizeTexts.section(',', 0, 0));
    }
}

void TestUnitTable::scalePixelsFillsOnlyEmptyFields() {
    SettingsWindow* w = freshWindow();
    w->iniWidth = 300; // the toolbar's size when no image size could be read
    w->iniHeight = 200;
    // Just the width is typed. The height must then come from iniHeight as it is, 200, and is not
    // worked out from the ratio, which would give about 683 for a width of 1024.
    w->encodeWidth()->setText("1024");
    w->encodeResolution()->setListIndex(1);
    QCOMPARE(w->encodeWidth()->text(), QString("1024"));
    QCOMPARE(w->encodeHeight()->text(), QString("200"));
    w->encodeResolution()->setListIndex(1); // again: both hold text now
    QCOMPARE(w->encodeHeight()->text(), QString("200"));
}

// Valid modes are 0 to 3 and valid units 0 to 4, so 4 and 5 are the first indexes past the end.
void TestUnitTable::indexesOutsideTheRows_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("unit");
    QTest::newRow("mode past the rows") << 4 << 0;
    QTest::newRow("mode -1") << -1 << 0;
    QTest::newRow("unit past the rows") << 1 << 5;
    // A valid mode with a unit outside the table changes nothing either: Crop does not even turn
    // to its page.
    QTest::newRow("unit -1") << 2 << -1;
    QTest::newRow("Scale to Fit, unit past the rows") << 3 << 5;
    QTest::newRow("both far out") << 1000000 << -1000000;
}

void TestUnitTable::indexesOutsideTheRows() {
    QFETCH(int, mode);
    QFETCH(int, unit);
    SettingsWindow* w = freshWindow();
    // Collects what the handlers can change into one list, so a single comparison covers page,
    // masks, texts, labels and enabled states.
    auto snapshot = [w] {
        return QStringList{QString::number(w->PagePanel4()->Value()),
                           QString::number(ownVisible(w->HUDButton1())),
                           w->encodeWidth()->Mask(),
                           w->encodeWidth()->text(),
                           w->Label16()->text(),
                           cropMasks(w),
                           cropTexts(w),
                           cropLabels(w),
                           widthGroup(w),
                           heightGroup(w)};
    };
    const QStringList before = snapshot();
    w->encodeUnit()->setListIndex(unit); // with mode 0 the unit handler has nothing to do
    w->encodeResolution()->setListIndex(mode);
    QCOMPARE(snapshot(), before);
    // Demands something only of a mode outside 0 to 3, for which the list must show an empty text.
    QCOMPARE(w->encodeResolution()->Text(),
             mode >= 0 && mode < 4 ? w->encodeResolution()->Text() : QString());
}

void TestUnitTable::cropMasksFollowTheUnitHistory() {
    SettingsWindow* w = freshWindow();
    w->encodeResolution()->setListIndex(2); // the resize-mode handler leaves the crop masks
    QCOMPARE(cropMasks(w), QString("####,######,######,######"));
    // Inch clears the four masks and Percentage does not bring them back. The same unit can thus
    // have different crop masks, depending on the units chosen before it: going straight to
    // Percentage would have kept the designer masks.
    w->encodeUnit()->setListIndex(2); // Inch: no mask
    w->encodeUnit()->setListIndex(1); // Percentage keeps what it finds
    QCOMPARE(cropMasks(w), QString(",,,"));
    w->encodeResolution()->setListIndex(0); // Same as original: crop page stays, all dimmed
    QCOMPARE(w->PagePanel4()->Value(), 1);
    QVERIFY(!ownVisible(w->HUDButton1()));
    QCOMPARE(state(w->encodeCropPosX()), QString("off"));
    w->encodeUnit()->setListIndex(4); // with mode 0 not even the labels change
    // The labels still show Percentage although cm is now the chosen unit.
    QCOMPARE(cropLabels(w), QString("%,%,%,%"));
}

void TestUnitTable::pixelCropsOfFourDigitsCanBeTyped() {
    SettingsWindow* w = freshWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->encodeResolution()->setListIndex(2);
    w->encodeUnit()->setListIndex(1);
    // Ending on Pixels runs the unit handler, which gives all four crop fields a six-digit mask.
    // The resize-mode handler alone would leave the masks as it found them.
    w->encodeUnit()->setListIndex(0);
    HUDTextField* f = w->encodeCropWidth();
    f->setFocus();
    // Choosing Pixels has put 200 into the field. Without the selection the typed digits would
    // join it instead of replacing it and run into the six-digit limit.
    f->selectAll();
    QTest::keyClicks(f, "1200");
    QCOMPARE(f->text(), QString("1200"));
    f->selectAll();
    // The seventh digit finds no place in the mask and is dropped, while the first six stay.
    QTest::keyClicks(f, "1234567"); // six positions
    QCOMPARE(f->text(), QString("123456"));
}

void TestUnitTable::keepAspectRatio_data() {
    QTest::addColumn<QStringList>("clicks");
    // One digit per box, so "110" means that Keep and Width Fixed are checked and Height Fixed is
    // not.
    QTest::addColumn<QString>("boxes"); // Keep, Width Fixed, Height Fixed
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // With Keep checked, the fixed side is the one to type in and the other is dimmed.
    QTest::newRow("after open") << QStringList{} << "110"
                                << "on"
                                << "on"
                                << "off";
    // Checking one fixed box unchecks the other and swaps which side is enabled.
    QTest::newRow("height fixed") << QStringList{"height"} << "101"
                                  << "on"
                                  << "off"
                                  << "on";
    QTest::newRow("width again") << QStringList{"height", "width"} << "110"
                                 << "on"
                                 << "on"
                                 << "off";
    // Clicking the checked box leaves neither box checked, yet the enabled side stays the same:
    // the width remains open and the height dimmed.
    QTest::newRow("the checked width box") << QStringList{"width"} << "100"
                                           << "on"
                                           << "on"
                                           << "off";
    QTest::newRow("the checked height box") << QStringList{"height", "height"} << "100"
                                            << "on"
                                            << "off"
                                            << "on";
    // Without a ratio to keep, both fixed boxes are cleared and disabled, and both sides can be
    // typed.
    QTest::newRow("keep off") << QStringList{"keep"} << "000"
                              << "off"
                              << "on"
                              << "on";
    QTest::newRow("keep off after height") << QStringList{"height", "keep"} << "000"
                                           << "off"
                                           << "on"
                                           << "on";
    // Turning Keep on again starts from the width, even though the height was fixed before Keep
    // went off.
    QTest::newRow("keep on again fixes the width") << QStringList{"height", "keep", "keep"} << "110"
                                                   << "on"
                                                   << "on"
                                                   << "off";
}

void TestUnitTable::keepAspectRatio() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, boxes);
    QFETCH(QString, fixed);
    QFETCH(QString, width);
    QFETCH(QString, height);
    SettingsWindow* w = freshWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (const QString& c : clicks) {
        HUDCheckbox* box = c == "keep"    ? w->encodeScaleProportioneel()
                           : c == "width" ? w->encodeWidthFixed()
                                          : w->encodeHeightFixed();
        // Real clicks toggle the box, so a name listed twice checks and then unchecks it. The
        // point is relative to the checkbox.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    }
    QCOMPARE(QString("%1%2%3")
                 .arg(w->encodeScaleProportioneel()->Value())
                 .arg(w->encodeWidthFixed()->Value())
                 .arg(w->encodeHeightFixed()->Value()),
             boxes);
    QCOMPARE(fixedBoxes(w), fixed);
    QCOMPARE(widthGroup(w), width);
    QCOMPARE(heightGroup(w), height);
}

void TestUnitTable::resizeModeKeepsTheTypedSide_data() {
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("heightFixed");
    QTest::addColumn<int>("mode");
    // Compared for Scale only, because Scale to Fit hides these boxes.
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // The group switch alone would leave the height side off in every row.
    QTest::newRow("Scale, width fixed") << true << false << 1 << "on"
                                        << "on"
                                        << "off";
    QTest::newRow("Scale, height fixed") << true << true << 1 << "on"
                                         << "off"
                                         << "on";
    QTest::newRow("Scale, Keep Aspect Ratio off") << false << false << 1 << "off"
                                                  << "on"
                                                  << "on";
    // Scale to Fit needs both measures, so both sides are enabled although Keep is checked and
    // would otherwise dim one of them.
    QTest::newRow("Scale to Fit types both sides") << true << false << 3 << "on"
                                                   << "on"
                                                   << "on";
    QTest::newRow("Scale to Fit, Keep off") << false << false << 3 << "off"
                                            << "on"
                                            << "on";
}

void TestUnitTable::resizeModeKeepsTheTypedSide() {
    QFETCH(bool, keep);
    QFETCH(bool, heightFixed);
    QFETCH(int, mode);
    QFETCH(QString, fixed);
    QFETCH(QString, width);
    QFETCH(QString, height);
    SettingsWindow* w = freshWindow();
    GlobalFunctions::ONOFFOptions(false); // as the main window starts it
    // The order matters: the group is switched off first, then the boxes are set, and the resize
    // mode comes last, so its handler must bring back the right side from what the boxes say.
    w->encodeScaleProportioneel()->setValue(keep);
    if (heightFixed) w->encodeHeightFixed()->setValue(true);
    w->encodeResolution()->setListIndex(mode);
    QCOMPARE(widthGroup(w), width);
    QCOMPARE(heightGroup(w), height);
    if (mode == 1) QCOMPARE(fixedBoxes(w), fixed);
    // Changing the unit afterwards changes no enabled state.
    w->encodeUnit()->setListIndex(3);
    QCOMPARE(widthGroup(w), width);
    QCOMPARE(heightGroup(w), height);
}

void TestUnitTable::switchGroup_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("calls");
    QTest::newRow("off") << false << 1;
    QTest::newRow("on") << true << 1;
    // Repeating the call must not add up. If dimming multiplied the opacity, two calls for "off"
    // would give 0.64 instead of 0.8, and state() would report neither word.
    QTest::newRow("on twice") << true << 2;
    QTest::newRow("off twice") << false << 2;
}

void TestUnitTable::switchGroup() {
    QFETCH(bool, on);
    QFETCH(int, calls);
    SettingsWindow* w = freshWindow();
    w->encodeScaleProportioneel()->setValue(false); // the switch ends with the height side off anyway
    for (int i = 0; i < calls; ++i)
        GlobalFunctions::ONOFFOptions(on);
    // The height side is missing from this list because it does not follow the switch, and
    // HUDBackground1 is checked separately since only its opacity counts.
    const QStringList switched = {"encodeWidth",
                                  "Label16",
                                  "encodeUnit",
                                  "encodeWidthFixed",
                                  "encodeHeightFixed",
                                  "Label3",
                                  "Label63",
                                  "encodeScaleProportioneel",
                                  "encodeOnlyScaleDownwards",
                                  "encodeCropPosX",
                                  "encodeCropWidth",
                                  "encodeCropPosY",
                                  "encodeCropHeight",
                                  "Label57",
                                  "Label58",
                                  "Label59",
                                  "Label60",
                                  "Label61",
                                  "Label62"};
    for (const QString& name : switched)
        QCOMPARE(state(w->findControl(name)), QString(on ? "on" : "off"));
    QCOMPARE(state(w->HUDBackground1(), true), QString(on ? "on" : "off"));
    // Holds for both values of the switch. Clearing Keep above had enabled the height side, so it
    // is the switch itself that dims it, even when it turns the rest on.
    QCOMPARE(heightGroup(w), QString("off"));
    // Nothing else changes: no visibility, page, text or value.
    QVERIFY(!w->encodeScaleProportioneel()->Value());
    QVERIFY(ownVisible(w->encodeWidthFixed()));
    QCOMPARE(w->PagePanel4()->Value(), 0);
    // The resize mode list stays enabled even when the group is off, so a mode can still be
    // chosen.
    QCOMPARE(state(w->encodeResolution()), QString("on"));
}

// This file has its own main() too, so it is built as a separate test program.
QTEST_MAIN(TestUnitTable)
#include "test_unittable.moc"
