// Where the editors open on real screen sizes: inside the screen's available area, the canvas in
// the picture's proportions, clear of the settings window and, where the screen has room beside
// both, of the live preview. Run once per screen size: the program starts itself again under an
// offscreen screen of that size.
#include "EditorTestUtil.h"
#include "TestWaits.h"

#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestEditorPlacement : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString landscape_, portrait_;

private Q_SLOTS:
    void initTestCase() {
        landscape_ = cameraJpeg(gradientPicture(900, 600), dir_.filePath("landscape.jpg"));
        // A phone photo held upright: taller than many screens at the editor's 600 pixels.
        portrait_ = cameraJpeg(gradientPicture(600, 1000), dir_.filePath("portrait.jpg"));
        QVERIFY(!landscape_.isEmpty() && !portrait_.isEmpty());
        // The screen this run was started for.
        const QList<QByteArray> size = qgetenv("VANTRELL_TEST_SCREEN").split('x');
        QCOMPARE(size.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(),
                 QSize(size[0].toInt(), size[1].toInt()));
    }
    void cleanup() {
        if (CropWindow* c = CropWindow::existing()) delete c;
        if (WatermarkWindow* e = WatermarkWindow::existing()) delete e;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }
    void editorsKeepOffTheSettingsWindow_data();
    void editorsKeepOffTheSettingsWindow();
};

void TestEditorPlacement::editorsKeepOffTheSettingsWindow_data() {
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("settingsAt"); // 0 left edge, 1 middle, 2 right edge
    QTest::addColumn<bool>("preview");   // a preview shown beside the settings window
    const char* places[3] = {"left", "middle", "right"};
    for (bool portrait : {false, true})
        for (int at = 0; at < 3; ++at)
            for (bool preview : {false, true})
                QTest::addRow("%s photo, settings %s%s", portrait ? "portrait" : "landscape", places[at],
                              preview ? ", preview beside" : "")
                    << portrait << at << preview;
}

void TestEditorPlacement::editorsKeepOffTheSettingsWindow() {
    QFETCH(bool, portrait);
    QFETCH(int, settingsAt);
    QFETCH(bool, preview);
    SettingsWindow* w = freshSettings(portrait ? portrait_ : landscape_);
    const QRect area = w->screen()->availableGeometry();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QSize frameSize = w->frameGeometry().size();
    const int x = settingsAt == 0   ? area.left()
                  : settingsAt == 1 ? area.center().x() - frameSize.width() / 2
                                    : area.right() + 1 - frameSize.width();
    w->move(x, area.top() + 40);
    QTRY_COMPARE_WITH_TIMEOUT(w->frameGeometry().topLeft(), QPoint(x, area.top() + 40), testwaits::kWorkMs);
    const QRect settingsFrame = w->frameGeometry();
    // The preview beside the settings window, on its roomier side, 520 x 420.
    QRect previewFrame;
    if (preview) {
        const bool right = area.right() - settingsFrame.right() >= settingsFrame.left() - area.left();
        previewFrame = right ? QRect(settingsFrame.right() + 9, settingsFrame.top(), 520, 420)
                             : QRect(settingsFrame.left() - 9 - 520, settingsFrame.top(), 520, 420);
        settings::hooks().previewVisible = [] { return true; };
        settings::hooks().previewFrame = [previewFrame] { return previewFrame; };
    }
    // Room beside both for a useful editor (its canvas and frame): it must keep off the preview.
    const QRect both = settingsFrame.united(previewFrame.isNull() ? settingsFrame : previewFrame);
    const bool roomBesideBoth =
        std::max(both.left() - area.left(), area.right() - both.right()) >= editors::kUsefulCanvas + 20;
    const double ratio = portrait ? 0.6 : 1.5;

    auto check = [&](QWidget* editor, const editors::Strip& strip, const char* what) {
        const QRect frame = editor->frameGeometry();
        const QString where = QStringLiteral("%1 at %2, settings %3, preview %4, area %5")
                                  .arg(QString::fromLatin1(what), rectText(frame), rectText(settingsFrame),
                                       rectText(previewFrame), rectText(area));
        if (qEnvironmentVariableIsSet("VANTRELL_TEST_VERBOSE")) qInfo("%s", qPrintable(where));
        QVERIFY2(area.contains(frame), qPrintable(where));
        QVERIFY2(!frame.intersects(settingsFrame), qPrintable(where));
        if (preview && roomBesideBoth) QVERIFY2(!frame.intersects(previewFrame), qPrintable(where));
        // The canvas keeps the picture's proportions.
        QCOMPARE(editor->height(), editors::editorHeight(editor->width(), ratio, strip.at(editor->width())));
        QVERIFY2(editor->width() >= editors::kUsefulCanvas, qPrintable(where));
    };

    w->encodeResolution()->setListIndex(2);
    w->encodeUnit()->setListIndex(1);
    w->encodeCropWidth()->setText("50");
    w->encodeCropHeight()->setText("50");
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    check(c, c->strip(), "crop editor");
    delete c;

    w->encodeTextWatermark()->setValue(true);
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    check(e, editors::Strip::none(), "watermark-position editor");
}

// Each screen size in a process of its own: the offscreen platform takes its screens from a
// configuration file when it starts.
int main(int argc, char** argv) {
    const QByteArray screen = qgetenv("VANTRELL_TEST_SCREEN");
    if (!screen.isEmpty()) {
        QApplication app(argc, argv);
        TestEditorPlacement test;
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    int failed = 0;
    for (const QSize size : {QSize(1366, 768), QSize(1600, 1000)}) {
        const QString config =
            dir.filePath(QStringLiteral("screen-%1x%2.json").arg(size.width()).arg(size.height()));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "Screen", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(size.width())
                    .arg(size.height())
                    .toUtf8());
        f.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("VANTRELL_TEST_SCREEN"),
                   QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args = app.arguments().mid(1);
        child.start(app.applicationFilePath(), args);
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            ++failed;
    }
    return failed;
}

#include "test_editorplacement.moc"
