// The main window: its first start, layout and frame, timers, painting of the drop zone, the
// close rules, mouse and zoom, and the toolbar commands driven by clicks on the real buttons.
#include "AppTestUtil.h"
#include "TestWaits.h"

#include "app/MainWindowPaint.h"
#include "app/NSToolbarMain.h"
#include "app/QuickLookPanel.h"
#include "app/ToolbarButtons.h"
#include "batch/PreferenceFile.h"
#include "batch/StartSheet.h"
#include "core/FileList.h"
#include "engine/encoderEngine.h"
#include "platform/Folders.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <vips/vips8>

namespace {

// A browser as the window hosts it: rows mirror the file list, each row carries its entry's id.
class Browser : public QListView {
    Q_OBJECT
    Q_PROPERTY(double zoomValue MEMBER zoomValue)
public:
    double zoomValue = -1;
    // The window's file list may already hold entries when a browser is made, so the rows are
    // built once here and again on both signals. Only adding and removing trigger a rebuild: a
    // changed subtitle does not reach the rows.
    explicit Browser(FileList* files) : files_(files) {
        setModel(&model_);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(files, &FileList::entriesAdded, this, &Browser::rebuild);
        connect(files, &FileList::entriesRemoved, this, &Browser::rebuild);
        rebuild();
    }
    // Replaces the selection with the given rows, selected in the order given, so a test can pick
    // a later row first.
    void select(const QList<int>& rows) {
        selectionModel()->clearSelection();
        for (int r : rows)
            selectionModel()->select(model_.index(r, 0), QItemSelectionModel::Select);
    }

private:
    // Rows are made anew in list order, which keeps row numbers equal to list positions. Clearing
    // the model also drops the view's selection, so a test has to add its files before it selects
    // rows.
    void rebuild() {
        model_.clear();
        for (const FileList::Entry& e : files_->entries()) {
            auto* item = new QStandardItem(e.path);
            // The id is stored as a quint64 whatever integer type the entry uses, so a reader of
            // the role finds one fixed type.
            item->setData(QVariant::fromValue<quint64>(e.id), Qt::UserRole);
            model_.appendRow(item);
        }
    }
    // Borrowed from the main window, not owned.
    FileList* files_;
    QStandardItemModel model_;
};

// Writes a plain grey three-band JPEG and returns its path. The width and height are the stored
// ones: 64 x 32 with orientation 6 is seen upright as 32 x 64. Adding 90 widens the pixel format,
// hence the cast back to 8 bits before saving.
QString makeJpeg(const QString& folder, const QString& name, int w, int h, int orientation = 1) {
    vips::VImage img =
        (vips::VImage::black(w, h, vips::VImage::option()->set("bands", 3)) + 90).cast(VIPS_FORMAT_UCHAR);
    // libvips images can share their data, so metadata is set on a copy.
    img = img.copy();
    img.set("orientation", orientation);
    const QString path = folder + "/" + name;
    img.jpegsave(path.toUtf8().constData());
    return path;
}

// Sends a mouse press and release to the middle of the button, so a test goes through the button's
// own event handling instead of calling the command.
void click(ToolbarButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// The subtitles in list order, an empty string for an unmarked entry. Comparing with
// QStringList(5, QString()) therefore checks both that five entries exist and that none is marked.
QStringList subtitles(FileList* f) {
    QStringList out;
    for (const auto& e : f->entries())
        out << e.subtitle;
    return out;
}

// The paths in list order, so a comparison also notices entries that changed places.
QStringList names(FileList* f) {
    QStringList out;
    for (const auto& e : f->entries())
        out << e.path;
    return out;
}

} // namespace

// Each test, and each row of a data-driven one, starts from the new window and browser that init()
// makes. Batch state lives in the static GlobalProperties, so tests that set isConverting or
// cancelProcess mostly put them back themselves.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Both pointers are set by init(). A test that deletes the window and opens another sets w
    // again but not browser, which still means the one given to the deleted window; install a new
    // one before using it there.
    MainWindow* w = nullptr;
    Browser* browser = nullptr;
    NSToolbarMain* tb() { return w->MainToolbar(); }

    // Five files a..e; the marked ones get the converted mark.
    void fill(const QList<int>& marked = {}) {
        // The ids come back in the order of the paths, so marked holds positions: fill({1, 3})
        // marks b and d. It appends, so a second call leaves ten entries. The paths need not
        // exist, as these tests work on the list alone.
        const auto ids = w->files()->append({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg"});
        for (int i : marked)
            w->files()->setSubtitle(ids[i], FileList::readyMark());
    }

    // The main window's frame as the preference file keeps it.
    static bool storeFrame(const QRect& frame) {
        // Fields not set here keep the defaults of Preferences. The file closes when the function
        // returns, so the text is on disk before a caller opens a window that reads it. False
        // means it could not be opened or nothing was written.
        batch::Preferences kept;
        kept.Left = frame.left();
        kept.Top = frame.top();
        kept.Width = frame.width();
        kept.Height = frame.height();
        QFile file(batch::preferenceFilePath());
        return file.open(QIODevice::WriteOnly) && file.write(batch::preferenceText(kept)) > 0;
    }

private Q_SLOTS:
    void init() {
        w = apptest::freshWindow();
        browser = new Browser(w->files());
        w->setImagebrowser(browser);
        // Geometry and painting are dependable only once the window system has shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void firstStart() {
        QCOMPARE(w->windowTitle(), QString("Vantrell"));
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(846, 472));
        QCOMPARE(w->CodecPanel()->currentIndex(), 0);
        QCOMPARE(w->CodecPanel()->currentWidget(), w->DragCanvas());
        QCOMPARE(w->ZoomSlider()->value(), 50);
        QCOMPARE(GlobalProperties::outputFolder(), platform::SpecialFolder::Pictures().posixPath());
        QCOMPARE(GlobalProperties::levels().OutRangeBlueMax, 255);
        QCOMPARE(GlobalProperties::levels().InRangeRedMin, 0);
        // Centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of slack, since integer centres of odd and even widths round differently.
        QVERIFY(qAbs(w->frameGeometry().center().x() - screen.center().x()) <= 1);
        // The settings window exists, hidden, centred on the main window 70 pixels below the top
        // of its content, clear of the toolbar.
        SettingsWindow* s = SettingsWindow::existing();
        QVERIFY(s && !s->isVisible());
        // Placed before the first layout, from the bars' size hints: within the layout's spacing.
        QVERIFY(qAbs(s->y() - (w->centralWidget()->mapToGlobal(QPoint(0, 0)).y() + 70)) <= 2);
        QVERIFY(s->y() >= w->MainToolbar()->mapToGlobal(QPoint(0, w->MainToolbar()->height())).y());
        QVERIFY(qAbs((s->x() + s->width() / 2.0) - (w->Left() + w->Width() / 2.0)) <= 1);
        // Its resize and crop controls start off.
        for (const char* name : {"encodeWidth", "encodeUnit", "encodeCropPosX", "encodeScaleProportioneel"})
            QVERIFY2(!s->control<QWidget>(name)->isEnabled(), name);
        // isHidden() asks whether the control itself was hidden. isVisible() would be false for
        // every child here, because the settings window is not shown. A name that findControl()
        // does not know is skipped.
        for (const char* name : {"histo", "tbInputFrom", "tbOutputTo", "StaticText1", "StaticText2"})
            if (QWidget* c = s->findControl(name)) QVERIFY2(c->isHidden(), name);
    }

    void firstStartTexts() {
        QCOMPARE(w->filecountLabel()->text(), QString("No Files"));
        // The sheet shows the folder with a closing slash, while firstStart() expects
        // outputFolder() without one.
        QCOMPARE(StartSheet::instance()->DestinationPath->text(),
                 platform::SpecialFolder::Pictures().posixPath() + "/");
    }

    void aKeptFrameIsRestoredAndPlacesTheSettingsWindow() {
        // init() has already opened a window, and a stored frame is read when one is built. Both
        // windows must go before the file is written and instance() builds the next, since the
        // settings window takes its place from the main window's.
        delete MainWindow::existing();
        SettingsWindow::destroyInstance();
        QVERIFY(storeFrame(QRect(30, 80, 900, 520)));
        w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(900, 520));
        QCOMPARE(QPoint(w->Left(), w->Top()), QPoint(30, 80));
        SettingsWindow* s = SettingsWindow::existing();
        QVERIFY(qAbs(s->y() - (w->centralWidget()->mapToGlobal(QPoint(0, 0)).y() + 70)) <= 2);
        QVERIFY(s->y() > 80 + 70); // under the menus and toolbar
        // The middle of the stored frame: 30 + 900 / 2 = 480.
        QVERIFY(qAbs((s->x() + s->width() / 2.0) - (30 + 900 / 2.0)) <= 1);
    }

    void aStoredFrameStaysOnTheScreens_data() {
        QTest::addColumn<QRect>("stored"); // left, top, width, height as the file keeps them
        QTest::addColumn<int>("screen");   // the screen the window opens on
        QTest::addColumn<QString>("how");  // shrunk, centred, kept, moved
        // Bigger than both screens together, so it has to lose size as well as move.
        QTest::newRow("larger than any screen") << QRect(1, 50, 25000, 25000) << 0 << "shrunk";
        // The two screens end at x = 2880, so 5000 is beyond both and the first screen is used.
        QTest::newRow("on no screen") << QRect(5000, 5000, 900, 520) << 0 << "centred";
        // The second screen starts at x = 1600. The frame spans 1700 to 2600 across and 100 to 620
        // down, so it fits as it is.
        QTest::newRow("on the second screen") << QRect(1700, 100, 900, 520) << 1 << "kept";
        // It reaches 2200 + 900 = 3100 across and 700 + 520 = 1220 down, past the screen's 2880
        // and 1024, so it must shift left and up.
        QTest::newRow("mostly on the second screen, partly off it")
            << QRect(2200, 700, 900, 520) << 1 << "moved";
    }

    void aStoredFrameStaysOnTheScreens() {
        // Two screens side by side: 1600 x 1000, and 1280 x 1024 on its right.
        QFETCH(QRect, stored);
        delete MainWindow::existing();
        SettingsWindow::destroyInstance();
        QVERIFY(storeFrame(stored));
        w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->isVisible());
        QFETCH(int, screen);
        const QRect avail = QGuiApplication::screens().at(screen)->availableGeometry();
        // This includes the window manager's title bar and borders, all of which must be on the
        // screen. The opened rectangle below is what the window itself reports, in the terms of
        // the stored one.
        const QRect frame = w->frameGeometry();
        QVERIFY2(avail.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())));
        QFETCH(QString, how);
        const QRect opened(w->Left(), w->Top(), w->Width(), w->Height());
        // Room is left for the window manager's frame, which is not known before the first show.
        const QSize allowance(16, 48);
        if (how == QLatin1String("shrunk")) {
            // The containment check above is the upper limit and this the lower one: on a screen
            // with 1600 x 1000 available the window must still be at least 1584 x 952.
            QVERIFY(frame.width() >= avail.width() - allowance.width());
            QVERIFY(frame.height() >= avail.height() - allowance.height());
        } else if (how == QLatin1String("centred")) {
            QVERIFY(qAbs(frame.center().x() - avail.center().x()) <= allowance.width());
            QVERIFY(qAbs(frame.center().y() - avail.center().y()) <= allowance.height());
            QCOMPARE(opened.size(), stored.size());
        } else if (how == QLatin1String("kept")) {
            QCOMPARE(opened, stored);
        } else {
            QCOMPARE(opened.size(), stored.size());
            // Moved no further than needed: its right edge stays within the allowance of the
            // screen's right edge.
            QVERIFY(frame.right() >= avail.right() - allowance.width());
        }
        // It paints, at its size, without failing.
        QVERIFY(!w->grab().isNull());
    }

    void closingSavesTheFrame() {
        // With no file at the start, its existence later shows that a close wrote it.
        QFile::remove(batch::preferenceFilePath());
        w->setWidth(910);
        w->setHeight(480);
        w->setLeft(15);
        // Resizing a shown window can take effect later, so wait for it before closing, or the old
        // size might be saved.
        QTRY_COMPARE_WITH_TIMEOUT(w->Height(), 480, testwaits::kWorkMs);
        GlobalProperties::isConverting = true;
        QVERIFY(!w->close());
        QVERIFY2(!QFile::exists(batch::preferenceFilePath()), "nothing saved while a batch runs");
        GlobalProperties::isConverting = false;
        QVERIFY(w->close());
        QFile file(batch::preferenceFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const batch::LoadedPreferences saved = batch::parsePreferences(QString::fromUtf8(file.readAll()));
        // The parsed fields are optional. The fallbacks differ from the expected numbers, so a
        // missing field fails the comparison.
        QCOMPARE(saved.Width.value_or(0), 910);
        QCOMPARE(saved.Height.value_or(0), 480);
        QCOMPARE(saved.Left.value_or(-1), 15);
    }

    void timers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interval");
        QTest::newRow("startBatchTimer") << "startBatchTimer" << 125;
        QTest::newRow("timerProgressUpdate") << "timerProgressUpdate" << 250;
        QTest::newRow("dragndropTimer") << "dragndropTimer" << 500;
        QTest::newRow("PopupTimer") << "PopupTimer" << 3000;
    }
    void timers() {
        QFETCH(QString, name);
        // Found by object name, so renaming the timer object breaks this test even if its accessor
        // stays.
        auto* t = w->findChild<QTimer*>(name);
        QVERIFY(t);
        QTEST(t->interval(), "interval");
        QVERIFY(!t->isActive());
    }

    void popupTimerFiresOnceAndStaysOff() {
        w->PopupTimer()->setInterval(20);
        // As a repeating timer Qt would keep firing it, so only the window's own timeout handling
        // can be what stops it.
        w->PopupTimer()->setSingleShot(false);
        w->PopupTimer()->start();
        // Its first timeout stops it, however late a busy machine lets it come.
        QTRY_VERIFY_WITH_TIMEOUT(!w->PopupTimer()->isActive(), testwaits::kWorkMs);
        QTest::qWait(60); // three of its intervals, in which it must not start again
        QVERIFY(!w->PopupTimer()->isActive());
    }

    void layoutFollowsTheWindowsSize() {
        // Unequal growth in width and height, so a control that follows the wrong one ends up in
        // the wrong place.
        const int dw = 300, dh = 150;
        w->setWidth(846 + dw);
        w->setHeight(472 + dh);
        QTRY_COMPARE_WITH_TIMEOUT(w->centralWidget()->size(), QSize(846 + dw, 472 + dh), testwaits::kWorkMs);
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(846 + dw, 472 + dh));
        // Tied to the lower right corner: the slider keeps its size and moves from 660, 450 to
        // 960, 600.
        QCOMPARE(w->ZoomSlider()->geometry(), QRect(660 + dw, 450 + dh, 112, 23));
        QCOMPARE(w->Canvas1()->geometry(), QRect(634 + dw, 453 + dh, 25, 18));
        QCOMPARE(w->Canvas2()->geometry(), QRect(782 + dw, 452 + dh, 30, 18));
        // The bar grows in width only. The panel below takes the growth both ways and starts at
        // 36, one pixel over the bar's lower edge.
        QCOMPARE(w->TopBar()->geometry(), QRect(0, 0, 846 + dw, 37));
        QCOMPARE(w->filecountLabel()->geometry(), QRect(482 + dw, 7, 348, 23));
        QCOMPARE(w->CodecPanel()->geometry(), QRect(0, 36, 846 + dw, 411 + dh));
        QCOMPARE(w->DragCanvas()->size(), w->CodecPanel()->size());
        // The frame reads back as it was set, and the window keeps its minimum.
        w->setLeft(40);
        w->setTop(60);
        QTRY_COMPARE_WITH_TIMEOUT(QPoint(w->Left(), w->Top()), QPoint(40, 60), testwaits::kWorkMs);
        // Below the minimum on both sides, so the window must stop at 500 x 300.
        w->setWidth(100);
        w->setHeight(100);
        QTRY_COMPARE_WITH_TIMEOUT(QSize(w->Width(), w->Height()), QSize(500, 300), testwaits::kWorkMs);
    }

    void dropZoneGeometry_data() {
        QTest::addColumn<QSize>("size");
        // The size of the drop zone in a window of 846 x 472, where the panel is 411 high.
        QTest::newRow("designed") << QSize(846, 411);
        QTest::newRow("wide") << QSize(1600, 411);
        QTest::newRow("tall") << QSize(846, 900);
        QTest::newRow("odd") << QSize(601, 333);
    }
    void dropZoneGeometry() {
        QFETCH(QSize, size);
        const int textWidth = 240;
        const auto d = MainWindowPaint::dropZoneGeometry(size, textWidth);
        // The square picture depends on the height alone: 411 / 1.75 is about 235, for the
        // designed size and the wide one alike.
        const double side = size.height() / 1.75;
        QVERIFY(qAbs(d.picture.width() - side) <= 1 && d.picture.width() == d.picture.height());
        QVERIFY(qAbs(d.picture.left() + d.picture.width() / 2.0 - size.width() / 2.0) <= 1);
        // The picture's lower edge 25 pixels above the text's baseline; the text centred 10
        // pixels right of the middle.
        QVERIFY(qAbs(d.baseline - (d.picture.top() + d.picture.height()) - 25) <= 1);
        // At the designed width the text's middle is 423 + 10 = 433, so 240 pixels of text start
        // near 313.
        QVERIFY(qAbs(d.textLeft + textWidth / 2.0 - (size.width() / 2.0 + 10)) <= 1);
    }

    void dropZonePaintsItsPictureAndText() {
        const QImage shot = w->DragCanvas()->grab().toImage();
        QCOMPARE(shot.pixelColor(3, 3), QColor(0x54, 0x54, 0x54));
        QFont font;
        // The size must match the painted text, because the measured width decides which columns
        // are searched below. Picture and widget coordinates agree only at a device pixel ratio of
        // 1.
        font.setPixelSize(32);
        const int textWidth = QFontMetrics(font).horizontalAdvance("Drop Images Here");
        const auto d = MainWindowPaint::dropZoneGeometry(w->DragCanvas()->size(), textWidth);
        // Only pixels of exactly the text colour count. Smoothed glyph edges have mixed colours,
        // so the checks ask for a minimum and not an exact number.
        int light = 0, picture = 0;
        for (int x = d.textLeft; x < d.textLeft + textWidth; ++x)
            for (int y = d.baseline - 20; y < d.baseline; ++y)
                if (shot.pixelColor(x, y) == QColor(130, 130, 130)) ++light;
        // Looks along one row, a twentieth of the picture's height below its top, for anything
        // that is not background.
        for (int x = d.picture.left(); x <= d.picture.right(); ++x)
            if (shot.pixelColor(x, d.picture.top() + d.picture.height() / 20) != QColor(0x54, 0x54, 0x54))
                ++picture;
        QVERIFY2(light > 50, "the text in its light colour");
        QVERIFY2(picture > 10, "the picture's dashed frame");
    }

    void closeIsRefusedDuringABatch() {
        GlobalProperties::isConverting = true;
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(apptest::quitCodes().isEmpty());
        GlobalProperties::isConverting = false;
        QVERIFY(w->close());
        // The accepted close ends the application once, with code 0; the refused one left no code
        // at all.
        QCOMPARE(apptest::quitCodes(), QList<int>{0});
    }

    void mouseMoveIsKeptInWindowCoordinates() {
        QTest::mouseMove(w->DragCanvas(), QPoint(100, 50));
        // Mapped to the whole window, so the bars above the drop zone count in the expected y.
        const QPoint expected = w->DragCanvas()->mapTo(w, QPoint(100, 50));
        QTRY_COMPARE_WITH_TIMEOUT(QPoint(GlobalProperties::mouseposX, GlobalProperties::mouseposY), expected, testwaits::kWorkMs);
    }

    void zoomSliderSetsTheBrowsersZoom() {
        // The browser starts at -1, so 0.5 shows that the slider's 50 reached it without the
        // slider being moved.
        QCOMPARE(browser->zoomValue, 0.5);
        w->ZoomSlider()->setValue(0);
        QCOMPARE(browser->zoomValue, 0.0);
        w->ZoomSlider()->setValue(100);
        QCOMPARE(browser->zoomValue, 1.0);
        QTest::keyClick(w->ZoomSlider(), Qt::Key_PageDown);
        // One page step is 20 of the slider's 100, from 100 down to 80.
        QCOMPARE(browser->zoomValue, 0.8);
    }

    void uncheckClearsEveryMark() {
        fill({1, 3});
        click(tb()->BtUncheck);
        QCOMPARE(subtitles(w->files()), QStringList(5, QString()));
        // Also during a batch.
        fill({0});
        GlobalProperties::isConverting = true;
        click(tb()->BtUncheck);
        // The second fill() added five more entries to the first five, hence ten.
        QCOMPARE(subtitles(w->files()), QStringList(10, QString()));
    }

    void removeTakesEverything() {
        fill({1, 3});
        // Neither the selected row nor the panel's other page may narrow the removal: all five
        // files go.
        browser->select({2});
        w->CodecPanel()->setCurrentIndex(1);
        GlobalProperties::isConverting = true;
        click(tb()->BtRemoveAll);
        QCOMPARE(w->files()->count(), 5);
        GlobalProperties::isConverting = false;
        click(tb()->BtRemoveAll);
        QCOMPARE(w->files()->count(), 0);
        // An empty list is fine too.
        click(tb()->BtRemoveAll);
        QCOMPARE(w->files()->count(), 0);
    }

    void removeConvertedKeepsTheRestInOrder() {
        fill({1, 3});
        GlobalProperties::isConverting = true;
        click(tb()->BtRemoveReady);
        QCOMPARE(w->files()->count(), 5);
        GlobalProperties::isConverting = false;
        click(tb()->BtRemoveReady);
        QCOMPARE(names(w->files()), (QStringList{"/p/a.jpg", "/p/c.jpg", "/p/e.jpg"}));
        // Nothing marked is left, so a second click changes nothing.
        click(tb()->BtRemoveReady);
        QCOMPARE(w->files()->count(), 3);
    }

    void removalsWaitForACancelledEngineToEnd() {
        fill({0});
        // inFile tells the test that the engine has begun a file, and release holds the engine
        // there. The callback refers to both, so they must outlive the engine's run.
        QSemaphore inFile, release;
        auto engine = std::make_shared<encoderEngine>(w->files());
        engine->onFileStarted = [&](int) {
            inFile.release();
            release.acquire();
        };
        GlobalProperties::encoder = engine;
        // A failed check must not leave the engine waiting.
        const auto unblock = qScopeGuard([&] {
            release.release(5);
            engine->wait(10000);
        });
        engine->start();
        // From here the engine is known to be inside a file, so the clicks below come while it
        // runs.
        QVERIFY(inFile.tryAcquire(1, 10000));
        // Cancelled: the flag is clear, but the engine still walks the list.
        GlobalProperties::isConverting = false;
        GlobalProperties::cancelProcess = true;
        click(tb()->BtRemoveReady);
        click(tb()->BtRemoveAll);
        // Both removals must look at the engine itself, since isConverting is already false.
        QCOMPARE(w->files()->count(), 5);
        release.release(5);
        QVERIFY(engine->wait(10000));
        click(tb()->BtRemoveAll);
        QCOMPARE(w->files()->count(), 0);
        // The engine and the cancel flag are global and would otherwise carry over into the next
        // test.
        GlobalProperties::encoder.reset();
        GlobalProperties::cancelProcess = false;
    }

    void convertStartsTheBatchTimerOnce() {
        click(tb()->BtConvert);
        // Checked before the event loop runs again, so the 125 ms cannot have passed yet.
        QVERIFY(w->startBatchTimer()->isActive());
        QVERIFY(w->startBatchTimer()->isSingleShot());
        QCOMPARE(w->startBatchTimer()->interval(), 125);
        QTRY_VERIFY_WITH_TIMEOUT(!w->startBatchTimer()->isActive(), testwaits::kWorkMs);
    }

    void convertDuringABatchCancelsIt() {
        GlobalProperties::isConverting = true;
        GlobalProperties::cancelProcess = false;
        // Called directly, without the button and its delay. While isConverting is set the same
        // action cancels: it raises cancelProcess and clears isConverting.
        w->startBatchTimer_Action();
        QVERIFY(GlobalProperties::cancelProcess);
        QVERIFY(!GlobalProperties::isConverting);
        GlobalProperties::cancelProcess = false;
    }

    void convertHidesTheSettingsWindowOnlyWhenThereIsWork() {
        SettingsWindow* s = SettingsWindow::instance();
        fill({0, 1, 2, 3, 4});
        s->show();
        w->startBatchTimer_Action();
        QVERIFY2(s->isVisible(), "everything converted: nothing happens");
        // One unmarked file beside the five marked ones is enough work for the settings window to
        // give way.
        w->files()->append({"/p/f.jpg"});
        w->startBatchTimer_Action();
        QVERIFY(!s->isVisible());
    }

    void convertOpensTheSheetForTheFilesStillToConvert() {
        w->files()->append({"/p/a.jpg", "/p/b.jpg"});
        const auto marked = w->files()->append({"/p/c.jpg"});
        w->files()->setSubtitle(marked[0], FileList::readyMark());
        click(tb()->BtConvert);
        StartSheet* sheet = StartSheet::instance();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), testwaits::kWorkMs);
        // Two, not three: the marked file is not counted.
        QCOMPARE(sheet->ProgressBar1->maximum(), 2);
        QCOMPARE(sheet->ProgressBar1->value(), 0);
        QCOMPARE(sheet->PushButton1->text(), QString("Convert"));
        sheet->PushButton2->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), testwaits::kWorkMs);
    }

    void imageSettingsSize() {
        const QString wide = makeJpeg(dir.path(), "wide.jpg", 64, 32, 6);
        const QString tall = makeJpeg(dir.path(), "tall.jpg", 30, 50);
        const QString gone = makeJpeg(dir.path(), "gone.jpg", 20, 20);
        SettingsWindow* s = SettingsWindow::instance();

        click(tb()->BtSettings);
        // With no file to measure, the size falls back to 300 x 200.
        QCOMPARE(QSize(s->iniWidth, s->iniHeight), QSize(300, 200));
        QVERIFY(s->isVisible());
        // A floating panel of the main window: a click there does not put it behind.
        QVERIFY(s->windowHandle());
        QCOMPARE(s->windowHandle()->transientParent(), w->windowHandle());

        w->files()->append({wide, tall, gone});
        click(tb()->BtSettings);
        // Upright, as the batch sees it: stored 64 x 32 with Orientation 6 is 32 x 64, and the
        // size fields start from it.
        QCOMPARE(QSize(s->iniWidth, s->iniHeight), QSize(32, 64));
        // Emptied first, so that 32 and 64 must come from the picture and not from earlier
        // contents.
        s->encodeWidth()->clear();
        s->encodeHeight()->clear();
        s->encodeUnit()->setListIndex(0);
        s->encodeResolution()->setListIndex(1); // Scale, in pixels
        QCOMPARE(s->encodeWidth()->text(), QString("32"));
        QCOMPARE(s->encodeHeight()->text(), QString("64"));
        // The lower row counts, not the one selected first: row 1 is 30 x 50, while row 2 is 20 x
        // 20.
        browser->select({2, 1});
        click(tb()->BtSettings);
        QCOMPARE(QSize(s->iniWidth, s->iniHeight), QSize(30, 50));
        browser->select({2});
        // The entry stays listed and selected, but its file can no longer be read, so the fallback
        // size returns.
        QFile::remove(gone);
        click(tb()->BtSettings);
        QCOMPARE(QSize(s->iniWidth, s->iniHeight), QSize(300, 200));
        s->hide();
    }

    void quickLookOpensOnTheSelectionAndClosesWithSpace() {
        const QString turned = makeJpeg(dir.path(), "turned.jpg", 80, 40, 6);
        w->files()->append({turned});
        QuickLookPanel* panel = w->quickLook();
        // Nothing selected: the space bar opens nothing.
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Space);
        QVERIFY(!panel->isVisible());

        browser->select({0});
        // A widget gets the keyboard focus only in an active window, hence the wait that follows.
        w->activateWindow();
        browser->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(browser->hasFocus(), testwaits::kWorkMs);
        // Set up before the click, so the signal cannot be missed.
        QSignalSpy shown(panel, &QuickLookPanel::pictureShown);
        click(tb()->BtQLook);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), testwaits::kWorkMs);
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, testwaits::kWorkMs);
        QCOMPARE(panel->paths(), QStringList{turned});
        // Shown upright: the tag turns it a quarter.
        QVERIFY(panel->picture().height() > panel->picture().width());
        QTest::keyClick(panel, Qt::Key_Space);
        QVERIFY(!panel->isVisible());
    }

    void quickLookSaysWhenAPictureCannotBeRead() {
        // loadPreview() is static and needs no open panel. A file that cannot be read gives a null
        // image together with an error text.
        const auto r = QuickLookPanel::loadPreview(dir.path() + "/missing.jpg", QSize(400, 300));
        QVERIFY(r.image.isNull());
        QVERIFY(!r.error.isEmpty());
        const auto fits =
            QuickLookPanel::loadPreview(makeJpeg(dir.path(), "big.jpg", 900, 300), QSize(400, 300));
        // Width is the tighter limit: 400 / 900 of 300 is 133.3, so 133.
        QCOMPARE(fits.image.size(), QSize(400, 133));
        // A name that looks like loader options is still just a name.
        const QString bracketed = dir.path() + "/shot[Q=5].jpg";
        // Saved under a plain name and then renamed, so the bracketed name is never handed to the
        // saver.
        QVERIFY(QFile::rename(makeJpeg(dir.path(), "shot.jpg", 90, 30), bracketed));
        // Smaller than the 400 x 300 box, so it keeps its size: previews are shrunk to fit, not
        // enlarged.
        QCOMPARE(QuickLookPanel::loadPreview(bracketed, QSize(400, 300)).image.size(), QSize(90, 30));
    }
};

// The order and sizes of these screens are what aStoredFrameStaysOnTheScreens() relies on: desk is
// screen 0, and side is screen 1, from x = 1600 to 2880. Change them together with its rows.
VANTRELL_APP_TEST_MAIN_ON(TestMainWindow,
                          R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000},
                                          {"name": "side", "x": 1600, "y": 0, "width": 1280, "height": 1024}]})")
#include "test_mainwindow.moc"
