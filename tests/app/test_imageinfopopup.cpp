// The image-info popup: its lines and text heights for pictures as users have them (a phone
// photo shot upright, PNGs with and without a stored density, a grey TIFF, a file that is no
// picture), the orientation texts, and the popup itself: where its arrow points, one at a time,
// closed by its timer.
#include "AppTestUtil.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/ImageInfoPopup.h"
#include "batch/GlobalFunctions.h"
#include "imaging/SourceFixtures.h"

#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QString sizeText(const QString& path) {
    return GlobalFunctions::ConvertToMB(std::uint64_t(QFileInfo(path).size()));
}

} // namespace

class TestImageInfoPopup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString file(const QString& name) { return dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        // A phone photo shot upright: stored 64 x 48 with Orientation 6, 72 DPI, a profile.
        photofixtures::writePhoto(file("a.jpeg"), 64, 48, 1, 6, profiles::adobeLike());
        // A PNG as a screenshot tool writes it: no density, no profile.
        const vips::VImage rgb = fixtures::gradient(40, 30);
        rgb.pngsave(file("stored.png").toUtf8().constData());
        QVERIFY(fixtures::writeBytes(file("screenshot.png"),
                                     fixtures::pngWithoutPhys(fixtures::readBytes(file("stored.png")))));
        // A PNG with alpha and 300 DPI.
        fixtures::gradient(40, 30, 4)
            .copy(vips::VImage::option()->set("xres", 300 / 25.4)->set("yres", 300 / 25.4))
            .pngsave(file("logo.png").toUtf8().constData());
        // A scanned grey TIFF with its profile at 300 DPI.
        fixtures::withProfile(fixtures::gradient(40, 30, 1), profiles::grey18())
            .copy(vips::VImage::option()->set("xres", 300 / 25.4)->set("yres", 300 / 25.4))
            .tiffsave(file("scan.tif").toUtf8().constData());
        QVERIFY(fixtures::writeBytes(file("notes.jpg"), "not a picture at all\n"));
    }

    void init() {
        GlobalFunctions::HidePopup();
        apptest::freshWindow();
    }

    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("height");
        // Its upright size, as the batch writes it.
        QTest::newRow("turned JPEG with profile and density")
            << "a.jpeg"
            << QStringList{"Kind: JPEG",
                           "Dimensions: 48x64",
                           "Orientation: Rotated 90° CCW",
                           "Color space: RGB",
                           "Color Profile: Test Adobe RGB-like",
                           "Depth: 72 DPI",
                           "Alpha Channel: No"}
            << 145;
        QTest::newRow("PNG without a stored density")
            << "screenshot.png"
            << QStringList{"Kind: PNG", "Dimensions: 40x30", "Orientation: Normal", "Color space: RGB",
                           "Alpha Channel: No"}
            << 95;
        QTest::newRow("PNG with alpha at 300 DPI")
            << "logo.png" << QStringList{"Kind: PNG",        "Dimensions: 40x30", "Orientation: Normal",
                                         "Color space: RGB", "Depth: 300 DPI",    "Alpha Channel: Yes"}
            << 115;
        QTest::newRow("grey TIFF with profile") << "scan.tif"
                                                << QStringList{"Kind: TIF",
                                                               "Dimensions: 40x30",
                                                               "Orientation: Normal",
                                                               "Color space: Gray",
                                                               "Color Profile: Test Gray Gamma 1.8",
                                                               "Depth: 300 DPI",
                                                               "Alpha Channel: No"}
                                                << 145;
        QTest::newRow("no picture") << "notes.jpg"
                                    << QStringList{"Kind: JPG", "Dimensions: 0x0", "Orientation: Normal",
                                                   "Color space: ", "Alpha Channel: No"}
                                    << 95;
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(int, height);
        const ImageInfo info = readImageInfo(file(name));
        lines << "Filesize: " + sizeText(file(name));
        QCOMPARE(imageInfoText(info).split('\n'), lines);
        QCOMPARE(imageInfoTextHeight(info), height);
    }

    void orientationTexts_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        const char* texts[] = {"Normal",
                               "Normal",
                               "Image flipped",
                               "Rotated 180°",
                               "Image flipped, Rotated 180°",
                               "Image flipped, Rotated CW 90°",
                               "Rotated 90° CCW",
                               "Image flipped, Rotated CCW 90°",
                               "Rotated 90° CW",
                               "Normal"};
        for (int v = 0; v <= 9; ++v)
            QTest::addRow("%d", v) << v << QString::fromUtf8(texts[v]);
    }
    void orientationTexts() {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(orientationText(value), text);
    }

    // The popup points its arrow at the given point, below it where there is room and above it
    // near the window's bottom; its text field and view have the sizes of its text.
    void popupPointsAtThePoint_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("below");
        QTest::newRow("top left") << QPoint(60, 120) << true;
        QTest::newRow("near the bottom") << QPoint(400, 450) << false;
    }
    void popupPointsAtThePoint() {
        QFETCH(QPoint, at);
        QFETCH(bool, below);
        MainWindow* w = MainWindow::existing();
        w->resize(846, 520);
        GlobalFunctions::ShowPOPUP1(at.x(), at.y(), file("a.jpeg"));
        auto* popup = qobject_cast<AttachedWindow*>(GlobalProperties::m.data());
        QVERIFY(popup);
        QVERIFY(GlobalProperties::PopupShown);
        QCOMPARE(popup->parentWidget(), static_cast<QWidget*>(w));
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->opensBelow(), below);
        const QPoint tip = popup->mapToParent(popup->arrowTip());
        QCOMPARE(tip.x(), at.x());
        QCOMPARE(tip.y(), at.y() + (below ? 1 : -1) * AttachedWindow::kDistance);
        auto* text = popup->findChild<QLabel*>("ImageInfoText");
        QCOMPARE(text->geometry(), QRect(10, 10, 170, 145));
        QCOMPARE(popup->view()->size(), QSize(190, 165));
        QCOMPARE(text->text(), imageInfoText(readImageInfo(file("a.jpeg"))));
        QVERIFY(QRect(QPoint(), w->size()).contains(popup->geometry()));
        QVERIFY(w->PopupTimer()->isActive());
        QVERIFY(w->PopupTimer()->isSingleShot());
    }

    // While one is shown another call shows nothing; the timer closes it (PopupShown cleared,
    // the window gone after its fade), and the next call shows a new one.
    void oneAtATimeAndClosedByItsTimer() {
        MainWindow* w = MainWindow::existing();
        GlobalFunctions::ShowPOPUP1(100, 150, file("a.jpeg"));
        QPointer<QObject> first = GlobalProperties::m.data();
        GlobalFunctions::ShowPOPUP1(200, 150, file("screenshot.png"));
        QCOMPARE(GlobalProperties::m.data(), first.data());
        QCOMPARE(w->findChildren<AttachedWindow*>().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!GlobalProperties::PopupShown, testwaits::kWorkMs);
        QVERIFY(!w->PopupTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!first, testwaits::kWorkMs);
        GlobalFunctions::ShowPOPUP1(200, 150, file("screenshot.png"));
        auto* second = qobject_cast<AttachedWindow*>(GlobalProperties::m.data());
        QVERIFY(second);
        QCOMPARE(second->findChild<QLabel*>("ImageInfoText")->height(), 95);
    }
};

VANTRELL_APP_TEST_MAIN(TestImageInfoPopup)
#include "test_imageinfopopup.moc"
