// The Image and Tags pages as the window opens them and as their handlers change them, the
// Preview, Edit Cropping and OFF/ON controls, the date mirror, and the engine fields read here.
#include "SettingsTestUtil.h"

#include "core/GlobalProperties.h"
#include "engine/EngineSettings.h"
#include "engine/SettingsFields.h"
#include "settings/Canvas.h"
#include "settings/EngineSources.h"
#include "settings/ImagePage.h"
#include "settings/PagePanel.h"
#include "settings/PreviewToggle.h"
#include "settings/ViewHost.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

using settingstest::freshWindow;
using settingstest::ownVisible;

// Each test makes its own settings window with freshWindow, works its controls through accessors
// or by name, and reads the outcome from the controls, the hooks, GlobalProperties or an engine
// snapshot. Where an accessor would tie a test to one control, the name comes from a data row, so
// one body serves several controls.
class TestOutputPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void valuesAfterOpen();
    // Qt Test finds the rows of a test by the slot name plus "_data", so the two names must change
    // together.
    void choiceShowsItsField_data();
    void choiceShowsItsField();
    void decimalComma_data();
    void decimalComma();
    void masksFilterInputOnly();
    void tabMovesThroughTheFields();
    void newDpiNeverZero_data();
    void newDpiNeverZero();
    void dateMirrorFollowsThePicker();
    void buttonsNeedASelection_data();
    void buttonsNeedASelection();
    void previewSwitch_data();
    void previewSwitch();
    void tagsBoxesDimNothing();
    void engineFieldsComeFromExistingControls();
};

// Qt Test calls this after each test and after each data row, so state that outlives a window has
// to be put back here.
void TestOutputPages::cleanup() {
    SettingsWindow::destroyInstance();
    // Several tests install hooks that capture their local variables by reference. Those variables
    // are gone once the test returns, so the hooks must be replaced before another window can call
    // them.
    settings::resetHooks();
    // The switch state belongs to a shared instance, not to the window. A row of previewSwitch
    // with one click leaves it on, and the next row counts its clicks from off.
    settings::PreviewToggle::instance().setTogglePreview(false);
}

// Pins the state that the other tests start from: choices on their first row, 80 as quality, 30 as
// angle and 72 as DPI. A changed starting value shows up here first.
void TestOutputPages::valuesAfterOpen() {
    SettingsWindow* w = freshWindow();
    QCOMPARE(w->encoderQualityvalue()->text(), QString("80")); // the slider reported itself at open
    QCOMPARE(w->encoderQuality()->value(), 80);
    QCOMPARE(w->encoderQuality()->Maximum(), 100.0f);
    QVERIFY(w->encodeScaleProportioneel()->Value());
    QVERIFY(w->encodeWidthFixed()->Value());
    QVERIFY(!w->encodeHeightFixed()->Value());
    QVERIFY(!w->encodeOnlyScaleDownwards()->Value());
    QVERIFY(!w->encodeHorizontalMirror()->Value());
    QVERIFY(!w->encodeVerticalMirror()->Value());
    QVERIFY(!w->encodePDFSeperated()->Value());
    // The four crop fields are joined into one text, so a single comparison covers them and a
    // failure prints all of them together.
    QCOMPARE(w->encodeCropPosX()->text() + "/" + w->encodeCropPosY()->text() + "/" +
                 w->encodeCropWidth()->text() + "/" + w->encodeCropHeight()->text(),
             QString("0/0/100/100"));
    QCOMPARE(w->encodeCropPosX()->Mask(), QString("####"));
    QCOMPARE(w->encodeCropHeight()->Mask(), QString("######"));
    QCOMPARE(w->encodeNewDPI()->text(), QString("72"));
    QCOMPARE(w->encodeNewDPI()->Mask(), QString("####"));
    QCOMPARE(w->encodeRotateAngle()->text(), QString("30"));
    QCOMPARE(w->encodeRotateAngle()->Mask(), QString("###"));
    // The width starts empty and without a mask, unlike the crop fields above, which open with
    // one.
    QCOMPARE(w->encodeWidth()->text(), QString());
    QCOMPARE(w->encodeWidth()->Mask(), QString());
    // The controls that belong to another choice start hidden.
    for (const char* hidden : {"encodePDFSeperated", "encodeNewDPI", "HUDBackground7", "encodeRotateAngle",
                               "HUDBackground6", "HUDButton1"})
        QVERIFY2(!ownVisible(w->findControl(hidden)), hidden);
    // Rows, with their translated and fixed texts.
    QCOMPARE(w->encodeFormat()->ListCount(), 11);
    QCOMPARE(w->encodeFormat()->Text(), QString("Same as original"));
    // The rows are one text parted by carriage returns, and handlers and tests address them by
    // position from 0. Here 1 is Scale and 2 is Crop, so inserting a row would shift the indexes
    // used further down.
    QCOMPARE(w->encodeResolution()->InitialValue(), QString("Same as original\rScale\rCrop\rScale to Fit"));
    QCOMPARE(w->encodeUnit()->InitialValue(), QString("Pixels\rPercentage\rInch\rmm\rcm"));
    QCOMPARE(
        w->encodeRotate()->InitialValue(),
        QString::fromUtf8("Same as original\r90° Clockwise\r180° Clockwise\r270° Clockwise\rFree Rotate"));
    QCOMPARE(w->encodedpi()->InitialValue(), QString("Same as original\rChange"));
    for (HUDPopupMenu* p :
         {w->encodeFormat(), w->encodeResolution(), w->encodeUnit(), w->encodedpi(), w->encodeRotate()})
        QCOMPARE(p->ListIndex(), 0);
    QCOMPARE(w->encodeEXIF()->Caption(), QString("Copy all Tag data (EXIF, GPS, IPTC, .. )"));
    QVERIFY(w->encodeEXIF()->Value());
    QVERIFY(!w->encoderemoveCIFF()->Value());
    QVERIFY(!w->encodereChangeDate()->Value());
    QCOMPARE(w->encodeSaturation()->value(), 100);
    QCOMPARE(w->encoderContrast()->Maximum(), 200.0f);
    QCOMPARE(w->PagePanel1()->Value(), 0);
    QCOMPARE(w->PagePanel3()->Value(), 0);
    QCOMPARE(w->PagePanel4()->Value(), 0);
    QCOMPARE(w->PagePanel2()->PanelCount(), 5);
}

// Each row names a popup, the index to choose, and the controls that must then be shown or hidden.
// An empty list means that nothing is checked on that side.
void TestOutputPages::choiceShowsItsField_data() {
    QTest::addColumn<QString>("popup");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList quality{"encoderQuality", "encoderQualityvalue", "Label5"};
    QTest::newRow("PDF") << "encodeFormat" << 10 << QStringList{"encodePDFSeperated"} << quality;
    QTest::newRow("JPEG") << "encodeFormat" << 1 << quality << QStringList{"encodePDFSeperated"};
    // Index 42 lies far beyond the 11 format rows. It is expected to behave like a format other
    // than PDF: the quality controls show and the PDF box stays hidden.
    QTest::newRow("format past the rows")
        << "encodeFormat" << 42 << quality << QStringList{"encodePDFSeperated"};
    const QStringList angle{"encodeRotateAngle", "HUDBackground6"};
    QTest::newRow("Free Rotate") << "encodeRotate" << 4 << angle << QStringList{};
    // Free Rotate is the last row, 4. An index above it must still show the angle field, and the
    // DPI row with index 2 below asks the same of Change, which is row 1.
    QTest::newRow("rotation above Free Rotate") << "encodeRotate" << 5 << angle << QStringList{};
    QTest::newRow("270") << "encodeRotate" << 3 << QStringList{} << angle;
    // An index of -1, below the first row, must hide the angle just as a fixed rotation does.
    QTest::newRow("rotation -1") << "encodeRotate" << -1 << QStringList{} << angle;
    const QStringList dpi{"encodeNewDPI", "HUDBackground7"};
    QTest::newRow("Change DPI") << "encodedpi" << 1 << dpi << QStringList{};
    QTest::newRow("DPI above Change") << "encodedpi" << 2 << dpi << QStringList{};
    QTest::newRow("same DPI") << "encodedpi" << 0 << QStringList{} << dpi;
}

void TestOutputPages::choiceShowsItsField() {
    QFETCH(QString, popup);
    QFETCH(int, index);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    SettingsWindow* w = freshWindow();
    // Both values differ from those at opening, 80 and unticked, so the checks at the end would
    // notice a handler that resets a control when it hides it.
    w->encoderQuality()->setValue(55);
    w->encodePDFSeperated()->setValue(true);
    // From the other state, so each row shows a change.
    w->control<HUDPopupMenu>(popup)->setListIndex(shown.isEmpty() ? (popup == "encodedpi" ? 1 : 4) : 0);
    // The row under test is chosen second. For "270" the popup goes from 4 to 3, so the angle is
    // shown first and then has to disappear; for "PDF" it goes from 0 to 10.
    w->control<HUDPopupMenu>(popup)->setListIndex(index);
    // The window is never shown in this test, so isVisible would be false for every control.
    // ownVisible is used because it can still tell a shown control from a hidden one.
    for (const QString& n : shown)
        QVERIFY2(ownVisible(w->findControl(n)), qPrintable(n));
    for (const QString& n : hidden)
        QVERIFY2(!ownVisible(w->findControl(n)), qPrintable(n));
    // Values are kept, hidden or not.
    QCOMPARE(w->encoderQuality()->value(), 55);
    QVERIFY(w->encodePDFSeperated()->Value());
    QCOMPARE(w->encodeRotateAngle()->text(), QString("30"));
    QCOMPARE(w->encodeNewDPI()->text(), QString("72"));
}

// One row for each size and crop field; the row's name is also the control's name, which the test
// uses to look the field up.
void TestOutputPages::decimalComma_data() {
    QTest::addColumn<QString>("field");
    for (const char* f : {"encodeWidth", "encodeHeight", "encodeCropPosX", "encodeCropPosY",
                          "encodeCropWidth", "encodeCropHeight"})
        QTest::newRow(f) << f;
}

// Checks that a comma becomes a point both while typing and when code sets the text, and that the
// mending neither validates the number nor disturbs further typing.
void TestOutputPages::decimalComma() {
    QFETCH(QString, field);
    SettingsWindow* w = freshWindow();
    w->encodeScaleProportioneel()->setValue(false); // both sides typed
    // Inch: every size and crop field without mask.
    w->encodeResolution()->setListIndex(field.startsWith("encodeCrop") ? 2 : 1);
    // Index 2 is Inch in the unit rows, a unit in which fractions make sense.
    w->encodeUnit()->setListIndex(2);
    w->PagePanel1()->setValue(0);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* f = w->control<HUDTextField>(field);
    // Key events do not reach a disabled widget, so this separates a wrong choice of resolution
    // row from a failure of the mending itself.
    QVERIFY(f->isEnabled());
    f->setFocus();
    // The crop fields open with 0 or 100 in them; selecting everything makes the typed text
    // replace it instead of joining it.
    f->selectAll();
    QTest::keyClicks(f, "2,5");
    QCOMPARE(f->text(), QString("2.5"));
    // Typing goes on where the first round ended, so "2.5" grows by ".7". If mending the first
    // comma had moved the cursor, the characters would land elsewhere.
    QTest::keyClicks(f, ",7");
    QCOMPARE(f->text(), QString("2.5.7")); // not checked as a number
    // "2.5.7" has five characters, so position 5 is the end of the text, where the next key
    // belongs.
    QCOMPARE(f->cursorPosition(), 5);
    f->setText("1,2,3"); // text set by code is mended as well
    QCOMPARE(f->text(), QString("1.2.3"));
    // The fields without a handler keep their comma.
    w->encodeRotateAngle()->setMask(QString());
    // With the mask emptied just before, no input filter can play a part in what happens to the
    // comma.
    w->encodeRotateAngle()->setText("1,5");
    QCOMPARE(w->encodeRotateAngle()->text(), QString("1,5"));
}

// A mask limits what the user types or pastes, while setText goes past it. The test shows both
// sides on one field, first with text from code and then with the clipboard.
void TestOutputPages::masksFilterInputOnly() {
    SettingsWindow* w = freshWindow();
    // Row 2 is Crop, which makes the crop fields available for focus and pasting.
    w->encodeResolution()->setListIndex(2);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    HUDTextField* x = w->encodeCropPosX(); // "####"
    // Code (the crop editor, a preset) sets what it likes; the mask never cuts it.
    x->setText("123456");
    QCOMPARE(x->text(), QString("123456"));
    // Setting a narrower mask must not check the present text again: six characters stay under a
    // mask of three.
    x->setMask("###");
    QCOMPARE(x->text(), QString("123456"));
    // Pasted text the mask refuses is dropped whole; the field keeps its text.
    x->setText("12");
    x->setFocus();
    // Moves the cursor to the end without selecting, so pasted text is added after "12" and does
    // not replace it.
    x->end(false);
    QGuiApplication::clipboard()->setText("3,x");
    QTest::keySequence(x, QKeySequence::Paste);
    // The accepted "3" must not be picked out of "3,x", which would give "123" already at this
    // point.
    QCOMPARE(x->text(), QString("12"));
    QGuiApplication::clipboard()->setText("3");
    QTest::keySequence(x, QKeySequence::Paste);
    // "12" plus "3" fills the three places of the mask exactly, so this paste is taken.
    QCOMPARE(x->text(), QString("123"));
}

// Tab has to follow the fields in the order width, height, new DPI. Hidden or disabled fields are
// skipped by Tab, so the choices below first make all three reachable.
void TestOutputPages::tabMovesThroughTheFields() {
    SettingsWindow* w = freshWindow();
    w->encodeScaleProportioneel()->setValue(false); // both sides typed
    w->encodeResolution()->setListIndex(1);
    w->encodedpi()->setListIndex(1); // the new-DPI field, made after both, is shown too
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // focusWidget reports the focus of the active window, so the window must be active before the
    // first setFocus.
    QApplication::setActiveWindow(w);
    w->encodeWidth()->setFocus();
    QTest::keyClick(w->encodeWidth(), Qt::Key_Tab);
    // QCOMPARE needs the same type on both sides, hence the cast of the field to QWidget.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->encodeHeight()));
    QTest::keyClick(w->encodeHeight(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->encodeNewDPI()));
}

// The leading whole number counts, and anything that yields less than 1 falls back to 72.
// "0300dpi" gives 300, while "0.5" loses its fraction, becomes 0 and so gives 72.
void TestOutputPages::newDpiNeverZero_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dpi");
    QTest::newRow("designer value") << "72" << 72;
    QTest::newRow("300") << "300" << 300;
    QTest::newRow("leading number") << "0300dpi" << 300;
    QTest::newRow("empty") << "" << 72;
    QTest::newRow("zero") << "0" << 72;
    QTest::newRow("not a number") << "abc" << 72;
    QTest::newRow("fraction below one") << "0.5" << 72;
}

void TestOutputPages::newDpiNeverZero() {
    QFETCH(QString, text);
    QFETCH(int, dpi);
    SettingsWindow* w = freshWindow();
    // Text set by code is not filtered by the field's mask, so even "0300dpi", longer than the
    // four places of "####", gets to newDPI.
    w->encodeNewDPI()->setText(text);
    QCOMPARE(settings::newDPI(*w), dpi);
}

// GlobalProperties holds a copy of the picker's date and time. The test compares the two after
// opening, after a key, after a click on the stepper and after a change by code.
void TestOutputPages::dateMirrorFollowsThePicker() {
    // Taken before the window exists and one second early, as the lower bound for the time the
    // picker starts with.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    SettingsWindow* w = freshWindow();
    QDateTimeEdit* picker = w->n3;
    QVERIFY(picker);
    QVERIFY(w->CocoaControlMBS1()->isAncestorOf(picker));
    QCOMPARE(picker->size(), QSize(170, 23));
    // The bound is cut to whole seconds, because the picker may drop its milliseconds. If the
    // window opens at 10:00:05.400, the bound is 10:00:04.000, and a picker at 10:00:05.000
    // passes.
    QVERIFY(picker->dateTime() >= before.addMSecs(-before.time().msec()));
    QCOMPARE(GlobalProperties::dateValue(), picker->dateTime());
    QCOMPARE(picker->displayFormat(), QString("yyyy-MM-dd HH:mm:ss")); // date and time, to the second
    // The user steps the year: the mirror follows.
    w->PagePanel3()->setValue(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    picker->setFocus();
    // The Up key steps the section that is current, so the year must be chosen first.
    picker->setCurrentSection(QDateTimeEdit::YearSection);
    const int year = picker->date().year();
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(picker->date().year(), year + 1);
    QCOMPARE(GlobalProperties::dateValue(), picker->dateTime());
    // Its stepper: the lower half steps down.
    auto* stepper = picker->findChild<QWidget*>("stepper");
    QVERIFY(stepper);
    // Three pixels above the bottom edge lies in the lower half, so the click undoes the step made
    // with the Up key and the year is back at its first value.
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(6, stepper->height() - 3));
    QCOMPARE(picker->date().year(), year);
    QCOMPARE(GlobalProperties::dateValue(), picker->dateTime());
    // A date set by code must reach the mirror too, not just one the user steps to.
    picker->setDateTime(QDateTime(QDate(2011, 4, 9), QTime(8, 30, 15)));
    QCOMPARE(GlobalProperties::dateValue(), QDateTime(QDate(2011, 4, 9), QTime(8, 30, 15)));
}

// An empty message stands for a click that must show no message at all.
void TestOutputPages::buttonsNeedASelection_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("message");
    QTest::newRow("Preview, nothing selected")
        << "HUDButton4" << false << "No image file selected to preview";
    QTest::newRow("Preview") << "HUDButton4" << true << "";
    QTest::newRow("Edit Cropping, nothing selected")
        << "HUDButton1" << false << "No image file selected to crop";
    QTest::newRow("Edit Cropping") << "HUDButton1" << true << "";
}

// Without a selection a button only shows its message; with one it calls its hook and stays
// silent.
void TestOutputPages::buttonsNeedASelection() {
    QFETCH(QString, button);
    QFETCH(bool, selection);
    QFETCH(QString, message);
    SettingsWindow* w = freshWindow();
    // Has to exist before the click, since it gathers the message texts that the click brings up.
    settingstest::Messages messages;
    int previews = 0, crops = 0;
    settings::hooks().hasSelection = [&] { return selection; };
    settings::hooks().openPreview = [&] { ++previews; };
    settings::hooks().openCropEditor = [&] { ++crops; };
    // A button can be clicked only while it is shown, and the two sit in different places: Preview
    // on page 1 of PagePanel1, Edit Cropping behind the Crop row.
    if (button == "HUDButton4")
        w->PagePanel1()->setValue(1);
    else
        w->encodeResolution()->setListIndex(2); // shows Edit Cropping
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->control<HUDButton>(button), Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
    // Both counters are checked in each row, so a button wired to the other one's hook fails as
    // well. The condition reads as (this button and a selection) ? 1 : 0.
    QCOMPARE(previews, button == "HUDButton4" && selection ? 1 : 0);
    QCOMPARE(crops, button == "HUDButton1" && selection ? 1 : 0);
}

void TestOutputPages::previewSwitch_data() {
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<int>("clicks");
    QTest::newRow("preview hidden, one click") << false << 1;
    QTest::newRow("preview shown, one click") << true << 1;
    QTest::newRow("preview shown, two clicks") << true << 2;
}

// A click flips the state of the switch, and an open preview is refreshed once per click. With the
// preview hidden the state still flips, but nothing is refreshed and no preview is opened.
void TestOutputPages::previewSwitch() {
    QFETCH(bool, previewShown);
    QFETCH(int, clicks);
    SettingsWindow* w = freshWindow();
    int updates = 0, opened = 0;
    settings::hooks().previewVisible = [&] { return previewShown; };
    settings::hooks().updatePreview = [&] { ++updates; };
    settings::hooks().openPreview = [&] { ++opened; };
    w->PagePanel1()->setValue(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Painting reads the switch's own model: nothing is opened, nothing refreshed.
    const QImage off = w->Canvas1()->grab().toImage();
    QCOMPARE(opened + updates, 0);
    Canvas* sw = w->Canvas1();
    for (int i = 0; i < clicks; ++i) {
        QTest::mousePress(sw, Qt::LeftButton, {}, QPoint(40, 8));
        // The release at 500, 300 must not cancel the click: the state checked below counts each
        // press, wherever the button is let go.
        QTest::mouseRelease(sw, Qt::LeftButton, {}, QPoint(500, 300)); // released far outside
    }
    // cleanup leaves the state off, so an odd number of clicks ends on and an even number ends off
    // again.
    QCOMPARE(settings::PreviewToggle::instance().togglePreview(), clicks % 2 == 1);
    QCOMPARE(updates, previewShown ? clicks : 0);
    QCOMPARE(opened, 0);
    // The picture follows the state: the knob sits by "ON" while the adjustments are shown.
    const QImage now = w->Canvas1()->grab().toImage();
    // Two clicks must bring back the very same pixels, and one click must change the picture.
    QCOMPARE(now == off, clicks % 2 == 0);
    // Looks at one pixel in row 8 and takes a bright one for the knob. The positions are pixels of
    // the grabbed image, so 54 and 32 fit a device pixel ratio of 1.
    auto knobAt = [](const QImage& image, int x) { return qGray(image.pixel(x, 8)) > 180; };
    // The state is reversed against the picture: togglePreview true means that the adjustments are
    // not shown, and the knob then sits at 32 instead of 54.
    const bool adjustmentsShown = !settings::PreviewToggle::instance().togglePreview();
    QCOMPARE(knobAt(now, 54), adjustmentsShown);
    QCOMPARE(knobAt(now, 32), !adjustmentsShown);
}

// Unticking "Copy all Tag data" must leave the boxes for single kinds of tags, and the date,
// usable.
void TestOutputPages::tagsBoxesDimNothing() {
    SettingsWindow* w = freshWindow();
    w->PagePanel3()->setValue(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The box is ticked when the window opens, so a single click unticks it.
    QTest::mouseClick(w->encodeEXIF(), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(!w->encodeEXIF()->Value());
    for (const char* n : {"encoderemoveEXIF", "encoderemoveGPS", "encoderemoveCIFF", "encoderemoveDNG",
                          "encoderemoveGIF", "encoderemoveIPTC", "encoderemoveJIFF", "encoderemoveTIFF",
                          "encodereChangeDate", "CocoaControlMBS1"})
        QVERIFY2(w->findControl(n)->isEnabled(), n);
    QVERIFY(w->n3->isEnabled()); // usable whether or not a new date is to be written
}

// Checks the table that links engine fields to window controls in three steps: the names are
// complete and unique, the starting values arrive in the snapshot, and later changes arrive too.
void TestOutputPages::engineFieldsComeFromExistingControls() {
    SettingsWindow* w = freshWindow();
    // The table covers the snapshot: every field from this window or from elsewhere, once.
    QStringList covered = settings::outsideFields();
    for (const settings::EngineSource& s : settings::engineSources())
        covered << s.field;
    // The number of table rows is fixed here, so adding or removing a source means changing this
    // count as well.
    QCOMPARE(int(settings::engineSources().size()), 75);
    // A set drops duplicates, so equal sizes prove that no field is named twice, neither within
    // one list nor across the two.
    QCOMPARE(QSet<QString>(covered.begin(), covered.end()).size(), int(covered.size()));
    QStringList fields = engine::settingsFieldNames();
    // The lists come in different orders. Once sorted, equality means that no field of the
    // snapshot is left out and no unknown one is named.
    covered.sort();
    fields.sort();
    QCOMPARE(covered, fields);
    // Every output-side field maps to an existing control of the right kind, and the window's
    // starting values are the snapshot's defaults.
    const QStringList outputSide = {"copyEXIF",
                                    "compressionValue",
                                    "encodeRotate",
                                    "encodeHorizontalMirror",
                                    "encodeScaleProportioneel",
                                    "encodeHeight",
                                    "encodeWidth",
                                    "encodeOnlyScaleDownwards",
                                    "encodeHeightFixed",
                                    "encodeFormat",
                                    "encodeRotateAngle",
                                    "encodeVerticalMirror",
                                    "encodeencoderemoveEXIF",
                                    "encoderencoderemoveGPS",
                                    "encoderencoderemoveGIF",
                                    "encoderencoderemoveIPTC",
                                    "encoderencoderemoveDNG",
                                    "encoderencoderemoveTIFF",
                                    "encoderencodeWidth",
                                    "encoderencodeHeight",
                                    "encodePDFSeperated",
                                    "encodeResolution",
                                    "encodereChangeDate",
                                    "encodedpi",
                                    "encodeUnit",
                                    "encodeNewDPI",
                                    "encodeCropPosX",
                                    "encodeCropPosY",
                                    "encodeCropWidth",
                                    "encodeCropHeight"};
    engine::EngineSettings fromWindow;
    const engine::EngineSettings defaults = engine::EngineSettings::windowDefaults();
    engine::EngineSettings expected; // the output-side fields of the defaults, nothing else
    int found = 0;
    for (const settings::EngineSource& s : settings::engineSources()) {
        // This check runs before the filter below, so it holds for every source in the table, not
        // just for the output-side ones.
        QVERIFY2(SettingsWindow::roster().contains(s.control), s.control);
        if (!outputSide.contains(s.field)) continue;
        ++found;
        QWidget* c = w->findControl(s.control);
        QVERIFY2(c, s.control);
        // Finding the control is not enough: it must also lie inside PagePanel3.
        QVERIFY2(w->PagePanel3()->isAncestorOf(c), s.control);
        QString error;
        // The control's value travels as text, and setSettingsField turns it into the type of the
        // named field or reports why it can't.
        QVERIFY2(engine::setSettingsField(fromWindow, s.field, settings::settingText(*w, s), &error),
                 qPrintable(error));
    }
    // Field names are unique, as checked above, so equal counts mean that each name in outputSide
    // was met once. A misspelled name in that list would be caught here.
    QCOMPARE(found, outputSide.size());
    // The quality slider stands at 80 of 100, which the snapshot holds as the fraction 0.8.
    QCOMPARE(fromWindow.compressionValue, 0.8);
    QCOMPARE(fromWindow.copyEXIF, defaults.copyEXIF);
    QCOMPARE(fromWindow.encodeScaleProportioneel, defaults.encodeScaleProportioneel);
    QCOMPARE(fromWindow.encodeNewDPI, defaults.encodeNewDPI);
    QCOMPARE(fromWindow.encodeRotateAngle, defaults.encodeRotateAngle);
    QCOMPARE(fromWindow.encodeCropWidth, defaults.encodeCropWidth);
    QCOMPARE(fromWindow.encodeCropPosX, defaults.encodeCropPosX);
    QCOMPARE(fromWindow.encodeHeightFixed, false);
    // A changed control reaches its field: the width goes into both of its fields.
    w->encodeWidth()->setText("1920");
    w->encoderemoveGPS()->setValue(true);
    // The snapshot does not follow the window by itself, so all output-side fields are read again.
    // No error text is asked for here; the values compared below tell whether it worked.
    for (const settings::EngineSource& s : settings::engineSources())
        if (outputSide.contains(s.field))
            engine::setSettingsField(fromWindow, s.field, settings::settingText(*w, s), nullptr);
    QCOMPARE(fromWindow.encodeWidth, QString("1920"));
    QCOMPARE(fromWindow.encoderencodeWidth, QString("1920"));
    // The field's name differs from that of its control, encoderemoveGPS, so only the table
    // connects the two.
    QVERIFY(fromWindow.encoderencoderemoveGPS);
    Q_UNUSED(expected);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(TestOutputPages)
#include "test_outputpages.moc"
