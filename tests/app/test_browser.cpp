// The image browser: rows that follow the file list (also while thumbnails are in work), item
// identifiers, thumbnails made upright and only for the rows near the screen, the Delete key,
// the context menu, the double click and the zoom, driven through the real main window.
#include "AppTestUtil.h"
#include "LoaderSearchFixtures.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/FileListModel.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "app/ThumbnailLoader.h"
#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "core/Translations.h"
#include "imaging/DecoderIsolation.h"
#include "settings/SettingsHooks.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

MyIKImageBrowserViewMBS* browserOf(MainWindow* w) {
    return qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
}

QStringList rowPaths(const FileListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->pathAt(r);
    return out;
}

QPoint cellCentre(MyIKImageBrowserViewMBS* b, int row) {
    return b->visualRect(b->model()->index(row, 0)).center();
}

// The window on its browser page with these files listed.
MyIKImageBrowserViewMBS* showFiles(MainWindow* w, const QStringList& paths) {
    GlobalProperties::bestanden = paths;
    GlobalFunctions::processDroppedImages();
    MyIKImageBrowserViewMBS* b = browserOf(w);
    QCoreApplication::processEvents();
    return b;
}

} // namespace

class TestBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QStringList photos; // 12 photos, every seventh upright by its Orientation tag

private Q_SLOTS:
    void initTestCase() { photos = photofixtures::writeFolder(dir.filePath("photos"), 12, 320, 240); }

    void init() {
        batch::batchHooks() = batch::defaultBatchHooks();
        GlobalProperties::PopupShown = false;
        GlobalProperties::m.clear();
        apptest::freshWindow()->resize(846, 520);
        QVERIFY(browserOf(MainWindow::existing()));
    }

    // Each new item takes the counter as it stands after the request: 1, 3, 6 for the rows
    // 0, 1, 2; a repeated request returns the same item and still advances the counter.
    void itemIdentifiersFollowTheCounter() {
        FileList list;
        list.append({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
        FileListModel model(&list);
        GlobalProperties::cacheud = 0;
        QCOMPARE(model.itemAtIndex(0)->imageUID, 1);
        QCOMPARE(model.itemAtIndex(1)->imageUID, 3);
        QCOMPARE(model.itemAtIndex(2)->imageUID, 6);
        QCOMPARE(model.itemAtIndex(1)->imageUID, 3);
        QCOMPARE(GlobalProperties::cacheud, 8);
        QCOMPARE(model.itemAtIndex(2)->imageTitle, QStringLiteral("c.jpg"));
        QVERIFY(!model.itemAtIndex(3));
        // The counter wraps around instead of overflowing.
        GlobalProperties::cacheud = std::numeric_limits<qint32>::max();
        FileList more;
        more.append({"/p/d.jpg"});
        FileListModel m2(&more);
        QCOMPARE(m2.itemAtIndex(0)->imageUID, std::numeric_limits<qint32>::min());
        GlobalProperties::cacheud = 0;
    }

    // Removing the entries at 1 and 3 of five leaves 0, 2 and 4 in order; the removed entries'
    // thumbnails go with them, and a thumbnail that arrives for a removed entry is dropped.
    void rowsFollowTheListAndDropRemovedThumbnails() {
        FileList list;
        const QVector<quint64> ids =
            list.append({"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"});
        FileListModel model(&list);
        QImage tiny(4, 4, QImage::Format_RGB32);
        tiny.fill(Qt::red);
        for (quint64 id : ids)
            model.setThumbnail(id, 64, tiny);
        list.remove({ids[1], ids[3]});
        QCOMPARE(rowPaths(&model), QStringList({"/p/0.jpg", "/p/2.jpg", "/p/4.jpg"}));
        QCOMPARE(model.rowOf(ids[4]), 2);
        QVERIFY(model.hasThumbnail(ids[2], 64));
        QVERIFY(!model.hasThumbnail(ids[1], 64));
        model.setThumbnail(ids[3], 64, tiny);
        QVERIFY(model.thumbnail(ids[3], 64).isNull());
        // Another size of a kept one stands in until the right one comes.
        QVERIFY(!model.thumbnail(ids[0], 128).isNull());
        QCOMPARE(model.data(model.index(0), FileListModel::IdRole).toULongLong(), ids[0]);
    }

    // The engine marks entries from its own thread; the row shows the mark once the queued
    // signal arrives.
    void marksFromTheEngineThreadReachTheRows() {
        FileList list;
        const QVector<quint64> ids = list.append({"/p/a.jpg", "/p/b.jpg"});
        FileListModel model(&list);
        QThread* worker = QThread::create([&] { list.setSubtitle(ids[1], FileList::readyMark()); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_COMPARE_WITH_TIMEOUT(model.data(model.index(1), FileListModel::SubtitleRole).toString(),
                     Translations::_Ready(), testwaits::kWorkMs);
        QCOMPARE(model.data(model.index(0), FileListModel::SubtitleRole).toString(), QString());
    }

    // Thumbnails are decoded upright: a photo stored landscape with Orientation 6 shows portrait.
    // A damaged file gets no picture and is not asked for again.
    void thumbnailsAreUprightAndFailuresAreKept() {
        const QString damaged = photofixtures::writeDamaged(dir.filePath("cut.jpg"));
        const ThumbnailResult upright = makeThumbnail({1, photos[6], 128}); // IMG_0007: Orientation 6
        QVERIFY2(!upright.image.isNull(), qPrintable(upright.error));
        QCOMPARE(upright.image.size(), QSize(96, 128));
        const ThumbnailResult plain = makeThumbnail({2, photos[0], 128});
        QCOMPARE(plain.image.size(), QSize(128, 96));
        // Small pictures are not enlarged.
        QCOMPARE(makeThumbnail({3, photos[0], 1024}).image.size(), QSize(320, 240));
        const ThumbnailResult broken = makeThumbnail({4, damaged, 128});
        QVERIFY(broken.image.isNull());
        QVERIFY(!broken.error.isEmpty());

        MyIKImageBrowserViewMBS* b = showFiles(MainWindow::existing(), {photos[0], damaged, photos[6]});
        FileListModel* m = b->browserModel();
        const int side = b->thumbnailPixelSide();
        QTRY_VERIFY_WITH_TIMEOUT(m->thumbnailFailed(m->idAt(1)), testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(m->hasThumbnail(m->idAt(2), side), testwaits::kWorkMs);
        const QPixmap shown = m->thumbnail(m->idAt(2), side);
        QVERIFY(shown.height() > shown.width());
        QTRY_VERIFY_WITH_TIMEOUT(!b->loader()->isBusy(), testwaits::kWorkMs);
    }

    // Entries of files on which vips' loader search never ends, and of a cut drawing: their
    // thumbnails fail once the decoder helper has given up on them, the photo after them gets its
    // own, and the info popup shows what could not be read.
    void filesNoLoaderSearchEndsOnShowTheirFailure() {
        imaging::DecoderLimits limits;
        limits.headerMs = 4000;
        imaging::setDecoderLimits(limits);
        const auto restore = qScopeGuard([] { imaging::setDecoderLimits({}); });
        const QStringList odd = searchfixtures::writeAll(dir.filePath("odd"));
        QCOMPARE(odd.size(), 5);
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, odd + QStringList{photos[0]});
        FileListModel* m = b->browserModel();
        const int side = b->thumbnailPixelSide();
        for (int row = 0; row < odd.size(); ++row)
            QTRY_VERIFY_WITH_TIMEOUT(m->thumbnailFailed(m->idAt(row)), testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(m->hasThumbnail(m->idAt(odd.size()), side), testwaits::kWorkMs);
        for (int row = 0; row < odd.size(); ++row) {
            const QPoint at = cellCentre(b, row);
            QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, at);
            auto* popup = qobject_cast<QWidget*>(GlobalProperties::m.data());
            QVERIFY(popup);
            const QString text = popup->findChild<QLabel*>("ImageInfoText")->text();
            QVERIFY2(text.contains("Dimensions: 0x0") && text.contains("Alpha Channel: No"),
                     qPrintable(text));
            QVERIFY2(text.startsWith("Kind: " + QFileInfo(odd[row]).suffix().toUpper()), qPrintable(text));
            GlobalFunctions::HidePopup();
        }
    }

    // Only rows on the screen or within two screens of it are asked for; scrolling to the end
    // brings the last rows' thumbnails.
    void thumbnailsOnlyForRowsNearTheScreen() {
        QStringList many;
        for (int i = 0; i < 240; ++i)
            many << photos[i % photos.size()];
        MyIKImageBrowserViewMBS* b = showFiles(MainWindow::existing(), many);
        FileListModel* m = b->browserModel();
        const int side = b->thumbnailPixelSide();
        const auto [first, last] = b->visibleRows();
        QCOMPARE(first, 0);
        QVERIFY2(last > 0 && last < 60, qPrintable(QString::number(last)));
        QTRY_VERIFY_WITH_TIMEOUT(m->hasThumbnail(m->idAt(last), side), testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!b->loader()->isBusy(), testwaits::kWorkMs);
        QVERIFY2(!m->hasThumbnail(m->idAt(239), side), "a row far below the screen was made");

        b->verticalScrollBar()->setValue(b->verticalScrollBar()->maximum());
        const auto [endFirst, endLast] = b->visibleRows();
        QCOMPARE(endLast, 239);
        QVERIFY(endFirst > last);
        QTRY_VERIFY_WITH_TIMEOUT(m->hasThumbnail(m->idAt(239), side), testwaits::kWorkMs);
    }

    // Entries removed while their thumbnails are made leave no trace and nothing crashes.
    void removalWhileThumbnailsAreMade() {
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many << photos[i % photos.size()];
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, many);
        QTRY_VERIFY_WITH_TIMEOUT(b->loader()->isBusy(), testwaits::kWorkMs);
        QVector<quint64> ids;
        for (const FileList::Entry& e : w->files()->entries())
            ids << e.id;
        w->files()->remove(ids);
        QCOMPARE(b->model()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!b->loader()->isBusy(), testwaits::kWorkMs);
        for (quint64 id : std::as_const(ids))
            QVERIFY(b->browserModel()->thumbnail(id, b->thumbnailPixelSide()).isNull());
    }

    void deleteKey_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("converting");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("page");
        QTest::newRow("some") << QList<int>{1, 3} << false << QList<int>{0, 2, 4} << 1;
        QTest::newRow("all, back to the drop zone")
            << QList<int>{0, 1, 2, 3, 4} << false << QList<int>{} << 0;
        QTest::newRow("during a batch") << QList<int>{1, 3} << true << QList<int>{0, 1, 2, 3, 4} << 1;
    }
    void deleteKey() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, converting);
        QFETCH(QList<int>, left);
        QFETCH(int, page);
        MainWindow* w = MainWindow::existing();
        const QStringList five = photos.mid(0, 5);
        MyIKImageBrowserViewMBS* b = showFiles(w, five);
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, cellCentre(b, selected.first()));
        for (int r : selected.mid(1))
            QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(b, r));
        QCOMPARE(w->selectionIndexes(), QVector<int>(selected.begin(), selected.end()));
        GlobalProperties::isConverting = converting;
        QTest::keyClick(b, Qt::Key_Delete);
        GlobalProperties::isConverting = false;
        QStringList expected;
        for (int r : left)
            expected << five[r];
        QCOMPARE(rowPaths(b->browserModel()), expected);
        QStringList listed;
        for (const FileList::Entry& e : w->files()->entries())
            listed << e.path;
        QCOMPARE(listed, expected);
        QTRY_COMPARE_WITH_TIMEOUT(w->CodecPanel()->currentIndex(), page, testwaits::kWorkMs);
        // The count follows the list and the selection.
        QCOMPARE(w->filecountLabel()->text(),
                 GlobalFunctions::countText(int(expected.size()), int(w->selectionIndexes().size())));
    }

    // The menu acts on the right-clicked cell, whatever the selection; a dismissed menu changes
    // nothing.
    void contextMenu_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("marks");
        const QString ready = Translations::_Ready();
        QTest::newRow("mark an unselected cell")
            << 2 << Translations::_MarkasConverted() << QStringList{"", ready, ready};
        QTest::newRow("unmark a marked one")
            << 1 << Translations::_UnMarkasConverted() << QStringList{"", "", ""};
        QTest::newRow("unmark an unmarked one")
            << 0 << Translations::_UnMarkasConverted() << QStringList{"", ready, ""};
        QTest::newRow("dismissed") << 2 << QString() << QStringList{"", ready, ""};
    }
    void contextMenu() {
        QFETCH(int, row);
        QFETCH(QString, choice);
        QFETCH(QStringList, marks);
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, photos.mid(0, 3));
        w->files()->setSubtitle(b->browserModel()->idAt(1), Translations::_Ready());
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, cellCentre(b, 0));
        QStringList offered;
        batch::batchHooks().choosePopupItem = [&](const QStringList& items) {
            offered = items;
            return choice;
        };
        const QPoint at = cellCentre(b, row);
        QTest::mouseClick(b->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, b->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(b->viewport(), &menu);
        QCOMPARE(offered,
                 QStringList({Translations::_MarkasConverted(), Translations::_UnMarkasConverted()}));
        QStringList subtitles;
        for (const FileList::Entry& e : w->files()->entries())
            subtitles << e.subtitle;
        QCOMPARE(subtitles, marks);
        QTRY_COMPARE_WITH_TIMEOUT(b->model()->data(b->model()->index(row, 0), FileListModel::SubtitleRole).toString(),
                     marks[row], testwaits::kWorkMs);
        QCOMPARE(w->selectionIndexes(), QVector<int>{0});
    }

    // A double click shows the popup for that file at the mouse; another double click while it
    // shows changes nothing; a selection change closes it.
    void doubleClickShowsTheInfoPopup() {
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, photos.mid(0, 3));
        const QPoint at = cellCentre(b, 1);
        const auto doubleClick = [&](QPoint p) {
            // As the system delivers one: a click, then the second press as a double click.
            QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, p);
        };
        doubleClick(at);
        QVERIFY(GlobalProperties::PopupShown);
        auto* popup = qobject_cast<QWidget*>(GlobalProperties::m.data());
        QVERIFY(popup);
        QCOMPARE(popup->parentWidget(), static_cast<QWidget*>(w));
        QVERIFY(popup->findChild<QLabel*>("ImageInfoText")->text().contains("Dimensions: 320x240"));
        QCOMPARE(w->mapFromGlobal(b->viewport()->mapToGlobal(at)),
                 QPoint(GlobalProperties::mouseposX, GlobalProperties::mouseposY));
        QVERIFY(w->PopupTimer()->isActive());
        doubleClick(at + QPoint(3, 3));
        QCOMPARE(qobject_cast<QWidget*>(GlobalProperties::m.data()), popup);
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, cellCentre(b, 0));
        QVERIFY(!GlobalProperties::PopupShown);
        QVERIFY(!GlobalProperties::m);
    }

    // The settings window takes its picture from the browser's selection.
    void settingsWindowSeesTheSelection() {
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, photos.mid(0, 3));
        QVERIFY(!settings::hasSelection());
        QCOMPARE(settings::firstSelectedImagePath(), QString());
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, cellCentre(b, 2));
        QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(b, 1));
        QVERIFY(settings::hasSelection());
        QCOMPARE(settings::firstSelectedImagePath(), photos[1]);
        QCOMPARE(w->filecountLabel()->text(), QStringLiteral("3 Files (2 Selected)"));
    }

    // The zoom slider sets the cell size: larger cells, fewer on the screen, larger thumbnails.
    void zoomSliderSizesTheCells() {
        MainWindow* w = MainWindow::existing();
        MyIKImageBrowserViewMBS* b = showFiles(w, photos);
        w->ZoomSlider()->setValue(0);
        QCOMPARE(b->zoomValue(), 0.0);
        const QSize small = b->gridSize();
        const int smallSide = b->thumbnailSide();
        w->ZoomSlider()->setValue(100);
        QCOMPARE(b->zoomValue(), 1.0);
        QVERIFY(b->gridSize().width() > 2 * small.width());
        QVERIFY(b->thumbnailSide() > 4 * smallSide);
        const int side = b->thumbnailPixelSide();
        QTRY_VERIFY_WITH_TIMEOUT(b->browserModel()->hasThumbnail(b->browserModel()->idAt(0), side),
                                 testwaits::kWorkMs);
    }
};

VANTRELL_APP_TEST_MAIN(TestBrowser)
#include "test_browser.moc"
