// The whole program in one process, as a user runs it: a folder of photos with a damaged one is
// dropped on the main window; in the settings window the user picks PNG, a width of 320 pixels and
// a text watermark; Convert on the toolbar opens the output sheet, where a folder is chosen and
// the batch started; the real engine converts everything to the end. The outputs have the chosen
// format and size (upright photos too), carry the watermark, the entries read "Ready", and the
// damaged file is reported and stays in the list, unmarked, its file untouched.
#include "AppTestUtil.h"
#include "DropEvents.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/BatchEnd.h"
#include "app/FileListModel.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "app/ToolbarButtons.h"
#include "batch/BatchHooks.h"
#include "batch/StartSheet.h"
#include "core/Translations.h"
#include "engine/encoderEngine.h"
#include "imaging/SourceFixtures.h"
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/PagePanel.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

using apptest::clickTab;
using apptest::type;

// Clicks a popup and, once its menu is open, the row with this text.
void choose(HUDPopupMenu* popup, const QString& row) {
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == row) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(10, popup->height() / 2));
    QVERIFY2(chosen, qPrintable(row));
}

int header(const QString& path, const char* field) {
    return QString::fromUtf8(fixtures::run("vipsheader", {"-f", field, path})).trimmed().toInt();
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropConvertAndReport() {
        QTemporaryDir tmp;
        const QString roll = tmp.filePath("Holiday");
        const QStringList photos = photofixtures::writeFolder(roll, 7, 640, 480); // IMG_0007 is shot upright
        const QString damaged = photofixtures::writeDamaged(QDir(roll).filePath("IMG_0008.JPG"));
        const QByteArray damagedBytes = fixtures::readBytes(damaged);
        const QString out = tmp.filePath("Converted");
        QDir().mkpath(out);
        batch::batchHooks().chooseFolder = [&](QWidget*, const QString&, const QString&, const QString&) {
            return out;
        };
        BatchEnd::hooks().applicationActive = [] { return true; };

        // The drop.
        MainWindow* w = apptest::freshWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        std::unique_ptr<QMimeData> mime(droptest::filesMime({roll}));
        const QPoint at = w->CodecPanel()->mapTo(w, w->CodecPanel()->rect().center());
        QVERIFY(droptest::sendDrop(w, mime.get(), at));
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 8, testwaits::kWorkMs);
        QTRY_COMPARE_WITH_TIMEOUT(w->CodecPanel()->currentIndex(), 1, testwaits::kWorkMs);
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
        QCOMPARE(browser->model()->rowCount(), 8);
        // The browser itself has the keys (select all, delete, arrows, Quick Look) at once.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(browser),
                                  testwaits::kWorkMs);

        // The settings window: PNG, Scale to a width of 320 pixels, a text watermark.
        NSToolbarMain* toolbar = w->MainToolbar();
        QTest::mouseClick(toolbar->BtSettings, Qt::LeftButton, {}, toolbar->BtSettings->rect().center());
        SettingsWindow* s = SettingsWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), testwaits::kWorkMs);
        choose(s->encodeFormat(), "PNG");
        choose(s->encodeResolution(), "Scale");
        QVERIFY(s->encodeWidth()->isEnabled());
        type(s->encodeWidth(), "320");
        clickTab(s->HUDToolbar21(), 2); // Filters: the adjustment side
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 1, testwaits::kWorkMs);
        clickTab(s->HUDToolbar1(), 3); // Watermark
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel2()->Value(), 2, testwaits::kWorkMs);
        QTest::mouseClick(s->encodeTextWatermark(), Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(s->encodeTextWatermark()->Value());
        type(s->WatermarkTXT(), "Lisbon 2014");

        // Convert, a folder in the sheet, Convert in the sheet.
        QTest::mouseClick(toolbar->BtConvert, Qt::LeftButton, {}, toolbar->BtConvert->rect().center());
        StartSheet* sheet = StartSheet::instance();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), testwaits::kWorkMs);
        QVERIFY(!s->isVisible());
        QCOMPARE(sheet->ProgressBar1->maximum(), 8);
        QTest::mouseClick(sheet->PushButton3, Qt::LeftButton);
        QCOMPARE(GlobalProperties::outputFolder(), out);
        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalProperties::isConverting, testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!w->timerProgressUpdate()->isActive(), testwaits::kWorkMs);
        QVERIFY(!GlobalProperties::isConverting);

        // The outputs: PNG, 320 wide, the height by the upright picture's proportions.
        const QString folder = QDir(out).filePath(sheet->DestinationFolderName->text());
        const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
        for (const QString& photo : photos) {
            const QString output = QDir(folder).filePath(QFileInfo(photo).completeBaseName() + ".png");
            QVERIFY2(QFile::exists(output), qPrintable(output));
            QVERIFY(fixtures::readBytes(output).startsWith("\x89PNG"));
            QCOMPARE(header(output, "width"), 320);
            const bool upright = photo.endsWith("IMG_0007.JPG");
            QVERIFY(std::abs(header(output, "height") - (upright ? 427 : 240)) <= 1);
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 7);

        // The watermark is on them: the same conversion without it gives other pixels.
        {
            FileList again;
            again.append({photos.first()});
            auto plain = std::make_shared<encoderEngine>(&again);
            static_cast<engine::EngineSettings&>(*plain) = *engine;
            plain->encodeTextWatermark = false;
            const QString plainOut = tmp.filePath("Plain");
            QDir().mkpath(plainOut);
            GlobalProperties::setOutputFolder(plainOut);
            plain->start();
            QVERIFY(plain->wait(60000));
            const QString a = QDir(folder).filePath("IMG_0001.png");
            const QString b =
                QDir(QDir(plainOut).filePath(sheet->DestinationFolderName->text())).filePath("IMG_0001.png");
            const vips::VImage with = vips::VImage::new_from_file(a.toUtf8().constData());
            const vips::VImage without = vips::VImage::new_from_file(b.toUtf8().constData());
            const double differing = ((with - without).abs() > 40).bandor().avg() / 255.0;
            QVERIFY2(differing > 0.005, qPrintable(QString::number(differing)));
            QCOMPARE(engine->WatermarkTXT, QStringLiteral("Lisbon 2014"));
        }

        // The list: every photo "Ready", the damaged file unmarked and still there.
        const QString ready = Translations::_Ready();
        FileListModel* model = browser->browserModel();
        QCOMPARE(w->files()->count(), 8);
        for (int r = 0; r < model->rowCount(); ++r) {
            const bool bad = model->pathAt(r) == damaged;
            QTRY_COMPARE_WITH_TIMEOUT(model->data(model->index(r), FileListModel::SubtitleRole).toString(),
                                      bad ? QString() : ready, testwaits::kWorkMs);
        }
        QCOMPARE(fixtures::readBytes(damaged), damagedBytes);

        // The damaged file is reported with its reason.
        BatchReport* report = BatchReport::current();
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->rows()->rowCount(), 1);
        QCOMPARE(report->rows()->item(0, 0)->toolTip(), damaged);
        QVERIFY(report->rows()->item(0, 1)->text().startsWith("Not converted: "));
        QVERIFY(report->heading()->text().startsWith("1 of 8 files could not be converted."));
        BatchEnd::resetHooks();
    }
};

VANTRELL_APP_TEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
