// The file-list helpers: the size format and the count label, and what they do to the main
// window's list, pages and label.
#include "BatchTestUtil.h"
#include "app/MainWindow.h"
#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "imaging/Image.h"
#include "platform/Reveal.h"
#include "TestWaits.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

namespace {
// Saves a small PNG under dir and returns its full path. A second call with the same name writes
// the file again, so the tests can share names and the folder.
QString makePicture(const QString& dir, const QString& name) {
    // libvips has to be initialised before its first operation, and this helper may be the first
    // thing in the run to use it.
    imaging::ensureVips();
    const QString p = QDir(dir).filePath(name);
    // Band 0 of xyz is the x coordinate, 0 to 30 here, so the cast to 8 bits clips nothing. The
    // two constants make it a three-band picture of 31 by 17.
    vips::VImage::xyz(31, 17)[0]
        .cast(VIPS_FORMAT_UCHAR)
        .bandjoin_const({90, 160})
        .pngsave(p.toUtf8().constData());
    return p;
}
} // namespace

// The tests share one main window and one folder. What they change is global (the list, the page,
// the flags, the hooks), so init() puts it back before each test and before each data row.
class TestFileListHelpers : public QObject {
    Q_OBJECT
    MainWindow* main_ = nullptr;
    // Lives for the whole run and is removed with the test object, so pictures from earlier tests
    // are still there in later ones.
    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase() { main_ = MainWindow::instance(); }
    void init() {
        main_->files()->clear();
        // Page 0 is the drop page, page 1 the browser. Starting from 0 lets a test see that adding
        // files switched the page.
        main_->CodecPanel()->setCurrentIndex(0);
        GlobalProperties::bestanden.clear();
        GlobalProperties::isConverting = false;
        // addFiles() leaves a hook that refers to its own locals. It must be gone before another
        // test can reach it.
        batch::batchHooks() = batch::defaultBatchHooks();
    }

    void droppedFilesJoinTheListAndTheBrowserShows() {
        const QString a = makePicture(dir_.path(), "a.png");
        GlobalProperties::bestanden = {a, a}; // the same file twice is listed twice
        // Takes the paths from the shared list and empties it. Without the emptying the next drop
        // would add the old paths again, and the count below would be 5 instead of 3.
        GlobalFunctions::processDroppedImages();
        QCOMPARE(main_->files()->count(), 2);
        QVERIFY(GlobalProperties::bestanden.isEmpty());
        QCOMPARE(main_->CodecPanel()->currentIndex(), 1);
        QCOMPARE(main_->filecountLabel()->text(), QString("2 Files"));

        // Adding while the browser shows keeps the marks of the listed files.
        main_->files()->setSubtitle(main_->files()->at(0)->id, "Ready");
        GlobalProperties::bestanden = {makePicture(dir_.path(), "b.png")};
        GlobalFunctions::processDroppedImages();
        QCOMPARE(main_->files()->count(), 3);
        QCOMPARE(main_->files()->at(0)->subtitle, QString("Ready"));
        // New files go to the end: after two entries the third has index 2.
        QVERIFY(main_->files()->at(2)->path.endsWith("/b.png"));
        QCOMPARE(main_->filecountLabel()->text(), QString("3 Files"));

        // The return value is false although the page does change, so it can't be read as a sign
        // of failure.
        QVERIFY(!GlobalFunctions::changeViewtoDragndrop());
        QCOMPARE(main_->CodecPanel()->currentIndex(), 0);
    }

    // Each row says what the user picks, and then whether the dialog may appear and how many files
    // must arrive in the list.
    void addFiles_data() {
        QTest::addColumn<bool>("converting");
        QTest::addColumn<QStringList>("chosen"); // names in the test folder
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<int>("added");
        QTest::newRow("pictures") << false << QStringList{"p1.png", "p2.png"} << true << 2;
        // Two names are chosen and one is taken: the filter works on the result of the dialog,
        // file by file, and doesn't reject the whole choice.
        QTest::newRow("a text file is skipped") << false << QStringList{"p1.png", "notes.txt"} << true << 1;
        QTest::newRow("cancelled") << false << QStringList{} << true << 0;
        // With a batch running the list must not change, so the dialog isn't even offered.
        QTest::newRow("during a batch") << true << QStringList{"p1.png"} << false << 0;
    }
    void addFiles() {
        QFETCH(bool, converting);
        QFETCH(QStringList, chosen);
        QFETCH(bool, dialogShown);
        QFETCH(int, added);
        makePicture(dir_.path(), "p1.png");
        makePicture(dir_.path(), "p2.png");
        // The text file really exists, so its being skipped can't come from a missing file.
        QVERIFY(batchtest::writeAll(dir_.filePath("notes.txt"), "not a picture"));
        bool shown = false;
        QString start;
        // Stands in for the file dialog. It notes that it was asked and with which start folder,
        // and returns the chosen names as full paths; an empty list means the user cancelled.
        batch::batchHooks().chooseFiles = [&](QWidget*, const QString& s, const QStringList&) {
            shown = true;
            start = s;
            QStringList out;
            for (const QString& c : chosen)
                out << dir_.filePath(c);
            return out;
        };
        GlobalProperties::isConverting = converting;
        GlobalFunctions::AddFiles();
        // Lowered before the comparisons, because a failing QCOMPARE leaves the function at once.
        GlobalProperties::isConverting = false;
        QCOMPARE(shown, dialogShown);
        if (shown) QCOMPARE(start, QDir::homePath());
        QCOMPARE(main_->files()->count(), added);
        // The browser is shown only when something was added; after a cancel the drop page stays.
        QCOMPARE(main_->CodecPanel()->currentIndex(), added ? 1 : 0);
    }

    void hidePopup() {
        GlobalProperties::PopupShown = true;
        GlobalFunctions::HidePopup(); // none shown: only the flag
        QVERIFY(!GlobalProperties::PopupShown);

        // The QPointer turns null when the widget is deleted, which lets the test see the end of a
        // popup it no longer owns.
        QPointer<QWidget> popup = new QWidget(nullptr, Qt::Tool);
        popup->show();
        GlobalProperties::m = popup.data();
        GlobalProperties::PopupShown = true;
        GlobalFunctions::HidePopup();
        QVERIFY(!GlobalProperties::PopupShown);
        // The shared pointer is cleared at once, while the widget itself may live on until its
        // fade ends. The wait below runs the event loop that the fade needs.
        QVERIFY(!GlobalProperties::m);
        QTRY_VERIFY_WITH_TIMEOUT(!popup, testwaits::kWorkMs); // faded out, then gone
    }

    void reveal() {
        QList<QUrl> shown;
        // Records the request instead of opening a file manager. The lambda refers to a local
        // list, so the default hooks come back at the end of the test.
        platform::revealHooks().showItems = [&](const QList<QUrl>& items, std::function<void()>) {
            shown = items;
        };
        const QString p = makePicture(dir_.path(), "shown.png");
        // An empty path and a path without a file behind it must both stop before the hook.
        GlobalFunctions::Reveal(QString());
        GlobalFunctions::Reveal(dir_.filePath("gone.png"));
        QVERIFY(shown.isEmpty());
        GlobalFunctions::Reveal(p);
        QCOMPARE(shown, QList<QUrl>{QUrl::fromLocalFile(p)});
        platform::revealHooks() = platform::defaultRevealHooks();
    }

    // Units go up in steps of 1024 with one decimal, and 0 has a text of its own.
    void sizeText_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 has a trailing blank") << quint64(0) << "0 KB ";
        QTest::newRow("1") << quint64(1) << "1.0 B";
        QTest::newRow("1023") << quint64(1023) << "1023.0 B";
        QTest::newRow("1024") << quint64(1024) << "1.0 KB";
        QTest::newRow("1536") << quint64(1536) << "1.5 KB";
        // 1048575 / 1024 is 1023.999, which rounds to 1024.0. The unit is picked from the byte
        // count before rounding, so it stays KB.
        QTest::newRow("just under a MB") << quint64(1048575) << "1024.0 KB";
        QTest::newRow("1 MB") << quint64(1048576) << "1.0 MB";
        QTest::newRow("1.5 MB") << quint64(1572864) << "1.5 MB";
        // Multiplied as 64-bit values, since 5 * 2^30 doesn't fit in a 32-bit int.
        QTest::newRow("5 GB") << quint64(5) * (quint64(1) << 30) << "5.0 GB";
        QTest::newRow("2 TB") << (quint64(2) << 40) << "2.0 TB";
        // TB is the last unit: 2^64 / 2^40 = 2^24 = 16777216, so larger counts only make the
        // number grow.
        QTest::newRow("largest") << ~quint64(0) << "16777216.0 TB";
    }
    void sizeText() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(GlobalFunctions::ConvertToMB(bytes), text);
    }

    void countLabel_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0 << "No Files";
        // A file count of 0 decides the text alone; a selection count left from before is ignored.
        QTest::newRow("empty, stale selection") << 0 << 2 << "No Files";
        QTest::newRow("one") << 1 << 0 << "1 File";
        // The bracket appears only for a selection above 0, and the singular depends on the files,
        // not on the selection.
        QTest::newRow("one selected") << 1 << 1 << "1 File (1 Selected)";
        QTest::newRow("five, two selected") << 5 << 2 << "5 Files (2 Selected)";
        QTest::newRow("twelve") << 12 << 0 << "12 Files";
    }
    void countLabel() {
        QFETCH(int, files);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QCOMPARE(GlobalFunctions::countText(files, selected), text);
    }
};

// A full QApplication is needed, as the tests create widgets.
QTEST_MAIN(TestFileListHelpers)
#include "test_filelisthelpers.moc"
