// The editors inside the whole program: two photos listed in the main window's browser, the second
// selected with the mouse, the settings window opened from the toolbar; Edit Cropping and Set Pos
// open their editors on the selected photo, and with nothing selected they say so.
#include "EditorTestUtil.h"
#include "TestWaits.h"

#include "../app/AppTestUtil.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "batch/GlobalFunctions.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

class TestEditorsInProgram : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void editorsOpenOnTheSelectedPhoto() {
        const QString wide = cameraJpeg(gradientPicture(800, 600), dir_.filePath("wide.jpg"));
        const QString tall = cameraJpeg(gradientPicture(600, 900), dir_.filePath("tall.jpg"));
        MainWindow* w = apptest::freshWindow();
        editors::installLinks();
        GlobalProperties::bestanden = {wide, tall};
        GlobalFunctions::processDroppedImages();
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
        QVERIFY(browser);
        QTRY_COMPARE_WITH_TIMEOUT(browser->model()->rowCount(), 2, testwaits::kWorkMs);

        NSToolbarMain* toolbar = w->MainToolbar();
        QTest::mouseClick(toolbar->BtSettings, Qt::LeftButton, {}, toolbar->BtSettings->rect().center());
        SettingsWindow* s = SettingsWindow::existing();
        QTRY_VERIFY_WITH_TIMEOUT(s && s->isVisible(), testwaits::kWorkMs);
        s->encodeResolution()->setListIndex(2); // Crop

        // Nothing selected: the message, no editor.
        browser->clearSelection();
        apptest::Messages messages;
        click(s->HUDButton1());
        QCOMPARE(messages.texts, QStringList{"No image file selected to crop"});
        QVERIFY(!CropWindow::existing());

        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                          browser->visualRect(browser->model()->index(1, 0)).center());
        QCOMPARE(w->selectionIndexes(), QVector<int>{1});
        CropWindow* c = openCropEditor(s);
        QVERIFY(c);
        QCOMPARE(c->pictureSize, QSize(600, 900));
        // 600 wide where the screen has room; here as high as the screen leaves, the canvas 2:3.
        const QRect area = c->screen()->availableGeometry();
        QVERIFY(area.contains(c->frameGeometry()));
        QCOMPARE(c->height(), editors::editorHeight(c->width(), 600.0 / 900.0, c->strip().at(c->width())));
        delete c;

        s->encodeTextWatermark()->setValue(true);
        WatermarkWindow* e = openWatermarkEditor(s);
        QVERIFY(e);
        QVERIFY(area.contains(e->frameGeometry()));
        QCOMPARE(e->height(), editors::editorHeight(e->width(), 600.0 / 900.0, 0));
        QVERIFY(!e->PositionwaterparkPic.isNull());
        delete e;
        QVERIFY(messages.texts.size() == 1);
    }
};

VANTRELL_APP_TEST_MAIN(TestEditorsInProgram)
#include "test_editorsinprogram.moc"
