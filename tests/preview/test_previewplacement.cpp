// Where the preview goes among the program's windows, on a desktop screen (1600 x 1000) and a
// laptop one (1366 x 768, right of it): floating over the main window, beside the settings
// window in the screen's free area and never over its controls, wherever the settings window
// stands; and the picture going when the file list loses the file shown.

#include "preview/PreviewFixtures.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "TestWaits.h"

#include "batch/MainWindowLink.h"
#include "core/FileList.h"
#include "settings/PagePanel.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsTestUtil.h"
#include "widgets/HUDButton.h"
#include "widgets/HudTestUtil.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace previewtest;

namespace {

// The main window as the preview sees it: a plain window with the file list.
class MainStandIn : public batch::MainWindowLink {
public:
    MainStandIn() {
        window.resize(846, 520);
        install(this);
    }
    QWidget* widget() override { return &window; }
    FileList* files() const override { return &list; }
    QTimer* timerProgressUpdate() const override { return nullptr; }
    QStackedWidget* CodecPanel() const override { return nullptr; }
    void focusBrowser() override {}
    QLabel* filecountLabel() const override { return nullptr; }
    int selectionCount() const override { return 1; }
    int Left() const override { return window.x(); }
    int Top() const override { return window.y(); }
    int Width() const override { return window.width(); }
    int Height() const override { return window.height(); }
    void setLeft(int) override {}
    void setTop(int) override {}
    void setWidth(int) override {}
    void setHeight(int) override {}
    void fitToScreens() override {}

    QWidget window;
    mutable FileList list;
};

bool settle(PreviewWindow* p) {
    return QTest::qWaitFor(
        [p] {
            return !p->scheduler().busy() && p->lastPicture().generation == p->scheduler().requestCount();
        },
        30000);
}

void select(const QString& path) {
    settings::hooks().hasSelection = [path] { return !path.isEmpty(); };
    settings::hooks().firstSelectedImagePath = [path] { return path; };
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

} // namespace

class TestPreviewPlacement : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString wide_, tall_;
    std::unique_ptr<MainStandIn> main_;

    SettingsWindow* freshSettings() {
        PreviewWindow::destroyInstance();
        settings::PreviewToggle::instance().setTogglePreview(false);
        SettingsWindow* w = settingstest::freshWindow();
        preview::installLinks();
        w->PagePanel1()->setValue(1);
        return w;
    }

    PreviewWindow* openOn(SettingsWindow* w, const QString& path) {
        select(path);
        hudtest::press(w->HUDButton4(), QPointF(50, 9));
        hudtest::release(w->HUDButton4(), QPointF(50, 9));
        PreviewWindow* p = PreviewWindow::existing();
        if (p) settle(p);
        return p;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        wide_ = photoJpeg(tmp_.filePath("DSC_0412.jpg"), 3000, 2000);
        tall_ = photoJpeg(tmp_.filePath("IMG_5120.jpg"), 3000, 2000, 6); // shown 2000 x 3000
        QVERIFY(!wide_.isEmpty() && !tall_.isEmpty());
        main_ = std::make_unique<MainStandIn>();
        main_->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main_->window));
    }

    void cleanupTestCase() {
        PreviewWindow::destroyInstance();
        SettingsWindow::destroyInstance();
        main_.reset();
    }

    // Transient for the main window, as the settings window is: a click there does not bury it.
    void floatsOverTheMainWindow() {
        SettingsWindow* w = freshSettings();
        w->show();
        PreviewWindow* p = openOn(w, wide_);
        QVERIFY(p && p->isVisible());
        QVERIFY(p->windowHandle());
        QCOMPARE(p->windowHandle()->transientParent(), main_->window.windowHandle());
    }

    // On each screen, with the settings window at its left, middle and right, a wide and a tall
    // photo: the preview lies inside the screen's available area, off the settings window.
    void besideTheSettingsWindow_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<double>("at"); // the settings window's left, as a share of the free width
        QTest::addColumn<bool>("tall");
        for (const char* screen : {"desk", "laptop"})
            for (double at : {0.0, 0.35, 0.5, 1.0})
                for (bool tall : {false, true})
                    QTest::newRow(qPrintable(
                        QString("%1, settings at %2, %3").arg(screen).arg(at).arg(tall ? "tall" : "wide")))
                        << QString(screen) << at << tall;
    }
    void besideTheSettingsWindow() {
        QFETCH(QString, screen);
        QFETCH(double, at);
        QFETCH(bool, tall);
        QScreen* s = screenNamed(screen);
        QVERIFY(s);
        const QRect area = s->availableGeometry();
        SettingsWindow* w = freshSettings();
        w->show();
        const int left = area.left() + int(at * (area.width() - w->frameGeometry().width()));
        w->move(left, area.top() + 30);
        QTRY_COMPARE_WITH_TIMEOUT(w->screen(), s, testwaits::kWorkMs);

        PreviewWindow* p = openOn(w, tall ? tall_ : wide_);
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->screen(), s);
        const QRect frame = p->frameGeometry(), settings = w->frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QString("preview %1,%2 %3x%4 outside %5x%6")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        QVERIFY2(!frame.intersects(settings),
                 qPrintable(QString("preview %1..%2 over the settings window %3..%4")
                                .arg(frame.left())
                                .arg(frame.right())
                                .arg(settings.left())
                                .arg(settings.right())));
        // Sized to the room it has, the picture drawn at its own size.
        QCOMPARE(p->out()->pictureRect().size(), p->previewImage().size());
    }

    // The file list losing the photo shown: the picture goes with the pass in work; a copy of
    // the same file still in the list keeps it.
    void fileLeavingTheListClearsThePicture() {
        SettingsWindow* w = freshSettings();
        w->show();
        const QVector<quint64> ids = main_->list.append({wide_, wide_, tall_});
        PreviewWindow* p = openOn(w, wide_);
        QVERIFY(!p->previewImage().isNull());
        main_->list.remove({ids[0]});
        QTest::qWait(0);
        QCOMPARE(p->shownPath(), wide_);
        QVERIFY(!p->previewImage().isNull());

        p->Update(); // a pass in work when the file goes
        main_->list.remove({ids[1]});
        QTRY_VERIFY_WITH_TIMEOUT(p->shownPath().isEmpty(), testwaits::kWorkMs);
        QVERIFY(p->previewImage().isNull());
        // Nothing of the stopped pass comes afterwards (bounded wait: a second).
        QTest::qWait(1000);
        QVERIFY(p->previewImage().isNull());
        QVERIFY(!p->scheduler().busy());
        main_->list.remove({ids[2]});
    }
};

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1},
                                {"name": "laptop", "x": 1600, "y": 0, "width": 1366, "height": 768, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestPreviewPlacement t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_previewplacement.moc"
