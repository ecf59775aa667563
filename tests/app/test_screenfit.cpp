// Where the program's windows open on the screens people have, with the frames a window manager
// draws: under Xvfb with openbox, on screens of 1024 x 768 and 1366 x 768 with a task bar along
// the bottom, the whole program with a tall portrait photo selected. The settings window, opened
// from the toolbar (also when the main window was left low on the screen in the last session),
// lies with its frame inside the available area on its Image and Filters pages; the live preview
// does, also after a tall crop has made it taller; the crop and watermark-position editors do,
// beside the settings window without covering any of its controls, and the crop editor shows the
// whole text of its labels and check box. The titles the window manager shows are the windows'
// own.
//
// Each screen size runs in a process of its own, on a display of its own that it starts (the
// server picks a free one, so runs side by side never meet); skipped where Xvfb or openbox is
// not installed.
#include "AppTestUtil.h"
#include "FramedScreen.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/AboutWindow.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "batch/BatchLinks.h"
#include "batch/GlobalFunctions.h"
#include "editors/CropWindow.h"
#include "editors/EditorLinks.h"
#include "editors/WatermarkWindow.h"
#include "imaging/Image.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/PagePanel.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using framedscreen::rectText;

namespace {

using apptest::clickTab;
using apptest::previewSettled;
using apptest::type;

} // namespace

// The checks, in a process on the display the driver below started.
class TestWindowsOnScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString portrait_, landscape_;
    std::unique_ptr<framedscreen::Panel> panel_;
    QRect area_;

    // A frame inside the available area, the window framed and shown. The window system reports
    // a size or place the program asked for a moment after it asked, so the test waits for it.
    void checkInside(QWidget* w, const QString& what) {
        QVERIFY2(framedscreen::waitFramed(w), qPrintable(what + " was not framed"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            area_.contains(framedscreen::frameOf(w)),
            qPrintable(QStringLiteral("%1: frame %2 outside the available area %3")
                           .arg(what, rectText(framedscreen::frameOf(w)), rectText(area_))),
            testwaits::kWorkMs);
    }
    // A control shown whole inside the available area, where the pointer reaches it.
    void checkReachable(QWidget* c, const QString& what) {
        const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
        QVERIFY2(
            c->isVisible() && area_.contains(global),
            qPrintable(QStringLiteral("%1 at %2, area %3").arg(what, rectText(global), rectText(area_))));
    }
    void checkNoControlCovered(QWidget* editor, const QString& what) {
        const SettingsWindow* s = SettingsWindow::existing();
        auto covered = [&] { return framedscreen::controlsUnder(s, framedscreen::frameOf(editor)); };
        QTRY_VERIFY2_WITH_TIMEOUT(
            covered().isEmpty(),
            qPrintable(QStringLiteral("%1 at %2 covers %3 of the settings window at %4")
                           .arg(what, rectText(framedscreen::frameOf(editor)),
                                covered().join(QStringLiteral(", ")), rectText(framedscreen::frameOf(s)))),
            testwaits::kWorkMs);
    }

    // A new main window as the program opens it, with both photos listed and the portrait selected.
    MainWindow* openProgram(bool freshPreferences) {
        delete CropWindow::existing();
        delete WatermarkWindow::existing();
        PreviewWindow::destroyInstance();
        MainWindow* w = nullptr;
        if (freshPreferences) {
            w = apptest::freshWindow();
        } else {
            // As at the next start: the preferences the last session saved stay.
            delete MainWindow::existing();
            SettingsWindow::destroyInstance();
            w = MainWindow::instance();
        }
        batch::installLinks();
        editors::installLinks();
        preview::installLinks();
        if (!framedscreen::waitFramed(w)) return nullptr;
        GlobalProperties::bestanden = {landscape_, portrait_};
        GlobalFunctions::processDroppedImages();
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
        if (!browser ||
            !QTest::qWaitFor([&] { return browser->model()->rowCount() == 2; }, testwaits::kWorkMs))
            return nullptr;
        const QRect cell = browser->visualRect(browser->model()->index(1, 0));
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, cell.center());
        return w->selectionIndexes() == QVector<int>{1} ? w : nullptr;
    }

    SettingsWindow* openSettings(MainWindow* w) {
        NSToolbarMain* toolbar = w->MainToolbar();
        QTest::mouseClick(toolbar->BtSettings, Qt::LeftButton, {}, toolbar->BtSettings->rect().center());
        SettingsWindow* s = SettingsWindow::existing();
        if (s && framedscreen::waitFramed(s)) return s;
        if (s)
            qWarning("settings window: visible %d, exposed %d, geometry %s, frame %s", s->isVisible(),
                     s->windowHandle() && s->windowHandle()->isExposed(), qPrintable(rectText(s->geometry())),
                     qPrintable(rectText(framedscreen::frameOf(s))));
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        panel_ = std::make_unique<framedscreen::Panel>();
        QVERIFY(panel_->set());
        QTRY_VERIFY_WITH_TIMEOUT(panel_->reserved(), testwaits::kWorkMs);
        area_ = panel_->availableArea();
        const QList<QByteArray> size = qgetenv("VANTRELL_FIT_SCREEN").split('x');
        QCOMPARE(size.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(),
                 QSize(size[0].toInt(), size[1].toInt()));
        // A phone photo held upright (stored landscape, Orientation 6): taller than these screens.
        imaging::ensureVips();
        portrait_ = photofixtures::writePhoto(dir_.filePath("IMG_2041.JPG"), 1800, 1200, 3, 6);
        landscape_ = photofixtures::writePhoto(dir_.filePath("IMG_2040.JPG"), 1800, 1200, 2);
    }

    void cleanupTestCase() {
        delete CropWindow::existing();
        delete WatermarkWindow::existing();
        PreviewWindow::destroyInstance();
        delete AboutWindow::existing();
    }

    // The main window left low on the screen in the last session: the settings window, placed
    // 70 below its top, comes up onto the screen when shown.
    void settingsWindowBelowAMainWindowLeftLow() {
        MainWindow* w = openProgram(true);
        QVERIFY(w);
        const QRect frame = framedscreen::frameOf(w);
        const QPoint low(area_.right() + 1 - frame.width(), area_.bottom() + 1 - frame.height());
        w->move(low);
        QTRY_COMPARE_WITH_TIMEOUT(framedscreen::frameOf(w).topLeft(), low, testwaits::kWorkMs);
        w->close(); // the preferences keep its frame
        w = openProgram(false);
        QVERIFY(w);
        // By the rule alone, its bottom would lie below the screen's.
        const SettingsWindow* placed = SettingsWindow::existing();
        QVERIFY(placed && !placed->isVisible());
        QVERIFY2(placed->pos().y() + placed->height() > area_.bottom(),
                 qPrintable(rectText(placed->geometry())));
        SettingsWindow* s = openSettings(w);
        QVERIFY(s);
        checkInside(s, QStringLiteral("settings window"));
        QCOMPARE(s->size(), QSize(400, 548));
        checkReachable(s->encodeVerticalMirror(), QStringLiteral("Vertical Mirror"));
    }

    // The program as it opens: the settings window on its Image and Filters pages, then, closed
    // and left where part of it is off the screen, shown again.
    void settingsWindowOnItsPages() {
        MainWindow* w = openProgram(true);
        QVERIFY(w);
        SettingsWindow* s = openSettings(w);
        QVERIFY(s);
        checkInside(s, QStringLiteral("settings window"));
        checkReachable(s->encodeVerticalMirror(), QStringLiteral("Vertical Mirror"));
        clickTab(s->HUDToolbar21(), 2); // Filters
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 1, testwaits::kWorkMs);
        checkReachable(s->HUDButton4(), QStringLiteral("the Preview button"));
        checkReachable(s->Canvas1(), QStringLiteral("the OFF/ON switch"));

        s->close();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isVisible(), testwaits::kWorkMs);
        s->move(s->x(), area_.bottom() - 120);
        s = openSettings(w);
        QVERIFY(s);
        checkInside(s, QStringLiteral("settings window shown again"));
        checkReachable(s->HUDButton4(), QStringLiteral("the Preview button"));
    }

    // The preview beside the settings window, and after a crop that leaves a tall picture.
    void previewOnTheScreen() {
        SettingsWindow* s = SettingsWindow::existing();
        QVERIFY(s && s->isVisible() && s->PagePanel1()->Value() == 1);
        QTest::mouseClick(s->HUDButton4(), Qt::LeftButton, {}, QPoint(50, 9));
        PreviewWindow* p = PreviewWindow::existing();
        QVERIFY(p);
        QTRY_VERIFY_WITH_TIMEOUT(previewSettled(p) && !p->previewImage().isNull(), testwaits::kWorkMs);
        checkInside(p, QStringLiteral("preview"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !framedscreen::frameOf(p).intersects(framedscreen::frameOf(s)),
            qPrintable(rectText(framedscreen::frameOf(p)) + " over " + rectText(framedscreen::frameOf(s))),
            testwaits::kWorkMs);
        const QSize before = p->size();

        // A crop of half the width, the whole height: the preview grows taller than wide.
        clickTab(s->HUDToolbar1(), 4); // Back
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 0, testwaits::kWorkMs);
        s->encodeResolution()->setListIndex(2);
        s->encodeUnit()->setListIndex(1);
        type(s->encodeCropPosX(), "25");
        type(s->encodeCropPosY(), "0");
        type(s->encodeCropWidth(), "50");
        type(s->encodeCropHeight(), "100");
        QTRY_VERIFY_WITH_TIMEOUT(previewSettled(p) && p->size() != before, testwaits::kWorkMs);
        QVERIFY2(p->height() > 2 * p->width(), qPrintable(rectText(p->geometry())));
        checkInside(p, QStringLiteral("preview after a tall crop"));
        QCOMPARE(framedscreen::shownTitle(p), QStringLiteral("Preview"));
    }

    // Edit Cropping with the preview open: the editor on a side of the settings window with room
    // for it, inside the screen, its texts whole.
    void cropEditorOnTheScreen() {
        SettingsWindow* s = SettingsWindow::existing();
        QVERIFY(s && s->HUDButton1()->isVisible());
        QTest::mouseClick(s->HUDButton1(), Qt::LeftButton, {}, QPoint(10, 8));
        CropWindow* c = CropWindow::existing();
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(!c->loading() && !c->CropImage.isNull(), testwaits::kWorkMs);
        checkInside(c, QStringLiteral("crop editor"));
        checkNoControlCovered(c, QStringLiteral("crop editor"));
        QCOMPARE(c->pictureSize, QSize(1200, 1800));
        // The canvas in the picture's proportions under the strip.
        QVERIFY(std::abs(c->Canvas1()->width() * 1.5 - c->Canvas1()->height()) <= 2);
        QCOMPARE(c->Canvas1()->y(), c->strip().at(c->width()));
        for (QLabel* l : {c->Label6(), c->Label7(), c->Label8(), c->Label9()}) {
            QVERIFY2(c->rect().contains(l->geometry()) &&
                         l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                     qPrintable(l->text() + " in " + rectText(l->geometry())));
        }
        HUDCheckbox* box = c->RecKeepAspectRatio();
        QVERIFY2(c->rect().contains(box->geometry()) &&
                     box->fontMetrics().horizontalAdvance(box->Caption()) + 57 <= box->width(),
                 qPrintable(rectText(box->geometry())));
        QCOMPARE(framedscreen::shownTitle(c), QStringLiteral("Crop"));
        delete c;
    }

    void watermarkEditorOnTheScreen() {
        SettingsWindow* s = SettingsWindow::existing();
        clickTab(s->HUDToolbar21(), 2); // Filters
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1()->Value(), 1, testwaits::kWorkMs);
        clickTab(s->HUDToolbar1(), 3); // Watermark
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel2()->Value(), 2, testwaits::kWorkMs);
        QTest::mouseClick(s->encodeTextWatermark(), Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(s->encodeTextWatermark()->Value());
        type(s->WatermarkTXT(), "Lisbon 2014");
        QTest::mouseClick(s->ButtonSetWaterMarkPos(), Qt::LeftButton, {}, QPoint(10, 8));
        WatermarkWindow* e = WatermarkWindow::existing();
        QVERIFY(e);
        QTRY_VERIFY_WITH_TIMEOUT(e->isVisible() && !e->loading() && !e->PositionBackgroundPic.isNull(),
                                 testwaits::kWorkMs);
        checkInside(e, QStringLiteral("watermark-position editor"));
        checkNoControlCovered(e, QStringLiteral("watermark-position editor"));
        QCOMPARE(framedscreen::shownTitle(e), QStringLiteral("Watermark Position"));
        delete e;
    }

    void aboutPanelOnTheScreen() {
        AboutWindow* a = AboutWindow::instance();
        a->showAndRaise();
        checkInside(a, QStringLiteral("About panel"));
        QCOMPARE(framedscreen::shownTitle(a), QStringLiteral("About Vantrell"));
        a->hide();
    }
};

// The driver: for each screen size, a display with openbox and the checks above run on it.
class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onScreen_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 768") << QSize(1024, 768);
        QTest::newRow("1366 x 768") << QSize(1366, 768);
    }
    void onScreen() {
        QFETCH(QSize, size);
        const QString missing = framedscreen::missingTools();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));
        framedscreen::Display display(size);
        QVERIFY2(!display.name().isEmpty(), "Xvfb or openbox did not start");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VANTRELL_FIT_SCREEN"),
                   QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(testwaits::kWorkMs));
        // Its own waits are bounded; this only ends a run that hangs.
        QVERIFY(child.waitForFinished(10 * testwaits::kWorkMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("VANTRELL_FIT_SCREEN")) return apptest::runAppTest<TestWindowsOnScreen>(argc, argv);
    QCoreApplication app(argc, argv);
    TestScreenFit t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_screenfit.moc"
