// The Watermark page: the state it opens in, which controls the two kind boxes and the date box
// enable and dim, the file and colour choosers, the refreshes of the preview and the watermark
// editor, Set Pos, and the font list.
#include "SettingsTestUtil.h"
#include "TestWaits.h"

#include "platform/Folders.h"
#include "settings/PageDialogs.h"
#include "settings/PagePanel.h"
#include "settings/Rectangle.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/ViewAlpha.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTest>
#include <QTimer>

using settingstest::freshWindow;

namespace {

// The controls whose state the boxes decide, in the order of the state strings below.
const char* const kControls[] = {"ButtonWM",
                                 "VideoWaterMarkFile",
                                 "encodeaddWatermarkDate",
                                 "WatermarkTXT",
                                 "Label25",
                                 "WatermarkTextFont",
                                 "WatermarkTextFontSize",
                                 "WatermarkTextFontColor",
                                 "Label42",
                                 "encoderWatermarktransparency",
                                 "Label23",
                                 "VideoWatermarkPos",
                                 "ButtonSetWaterMarkPos",
                                 "WatermarkPosLeft",
                                 "WatermarkPosTop",
                                 "VideoWatermarkRotate",
                                 "Label79"};

// One letter per control: E enabled, D disabled; upper case at full opacity, lower case at 70 %.
QString states(const SettingsWindow* w) {
    // The result holds one letter per entry of kControls, 17 in all, and a letter's position names
    // its control. Adding or moving an entry there shifts the expected strings in startState and
    // kindBoxes_data with it.
    QString out;
    for (const char* name : kControls) {
        // The control is used without a null check, so each name in kControls must be one that
        // findControl knows.
        QWidget* c = w->findControl(name);
        const double alpha = widgets::viewAlpha(c);
        QChar s = c->isEnabled() ? 'E' : 'D';
        // An enabled control at 0.7 gives 'e', a disabled one at full opacity stays 'D'. Any other
        // opacity becomes '?', which no expected string contains, so the comparison fails and
        // shows where.
        if (qAbs(alpha - 0.7) < 1e-9)
            s = s.toLower();
        else if (alpha != 1.0)
            s = '?';
        out += s;
    }
    return out;
}

// The page shown, as the user reaches it.
SettingsWindow* shownPage() {
    SettingsWindow* w = freshWindow();
    // The two panel values pick the page before the window is shown. Tests that send real mouse
    // clicks need it; those that only read or set values use freshWindow directly.
    w->PagePanel1()->setValue(1);
    w->PagePanel2()->setValue(2);
    w->show();
    // A window that is not exposed in time only logs a warning; the test goes on and fails, if at
    // all, at its own checks.
    if (!QTest::qWaitForWindowExposed(w)) qWarning("window not exposed");
    return w;
}

// The point counts from the widget's top left corner, where QTest would otherwise take the centre.
// One offset serves check boxes, buttons and the swatch, so each must be larger than 8 by 10
// pixels.
void click(QWidget* c) {
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, 10));
}

// Replaces the preview and editor hooks with ones that append to log, so a test can compare which
// refreshes ran and in what order. The hooks capture this, so the object must stay where it was
// made, not be copied or moved, while they are in use.
struct Refreshes {
    QStringList log;
    // Read each time the page asks, not when the hook is installed, so a test can change it after
    // construction, as setPos does.
    bool editorShown = true;
    int editorOpened = 0;
    Refreshes() {
        settings::hooks().previewVisible = [] { return true; };
        settings::hooks().updatePreview = [this] { log << "preview"; };
        settings::hooks().watermarkEditorVisible = [this] { return editorShown; };
        settings::hooks().replaceWatermark = [this] { log << "editor"; };
        // Opening also marks the editor as shown, so a refresh later in the same click finds it
        // visible and can log "editor" after "open editor".
        settings::hooks().openWatermarkEditor = [this] {
            ++editorOpened;
            editorShown = true;
            log << "open editor";
        };
    }
};

} // namespace

// Each test makes its own window through freshWindow or shownPage and replaces the hooks it needs;
// cleanup undoes both. The slots ending in _data supply the rows for the slot of the same name,
// which Qt Test runs once per row.
class TestWatermarkPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void startState();
    void kindBoxes_data();
    void kindBoxes();
    void fileChooser();
    void colourSwatch();
    void refreshes_data();
    void refreshes();
    void setPos_data();
    void setPos();
    void fontListWithoutEvents();
};

// Qt Test calls this after every test function and after every data row, also when a check failed
// and returned early, so no window or replaced hook reaches the next one. The window goes first,
// while the hooks are still set.
void TestWatermarkPage::cleanup() {
    SettingsWindow::destroyInstance();
    settings::resetHooks();
    settings::resetDialogHooks();
}

// Reads the window as built, without showing it or clicking anything. Other tests lean on these
// values: kindBoxes_data expects the same state string once a box is switched off again, and
// setPos expects placement index 1 when nothing happened.
void TestWatermarkPage::startState() {
    SettingsWindow* w = freshWindow();
    // Both kinds off: the image group and Set Pos with the position fields disabled and dimmed, the
    // popups and the date box disabled, the slider, swatch and labels dimmed only.
    QCOMPARE(states(w), QString("ddDdeDDeeeeDdddDe"));
    QCOMPARE(w->WatermarkTXT()->text(), QString("Vantrell Watermark"));
    QVERIFY(w->VideoWaterMarkFile()->text().isEmpty());
    QVERIFY(w->VideoWaterMarkFile()->isReadOnly());
    QVERIFY(!w->WatermarkTXT()->isReadOnly());
    QCOMPARE(w->WatermarkPosLeft()->text(), QString("0"));
    QCOMPARE(w->WatermarkPosTop()->text(), QString("0"));
    QCOMPARE(w->WatermarkTextFont()->ListIndex(), 0);
    QCOMPARE(w->WatermarkTextFont()->Text(), QString("System"));
    // Indexes count from 0, so "96" is the thirteenth size in the list.
    QCOMPARE(w->WatermarkTextFontSize()->ListIndex(), 12);
    QCOMPARE(w->WatermarkTextFontSize()->Text(), QString("96"));
    // Index 0 is not the default here: it is the "Custom" entry that Set Pos switches to.
    QCOMPARE(w->VideoWatermarkPos()->ListIndex(), 1);
    QCOMPARE(w->VideoWatermarkPos()->Text(), QString("Top Left"));
    QCOMPARE(w->VideoWatermarkRotate()->Text(), QString("Same as original"));
    QCOMPARE(w->encoderWatermarktransparency()->value(), 50);
    Rectangle* swatch = w->WatermarkTextFontColor();
    QCOMPARE(swatch->FillColor(), QColor(255, 255, 255));
    // The colour must also be readable by name through Qt's property system; a missing property
    // would give an invalid colour and fail here.
    QCOMPARE(swatch->property("FillColor").value<QColor>(), QColor(255, 255, 255));
    QCOMPARE(swatch->BorderWidth(), 1);
    QCOMPARE(swatch->TopLeftColor(), QColor(150, 150, 150));
    QCOMPARE(swatch->BottomRightColor(), QColor(150, 150, 150));
    // The labels and lines no box touches.
    for (const char* name : {"Label27", "Label71", "Label72", "HUDLine11", "HUDLine12"})
        QCOMPARE(widgets::viewAlpha(w->findControl(name)), 1.0);
}

// Each row lists the boxes to click in order, so a name given twice is switched on and off again.
// In the expected strings, letters 1 and 2 are the image group, 3 to 9 the text group, and 10 to
// 17 the opacity, placement and rotation controls, which are on while either kind is on.
void TestWatermarkPage::kindBoxes_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("expected");
    // Traced by group: "EE" the file controls come on, "DdeDDee" the text group stays as it
    // started, "EEEEEEEE" the shared controls come on.
    QTest::newRow("image on") << QStringList{"encodeImageWatermark"} << "EEDdeDDeeEEEEEEEE";
    QTest::newRow("text on") << QStringList{"encodeTextWatermark"} << "ddEEEEEEEEEEEEEEE";
    QTest::newRow("text on and off again")
        << QStringList{"encodeTextWatermark", "encodeTextWatermark"} << "ddDdeDDeeeeDdddDe";
    // Ends in the same state as text alone: the shared controls stay on because one kind is still
    // ticked.
    QTest::newRow("both, then image off: only its own group dims")
        << QStringList{"encodeImageWatermark", "encodeTextWatermark", "encodeImageWatermark"}
        << "ddEEEEEEEEEEEEEEE";
    QTest::newRow("both, then text off: placement stays")
        << QStringList{"encodeImageWatermark", "encodeTextWatermark", "encodeTextWatermark"}
        << "EEDdeDDeeEEEEEEEE";
    // The date replaces the text: its field is disabled and keeps its text.
    QTest::newRow("date on") << QStringList{"encodeTextWatermark", "encodeaddWatermarkDate"}
                             << "ddEDDEEEEEEEEEEEE";
    QTest::newRow("date on and off") << QStringList{"encodeTextWatermark", "encodeaddWatermarkDate",
                                                    "encodeaddWatermarkDate"}
                                     << "ddEEEEEEEEEEEEEEE";
    // The date box keeps its tick while the text kind is off. Ticking the text again therefore
    // gives the "date on" state, with the text field and Label25 disabled, and not the plain "text
    // on" state.
    QTest::newRow("text off and on with the date on")
        << QStringList{"encodeTextWatermark", "encodeaddWatermarkDate", "encodeTextWatermark",
                       "encodeTextWatermark"}
        << "ddEDDEEEEEEEEEEEE";
}

void TestWatermarkPage::kindBoxes() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, expected);
    SettingsWindow* w = shownPage();
    for (const QString& box : clicks)
        click(w->findControl(box));
    QCOMPARE(states(w), expected);
    // Holds for every row: no sequence of clicks may alter the watermark text, even when its field
    // is disabled.
    QCOMPARE(w->WatermarkTXT()->text(), QString("Vantrell Watermark"));
}

void TestWatermarkPage::fileChooser() {
    SettingsWindow* w = shownPage();
    Refreshes refreshes;
    QStringList asked;
    // The stub below captures this by reference, so changing it between clicks changes what the
    // chooser returns; an empty string plays the cancel.
    QString answer = "/home/user/Pictures/logo.png";
    settings::dialogHooks().chooseFile = [&](const QString& title, const QString& start,
                                             const QString& filter) {
        asked << title << start << filter;
        return answer;
    };
    // The file button starts disabled, and a disabled widget ignores mouse clicks, so the image
    // kind has to be ticked first.
    click(w->encodeImageWatermark());
    // Ticking the image box itself logs "preview"; clearing the log leaves only what the file
    // button causes.
    refreshes.log.clear();
    click(w->ButtonWM());
    // Each call appends title, start folder and filter, so entries 0 to 2 belong to the first
    // click. value() gives an empty string if the chooser was never called, which fails the check
    // instead of stopping the program.
    QCOMPARE(asked.value(0), QString("Select a PNG file"));
    QCOMPARE(asked.value(1), platform::SpecialFolder::Documents().posixPath());
    QVERIFY(asked.value(2).contains("*.png"));
    QCOMPARE(w->VideoWaterMarkFile()->text(), answer);
    // Cancel keeps the file; neither refreshes anything.
    answer.clear();
    click(w->ButtonWM());
    QCOMPARE(w->VideoWaterMarkFile()->text(), QString("/home/user/Pictures/logo.png"));
    QVERIFY(refreshes.log.isEmpty());
}

// The swatch opens the picker while it is dimmed; its colour becomes the swatch's, a cancel keeps
// the old one, and both refresh the preview and the watermark-position editor, which shows the
// text in its colour.
void TestWatermarkPage::colourSwatch() {
    SettingsWindow* w = shownPage();
    Refreshes refreshes;
    QList<QColor> starts;
    QStringList prompts;
    QColor answer(200, 30, 40);
    // An invalid answer stands for a cancel: the stub then hands back the colour it was started
    // with, so the page receives a valid colour either way.
    settings::dialogHooks().chooseColor = [&](const QColor& start, const QString& prompt) {
        starts << start;
        prompts << prompt;
        return answer.isValid() ? answer : start;
    };
    Rectangle* swatch = w->WatermarkTextFontColor();
    // No kind is ticked, so the swatch is dimmed but still enabled, and the click below reaches
    // it.
    QCOMPARE(widgets::viewAlpha(swatch), 0.7);
    click(swatch);
    QCOMPARE(swatch->FillColor(), QColor(200, 30, 40));
    answer = QColor();
    click(swatch);
    QCOMPARE(swatch->FillColor(), QColor(200, 30, 40));
    // The second start value shows that the picker opens on the swatch's current colour, not on
    // the white it began with.
    QCOMPARE(starts, (QList<QColor>{QColor(255, 255, 255), QColor(200, 30, 40)}));
    QCOMPARE(prompts.value(0), QString("Choose a Font colour"));
    // Two entries per click, preview before editor, and the cancelled choice adds its pair as
    // well.
    QCOMPARE(refreshes.log, (QStringList{"preview", "editor", "preview", "editor"}));
}

void TestWatermarkPage::refreshes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("expected");
    // The order matters because the whole log is compared: the preview is refreshed first, then
    // the editor.
    const QStringList both = {"preview", "editor"};
    QTest::newRow("font") << "WatermarkTextFont" << both;
    QTest::newRow("size") << "WatermarkTextFontSize" << both;
    QTest::newRow("placement") << "VideoWatermarkPos" << both;
    QTest::newRow("rotation") << "VideoWatermarkRotate" << both;
    QTest::newRow("opacity") << "encoderWatermarktransparency" << both;
    QTest::newRow("date") << "encodeaddWatermarkDate" << both;
    // The kind boxes leave the editor alone although the hooks report it as visible, unlike the
    // date box above.
    QTest::newRow("image box") << "encodeImageWatermark" << QStringList{"preview"};
    QTest::newRow("text box") << "encodeTextWatermark" << QStringList{"preview"};
    // Setting the text of a field refreshes nothing, so the log must stay empty.
    QTest::newRow("text typed") << "WatermarkTXT" << QStringList{};
    QTest::newRow("position typed") << "WatermarkPosLeft" << QStringList{};
}

void TestWatermarkPage::refreshes() {
    QFETCH(QString, control);
    QFETCH(QStringList, expected);
    // The window is not shown because the controls are driven through their setters, which also
    // work on those that are disabled at the start, such as the font popup.
    SettingsWindow* w = freshWindow();
    // Made after the window, so nothing logged while the page is being built can count.
    Refreshes refreshes;
    QWidget* c = w->findControl(control);
    // The control's type decides how it is changed. A popup is set to the index it already has, so
    // its rows also require that choosing the same entry again refreshes; the slider moves from 50
    // to 80 and a box is flipped.
    if (auto* p = qobject_cast<HUDPopupMenu*>(c))
        p->setListIndex(p->ListIndex());
    else if (auto* s = qobject_cast<HUDSlider*>(c))
        s->setValue(80);
    else if (auto* b = qobject_cast<HUDCheckbox*>(c))
        b->setValue(!b->Value());
    else if (auto* f = qobject_cast<HUDTextField*>(c))
        f->setText("12.5");
    QCOMPARE(refreshes.log, expected);
}

void TestWatermarkPage::setPos_data() {
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected");
    // The order follows from one click: the editor opens, then the change of placement to "Custom"
    // refreshes the preview and the editor.
    const QStringList opened = {"open editor", "preview", "editor"};
    QTest::newRow("no selection") << false << QStringList{"encodeTextWatermark"} << "Vantrell Watermark"
                                  << ""
                                  << "No image file selected to place watermark." << QStringList{};
    // With neither a selection nor a kind, the selection message wins, so that guard comes before
    // the one for the kind.
    QTest::newRow("no selection, no kind") << false << QStringList{} << "Vantrell Watermark"
                                           << ""
                                           << "No image file selected to place watermark." << QStringList{};
    QTest::newRow("no kind") << true << QStringList{} << "Vantrell Watermark"
                             << ""
                             << "Please choose Image or Text Watermark." << QStringList{};
    QTest::newRow("text") << true << QStringList{"encodeTextWatermark"} << "Vantrell Watermark"
                          << ""
                          << "" << opened;
    // An empty text ends the action silently: no message, no editor, and the placement stays as it
    // was.
    QTest::newRow("text, empty text") << true << QStringList{"encodeTextWatermark"} << ""
                                      << ""
                                      << "" << QStringList{};
    // With both kinds ticked, a chosen file does not make up for the missing text.
    QTest::newRow("empty text stops although a file is chosen")
        << true << QStringList{"encodeTextWatermark", "encodeImageWatermark"} << ""
        << "/tmp/logo.png"
        << "" << QStringList{};
    // The text field is filled, but its kind is not ticked, so it does not count and the missing
    // file stops the action without a message.
    QTest::newRow("image without a file")
        << true << QStringList{"encodeImageWatermark"} << "Vantrell Watermark"
        << ""
        << "" << QStringList{};
    QTest::newRow("image") << true << QStringList{"encodeImageWatermark"} << "Vantrell Watermark"
                           << "/tmp/logo.png"
                           << "" << opened;
}

// The guards in order; then the editor opens and the placement becomes "Custom", whose Change
// refreshes the preview and places the watermark again in the editor now shown.
void TestWatermarkPage::setPos() {
    QFETCH(bool, selection);
    QFETCH(QStringList, clicks);
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    SettingsWindow* w = shownPage();
    settingstest::Messages messages;
    for (const QString& box : clicks)
        click(w->findControl(box));
    // The fields are filled by code, after the clicks, so a row can combine any text and file with
    // any boxes without going through the chooser.
    w->WatermarkTXT()->setText(text);
    w->VideoWaterMarkFile()->setText(file);
    // Installed after the clicks, so the refreshes caused by ticking the boxes stay out of the
    // log.
    Refreshes refreshes;
    // With the editor hidden at first, an "editor" entry can only come from a refresh after the
    // editor was opened.
    refreshes.editorShown = false;
    settings::hooks().hasSelection = [selection] { return selection; };
    w->ButtonSetWaterMarkPos()->setEnabled(true); // its handler is what is tested, whatever it shows
    click(w->ButtonSetWaterMarkPos());
    QCOMPARE(messages.shown, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(refreshes.log, expected);
    // The rows that expect no refresh must also leave the placement at 1, "Top Left"; the others
    // move it to 0, "Custom".
    QCOMPARE(w->VideoWatermarkPos()->ListIndex(), expected.isEmpty() ? 1 : 0);
}

// Filling the font list runs no event loop: an event waiting when the window is made is still
// waiting when it is done.
void TestWatermarkPage::fontListWithoutEvents() {
    bool delivered = false;
    // A zero timer fires as soon as an event loop runs, so it would be delivered during
    // freshWindow if filling the list processed events.
    QTimer::singleShot(0, this, [&] { delivered = true; });
    SettingsWindow* w = freshWindow();
    QVERIFY(!delivered);
    HUDPopupMenu* fonts = w->WatermarkTextFont();
    const QStringList families = QFontDatabase::families();
    // Without any families the comparisons below would pass for a list holding nothing but
    // "System".
    QVERIFY(!families.isEmpty());
    // The popup takes its entries as one string separated by carriage returns: "System" first,
    // then the families in the order of QFontDatabase. With 40 families the list has 41 entries.
    QCOMPARE(fonts->InitialValue().split('\r'), QStringList{"System"} + families);
    QCOMPARE(fonts->ListCount(), int(families.size()) + 1);
    QCOMPARE(fonts->ListIndex(), 0);
    QCOMPARE(fonts->Text(), QString("System"));
    // Now the event loop runs and the timer must arrive. This proves it really was waiting, so the
    // earlier check did not pass merely because the timer could never fire.
    QTRY_VERIFY_WITH_TIMEOUT(delivered, testwaits::kWorkMs);
}

// Creates the application object the widgets need and runs the slots. The moc output is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestWatermarkPage)
#include "test_watermarkpage.moc"
