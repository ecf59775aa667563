// A value brought into a text field of the settings window is the one the batch converts with,
// however it came in and however the user then goes on to Convert on the main window: typed and
// Return, typed and a click into the main window, pasted from the clipboard, pasted with the
// middle click, dropped. Pastes a field's mask refuses leave the field, and the batch, as they
// were. Covered for a masked pixel width, a histogram level (taken only when the field commits)
// and the free text of the watermark.
#include "AppTestUtil.h"
#include "DropEvents.h"
#include "TestWaits.h"

#include "app/BatchEnd.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "batch/BatchHooks.h"
#include "batch/StartSheet.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/HistogramPage.h"
#include "settings/PagePanel.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include <vips/vips8>

#include <cmath>

namespace {

using apptest::clickTab;

// Picks a field twice in the test: once for the way through the settings window to reach it, once
// for what is checked after the batch.
enum class Field { Width, Level, Text };
// TypedOtherWindow only types in bringIn(); the change of window follows in the test itself, after
// the field's text has been compared. The last three bring the text in as one piece, with neither
// Return nor a change of window after it.
enum class Entry { TypedReturn, TypedOtherWindow, Clipboard, MiddleClick, Drop };

constexpr int kGrey = 100; // the source picture's every pixel

// Empties the field as the user does: everything selected, then Backspace.
void clear(HUDTextField* f) {
    // The field must really hold the focus, since one way of entry is about losing it again. Keys
    // are sent instead of calling setText(), so the emptying takes the same path as a user's
    // editing.
    f->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(f->hasFocus(), testwaits::kWorkMs);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Backspace);
}

// Brings text into a field that clear() has emptied and that may since have had something typed
// into it. Nothing is checked here; the caller compares the field's text afterwards.
void bringIn(HUDTextField* f, Entry entry, const QString& text) {
    // Three pixels from the right edge at half height, past a short text, so a click or drop lands
    // behind what is already there.
    const QPoint end(f->width() - 3, f->height() / 2);
    switch (entry) {
    case Entry::TypedReturn:
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
        return;
    case Entry::TypedOtherWindow:
        QTest::keyClicks(f, text);
        return;
    case Entry::Clipboard:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        return;
    case Entry::MiddleClick:
        // The middle click takes its text from this function instead of the desktop's selection.
        // It is removed again straight after the click, which is handled before mouseClick()
        // returns.
        HUDTextField::setSelectionSource([text] { return text; });
        QTest::mouseClick(f, Qt::MiddleButton, {}, end);
        HUDTextField::setSelectionSource({});
        return;
    case Entry::Drop: {
        // The data may live on the stack because sendEvent() delivers each event before it
        // returns. Enter, move and drop follow in the order a real drag has, so the field can
        // accept the drag before the drop arrives.
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(f, &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(f, &move);
        QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(f, &drop);
        return;
    }
    }
}

// Gives the width for "width" and, for any other name, the mean over all pixels and bands, rounded
// to a whole number. The mean needs the picture decoded. Opening throws if the file cannot be
// read, so the test makes sure that it exists first.
int header(const QString& path, const char* field) {
    const vips::VImage image = vips::VImage::new_from_file(path.toUtf8().constData());
    if (QByteArray(field) == "width") return image.width();
    return int(std::lround(image.avg()));
}

} // namespace

// Needed to carry the enums through the test data table, which keeps its values by meta type. The
// macro has to stand at global scope, outside the unnamed namespace, and before the columns are
// declared.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Entry)

class TestTypedValues : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    // The source picture is written once and used by every row. It lies in tmp_, which removes it
    // when the test object goes.
    QString photo_;

private Q_SLOTS:
    void initTestCase() {
        // libvips has to be started before the first picture is made.
        imaging::ensureVips();
        // Adding a constant makes libvips calculate in floating point, so the result is cast back
        // to 8 bits before it is saved. The width of 97 differs from both 40 and 3, the widths
        // asked for, so an unscaled result cannot pass.
        photo_ = tmp_.filePath("IMG_0412.png");
        (vips::VImage::black(97, 61, vips::VImage::option()->set("bands", 3)) + kGrey)
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(photo_.toUtf8().constData());
        // BatchEnd is told that the application is active, whatever the desktop says during the
        // test. cleanupTestCase() puts the hooks back.
        BatchEnd::hooks().applicationActive = [] { return true; };
    }
    void cleanupTestCase() { BatchEnd::resetHooks(); }

    // Eighteen rows: five ways of entry for each of three fields, and three refused pastes. A
    // refused row types 3 first and expects 3 afterwards, not 312, so a bad paste is dropped whole
    // and not cut down to its digits.
    void batchTakesWhatTheFieldShows_data() {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typedFirst"); // typed before the entry, "" for none
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // the field when Convert is clicked
        const std::pair<Entry, const char*> entries[] = {{Entry::TypedReturn, "typed, Return"},
                                                         {Entry::TypedOtherWindow, "typed, main window"},
                                                         {Entry::Clipboard, "clipboard paste"},
                                                         {Entry::MiddleClick, "middle-click paste"},
                                                         {Entry::Drop, "drop"}};
        for (const auto& [entry, name] : entries) {
            QTest::addRow("width, %s", name) << Field::Width << "" << entry << "40"
                                             << "40";
            QTest::addRow("level, %s", name) << Field::Level << "" << entry << "200"
                                             << "200";
            QTest::addRow("watermark text, %s", name) << Field::Text << "" << entry << "Lisbon 2014"
                                                      << "Lisbon 2014";
        }
        // What the width's mask refuses never reaches the field, whichever way it comes.
        for (const auto& [entry, name] : entries)
            if (entry == Entry::Clipboard || entry == Entry::MiddleClick || entry == Entry::Drop)
                QTest::addRow("width, %s of abc.12 refused", name) << Field::Width << "3" << entry << "abc.12"
                                                                   << "3";
    }

    // Runs one row from end to end: loads the picture, opens the settings, brings the value in,
    // converts, then compares the field, the engine's setting and, for width and level, the
    // written file.
    void batchTakesWhatTheFieldShows() {
        QFETCH(Field, field);
        QFETCH(QString, typedFirst);
        QFETCH(Entry, entry);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // A folder for each row, so that a result of an earlier row under the same file name
        // cannot be taken for this one's. It is removed when the test returns.
        QTemporaryDir out;
        // Answers the folder question without a dialog. The path is captured by value and the hook
        // is set anew in each row.
        batch::batchHooks().chooseFolder = [folder = out.path()](QWidget*, const QString&, const QString&,
                                                                 const QString&) { return folder; };
        MainWindow* w = apptest::freshWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        std::unique_ptr<QMimeData> photo(droptest::filesMime({photo_}));
        QVERIFY(
            droptest::sendDrop(w, photo.get(), w->CodecPanel()->mapTo(w, w->CodecPanel()->rect().center())));
        // The panel changes to index 1 once the drop has been taken; the browser's row is waited
        // for separately before it is clicked.
        QTRY_COMPARE_WITH_TIMEOUT(w->CodecPanel()->currentIndex(), 1, testwaits::kWorkMs);
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
        QTRY_COMPARE_WITH_TIMEOUT(browser->model()->rowCount(), 1, testwaits::kWorkMs);
        const QModelIndex first = browser->model()->index(0, 0);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->visualRect(first).center());
        QTRY_COMPARE_WITH_TIMEOUT(w->selectionIndexes().size(), 1, testwaits::kWorkMs);

        NSToolbarMain* toolbar = w->MainToolbar();
        QTest::mouseClick(toolbar->BtSettings, Qt::LeftButton, {}, toolbar->BtSettings->rect().center());
        SettingsWindow* s = SettingsWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), testwaits::kWorkMs);
        // Only a widget in the active window can get the keyboard focus, which clear() waits for.
        QApplication::setActiveWindow(s);
        QVERIFY(QTest::qWaitForWindowActive(s));
        s->encodeFormat()->setListIndex(2); // PNG: the pixels come back as converted

        HUDTextField* f = nullptr;
        // Each case brings its field into view by clicking, and waits for a page to show before it
        // goes on. Tab numbers and page values differ: on HUDToolbar1, tab 6 leads to page 4 and
        // tab 3 to page 2.
        switch (field) {
        case Field::Width:
            s->encodeResolution()->setListIndex(1); // Scale, in pixels
            f = s->encodeWidth();
            break;
        case Field::Level:
            clickTab(s->HUDToolbar21(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 1, testwaits::kWorkMs);
            clickTab(s->HUDToolbar1(), 6);
            QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel2()->Value(), 4, testwaits::kWorkMs);
            QTest::mouseClick(s->HUDButton16(), Qt::LeftButton, {}, QPoint(20, 10));
            QTRY_VERIFY_WITH_TIMEOUT(s->tbInputTo()->isVisible(), testwaits::kWorkMs);
            f = s->tbInputTo();
            break;
        case Field::Text:
            clickTab(s->HUDToolbar21(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 1, testwaits::kWorkMs);
            clickTab(s->HUDToolbar1(), 3);
            QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel2()->Value(), 2, testwaits::kWorkMs);
            QTest::mouseClick(s->encodeTextWatermark(), Qt::LeftButton, {}, QPoint(8, 10));
            // Makes sure that the click near the left edge has really ticked the box.
            QVERIFY(s->encodeTextWatermark()->Value());
            f = s->WatermarkTXT();
            break;
        }
        QVERIFY(f->isVisible() && f->isEnabled());
        clear(f);
        // An empty typedFirst sends no keys, so the field stays empty for the entry.
        QTest::keyClicks(f, typedFirst);
        bringIn(f, entry, text);
        // Compared before Convert is clicked, so a value the field itself did not take is told
        // apart from one lost on the way to the batch.
        QCOMPARE(f->text(), shown);
        if (entry == Entry::TypedOtherWindow) {
            QApplication::setActiveWindow(w); // the user clicks into the main window
            // Convert must not be clicked before the field has lost the focus, or this row would
            // be the same as one where the field keeps it.
            QTRY_VERIFY_WITH_TIMEOUT(!f->hasFocus(), testwaits::kWorkMs);
        }

        // Convert on the main window, then in the sheet.
        QTest::mouseClick(toolbar->BtConvert, Qt::LeftButton, {}, toolbar->BtConvert->rect().center());
        StartSheet* sheet = StartSheet::instance();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), testwaits::kWorkMs);
        QTest::mouseClick(sheet->PushButton3, Qt::LeftButton);
        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
        // A false isConverting alone does not tell a finished batch from one that has not begun,
        // so the sheet has to close first.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!GlobalProperties::isConverting, testwaits::kWorkMs);

        QCOMPARE(f->text(), shown); // nothing the window did on the way changed it
        // The shared pointer keeps the engine alive while its settings are compared.
        const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
        QVERIFY(engine);
        const QString output =
            QDir(QDir(out.path()).filePath(sheet->DestinationFolderName->text())).filePath("IMG_0412.png");
        QVERIFY2(QFile::exists(output), qPrintable(output));
        // The engine keeps these settings as text, so they are compared with the field's text as
        // it stands. For width and level the output file is measured as well.
        switch (field) {
        case Field::Width:
            QCOMPARE(engine->encodeWidth, shown);
            QCOMPARE(header(output, "width"), shown.toInt());
            break;
        case Field::Level:
            // Input levels 0..200: the grey is stretched by 255 / 200.
            QCOMPARE(engine->tbInputTo, shown);
            // For 200 this is 100 * 255 / 200 = 127.5, which lround() takes to 128. One step
            // either way is allowed for rounding in the conversion, so 127 to 129 pass.
            QVERIFY2(std::abs(header(output, "mean") - std::lround(kGrey * 255.0 / shown.toInt())) <= 1,
                     qPrintable(QString::number(header(output, "mean"))));
            break;
        case Field::Text:
            QCOMPARE(engine->WatermarkTXT, shown);
            break;
        }
    }
};

VANTRELL_APP_TEST_MAIN(TestTypedValues)
#include "test_typedvalues.moc"
