/*
 * Exercises the HUD button, popup art, tiled background, separator line and text field, together
 * with the bundled pictures and PDF templates and the helper that dims a widget. A slot ending in
 * _data fills a table whose rows its partner slot fetches, one run per row. The partner builds its
 * own widgets, drives them with hudtest mouse events or Qt key clicks, then compares state, signal
 * counts or pixels of a rendered image. Expected sizes, rows and alphas are literals, so a
 * deliberate change to the art or the paint arithmetic has to be repeated in these tables.
 */
#include "HudTestUtil.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDLine.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"
#include "widgets/ViewAlpha.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using Picture = const QImage& (*)();

// Qt Test calls the private slots in the order they are declared and pairs name() with name_data()
// by spelling, so renaming one of a pair without the other leaves the test without its rows. The
// class has no fields, which keeps a widget from one slot out of the next.
class TestHUDControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void artFitsTheGeometry_data();
    void artFitsTheGeometry();
    void templatesArePdfPages_data();
    void templatesArePdfPages();
    void buttonRaisesAtRelease_data();
    void buttonRaisesAtRelease();
    void buttonLooksTheSameDisabled();
    void artDrawnAtTheControlsHeight_data();
    void artDrawnAtTheControlsHeight();
    void backgroundTiles_data();
    void backgroundTiles();
    void backgroundPixels();
    void lineRows_data();
    void lineRows();
    void maskFiltersTypingOnly_data();
    void maskFiltersTypingOnly();
    void textFieldStyle();
    void viewAlpha();
};

// The column holds a pointer to the accessor instead of an image, so a picture is loaded when its
// own row runs and a failure is reported against that row.
void TestHUDControls::artFitsTheGeometry_data() {
    // The sizes the paint arithmetic relies on.
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("button left") << Picture(&BundleResources::butleftactive) << QSize(10, 20);
    QTest::newRow("button middle pushed") << Picture(&BundleResources::butmiddlepush) << QSize(1, 20);
    QTest::newRow("button right pushed") << Picture(&BundleResources::butrightpush) << QSize(10, 20);
    // The popup's end pieces are 6 and 19 wide, 25 together: the same 25 that the popup test takes
    // off a 107-wide control to get the room for its text. Art with other widths would break that
    // sum.
    QTest::newRow("popup left") << Picture(&BundleResources::hudpopupleftpush) << QSize(6, 20);
    QTest::newRow("popup middle") << Picture(&BundleResources::hudpopupmiddleactive) << QSize(1, 20);
    QTest::newRow("popup right") << Picture(&BundleResources::hudpopuprightactive) << QSize(19, 20);
    QTest::newRow("track left") << Picture(&BundleResources::HUDSliderTrackleftCap) << QSize(3, 9);
    QTest::newRow("track right") << Picture(&BundleResources::HUDSliderTrackrightCap) << QSize(3, 9);
    QTest::newRow("knob") << Picture(&BundleResources::HUDSliderKnobRound) << QSize(15, 15);
    QTest::newRow("check on") << Picture(&BundleResources::HUDCheckboxONActive) << QSize(14, 14);
    QTest::newRow("check off pushed") << Picture(&BundleResources::HUDCheckboxOFFPushed) << QSize(14, 14);
    QTest::newRow("tile") << Picture(&BundleResources::HUDAlphaBackground20x20) << QSize(20, 20);
    QTest::newRow("tab highlight") << Picture(&BundleResources::PreferencesSelector1) << QSize(67, 54);
    QTest::newRow("adjust icon") << Picture(&BundleResources::ConvertColors) << QSize(32, 32);
    QTest::newRow("tags icon") << Picture(&BundleResources::RemoveTag) << QSize(32, 32);
    QTest::newRow("switch left") << Picture(&BundleResources::HUD2toolsswitchLeftN2x) << QSize(74, 32);
    QTest::newRow("switch right") << Picture(&BundleResources::HUD2toolsswitchRightN2x) << QSize(74, 32);
    QTest::newRow("sheet picture") << Picture(&BundleResources::ConvertImage) << QSize(128, 128);
    QTest::newRow("top bar") << Picture(&BundleResources::Topbar_color) << QSize(2, 36);
    QTest::newRow("small sign") << Picture(&BundleResources::slidersmall) << QSize(34, 26);
    QTest::newRow("big sign") << Picture(&BundleResources::sliderbig) << QSize(62, 46);
    QTest::newRow("drop zone") << Picture(&BundleResources::dragbackground) << QSize(512, 512);
    // These accessors share one expected size, so a loop adds them. The tag is the accessor's
    // address, which may differ from build to build; to find out which picture failed, count the
    // row's place in this list.
    for (Picture p : {&BundleResources::blurtofx, &BundleResources::Watermark, &BundleResources::Rotate,
                      &BundleResources::RoundImage, &BundleResources::HistoImage, &BundleResources::Resize,
                      &BundleResources::SaveAs})
        QTest::addRow("tab icon %p", reinterpret_cast<void*>(p)) << p << QSize(32, 32);
}

void TestHUDControls::artFitsTheGeometry() {
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    QCOMPARE(picture().size(), size);
    // Looks at the image's format, not at its pixels: a fully opaque picture stored with an alpha
    // channel passes, one stored as plain RGB fails.
    QVERIFY(picture().hasAlphaChannel());
}

// The sizes are written the way pdfinfo prints them, "width x height pts", because the test
// searches for this text in its output.
void TestHUDControls::templatesArePdfPages_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("add") << "AddButtonTemplate.pdf"
                         << "16 x 16 pts";
    QTest::newRow("uncheck") << "EditLinkTemplate.pdf"
                             << "20 x 20 pts";
    QTest::newRow("remove") << "RolloverDeleteTemplate.pdf"
                            << "16 x 18 pts";
    QTest::newRow("remove converted") << "CancelButtonTemplate.pdf"
                                      << "16 x 16 pts";
    QTest::newRow("quick look") << "QLookTemplate.pdf"
                                << "26 x 24 pts";
    QTest::newRow("settings") << "TB_contentOnly.pdf"
                              << "28 x 24 pts";
    QTest::newRow("convert") << "MediaPlayButtonTemplate.pdf"
                             << "22 x 16 pts";
    QTest::newRow("presets") << "StarButtonTemplate.pdf"
                             << "17 x 17 pts";
}

void TestHUDControls::templatesArePdfPages() {
    QFETCH(QString, file);
    QFETCH(QString, pageSize);
    // A machine without the tool reports the row as skipped, not failed, so a run with skips has
    // not checked the templates.
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) QSKIP("pdfinfo not installed");
    QProcess pdfinfo;
    // The path goes in as a list element, so a resources folder with spaces in its name needs no
    // quoting.
    pdfinfo.start("pdfinfo", {QDir(BundleResources::resourcesFolder()).filePath(file)});
    // Also false when the process could not start at all, so the exit code below is read only
    // after a real run. The limit is 20 seconds.
    QVERIFY(pdfinfo.waitForFinished(20000));
    QCOMPARE(pdfinfo.exitCode(), 0);
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // pdfinfo pads its labels with a varying number of spaces, hence \s+. The line end after the 1
    // keeps a count such as 10 or 12 from matching.
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(out));
    // The size is escaped so that it is matched literally. Nothing is anchored after it, which
    // leaves room for text that pdfinfo may add behind the size.
    QVERIFY2(out.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(pageSize))),
             qPrintable(out));
}

// The second point lies well outside the 80 by 20 button. Both rows expect one Action: where the
// mouse is let go does not matter, unlike a standard Qt push button, which drops a click released
// outside.
void TestHUDControls::buttonRaisesAtRelease_data() {
    QTest::addColumn<QPointF>("releaseAt");
    QTest::newRow("inside") << QPointF(20, 10);
    QTest::newRow("outside") << QPointF(-300, 90);
}

void TestHUDControls::buttonRaisesAtRelease() {
    QFETCH(QPointF, releaseAt);
    HUDButton button;
    button.resize(80, 20);
    button.setCaption("Preview");
    QSignalSpy spy(&button, &HUDButton::Action);
    bool pushedDuringFlash = false;
    // Has to be started before the press. The flash runs and ends inside the press call, which
    // lets timers fire meanwhile, so this callback is the one place where the pushed state can be
    // seen. Its 2 ms must stay shorter than the flash.
    QTimer::singleShot(2, &button, [&] { pushedDuringFlash = button.Pushed(); });
    hudtest::press(&button, QPointF(20, 10));
    QVERIFY(pushedDuringFlash);
    // By the time the press call returns the flash is over and the pushed state is cleared, still
    // without an Action; that one waits for the release.
    QVERIFY(!button.Pushed());
    QCOMPARE(spy.count(), 0);
    hudtest::release(&button, releaseAt);
    QCOMPARE(spy.count(), 1);
    hudtest::release(&button, releaseAt); // a release without its press counts for nothing
    QCOMPARE(spy.count(), 1);
}

// Compares whole images, so a single differing pixel fails. The caption is too wide for 60 pixels,
// which brings the fitting of long text into the comparison as well.
void TestHUDControls::buttonLooksTheSameDisabled() {
    HUDButton enabled, disabled;
    for (HUDButton* b : {&enabled, &disabled}) {
        b->resize(60, 20);
        b->setCaption("A caption far wider than the button itself");
    }
    disabled.setEnabled(false);
    QCOMPARE(hudtest::render(&disabled), hudtest::render(&enabled));
}

void TestHUDControls::artDrawnAtTheControlsHeight_data() {
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("height");
    // The settings window's Preview button is 18 high, Edit Cropping 24, its popups 23.
    QTest::newRow("button 18") << false << 18;
    QTest::newRow("button 20") << false << 20;
    QTest::newRow("button 24") << false << 24;
    QTest::newRow("popup 18") << true << 18;
    QTest::newRow("popup 23") << true << 23;
}

void TestHUDControls::artDrawnAtTheControlsHeight() {
    QFETCH(bool, popup);
    QFETCH(int, height);
    HUDButton button;
    HUDPopupMenu menu;
    // The two classes have no common pointer type the conditional could deduce, so one side is
    // cast to QWidget* and the other converts to it.
    QWidget* control = popup ? static_cast<QWidget*>(&menu) : &button;
    control->resize(100, height);
    const QImage image = hudtest::render(control);
    // The light rim shows within the last three rows, and nothing is cut off below it.
    auto rim = [&](int y) {
        // Column 40 of 100 lies between the end pieces: the left ones are 10 or 6 wide, and the
        // right ones begin at 90 for the button and 81 for the popup. The rim is therefore looked
        // for in the stretched middle.
        const QColor c = image.pixelColor(40, y);
        // A clear pixel does not count as rim whatever its colour channels hold. value() is the
        // largest of red, green and blue, so a rim above 120 in one channel is enough.
        return c.alpha() > 0 && c.value() > 120;
    };
    // Three rows are allowed because scaling can shift or soften the rim. At height 18 these are
    // rows 17, 16 and 15; art drawn at a fixed 20 rows would have its bottom rows cut off there.
    QVERIFY2(rim(height - 1) || rim(height - 2) || rim(height - 3), "bottom rim missing");
    QVERIFY2(rim(0) || rim(1) || rim(2), "top rim missing");
}

// Tiles start at 1 and step by 18, two less than the tile's width of 20, so neighbours overlap by
// two columns. A start equal to the width still counts: width 55 gives 1, 19, 37, 55, while width
// 54 stops at 37. Width 0 gives none, as the first start, 1, is already past it.
void TestHUDControls::backgroundTiles_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("tiles");
    QTest::newRow("62 wide") << 62 << QList<int>{1, 19, 37, 55};
    QTest::newRow("55 wide") << 55 << QList<int>{1, 19, 37, 55};
    QTest::newRow("54 wide") << 54 << QList<int>{1, 19, 37};
    QTest::newRow("1 wide") << 1 << QList<int>{1};
    QTest::newRow("0 wide") << 0 << QList<int>{};
}

void TestHUDControls::backgroundTiles() {
    QFETCH(int, width);
    QFETCH(QList<int>, tiles);
    // Called on the class without a widget: the positions depend on the width alone, so the
    // arithmetic is tested apart from the painting.
    QCOMPARE(HUDBackground::tilePositions(width), tiles);
}

void TestHUDControls::backgroundPixels() {
    // One row of tiles from (1, 1): column 0, row 0 and rows from 21 on stay clear.
    HUDBackground background;
    background.resize(62, 30);
    const QImage image = hudtest::render(&background);
    // Taken from the middle of the tile picture, so the test follows the art if its darkness
    // changes.
    const int body = BundleResources::HUDAlphaBackground20x20().pixelColor(10, 10).alpha();
    // With a clear tile picture the darkness comparison at the end would prove nothing, so that
    // case is ruled out first.
    QVERIFY(body > 0);
    for (int y = 0; y < 30; ++y) {
        QCOMPARE(image.pixelColor(0, y).alpha(), 0);
        // A tile 20 high placed at y = 1 covers rows 1 to 20. Column 30 falls within the tile that
        // starts at 19.
        const bool painted = y >= 1 && y <= 20;
        QCOMPARE(image.pixelColor(30, y).alpha() > 0, painted);
    }
    for (int x = 1; x < 62; ++x)
        QCOMPARE(image.pixelColor(x, 0).alpha(), 0);
    // Where two tiles overlap the panel keeps the body's darkness (within rounding).
    QVERIFY(qAbs(image.pixelColor(19, 10).alpha() - body) <= 3);
}

// With whole-number division the grey row is height / 2 and the black row the one above it: 13
// gives 6 and 5, 12 also gives 6 and 5, 2 gives 1 and 0. At height 1 black would land on row -1,
// so grey alone is seen; -1 matches no row of the image.
void TestHUDControls::lineRows_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blackRow");
    QTest::addColumn<int>("greyRow");
    QTest::newRow("13 high") << QSize(216, 13) << 5 << 6;
    QTest::newRow("12 high") << QSize(360, 12) << 5 << 6;
    QTest::newRow("2 high") << QSize(30, 2) << 0 << 1;
    QTest::newRow("1 high: grey over black") << QSize(30, 1) << -1 << 0;
    QTest::newRow("no width") << QSize(0, 13) << -1 << -1;
    QTest::newRow("no height") << QSize(40, 0) << -1 << -1;
}

void TestHUDControls::lineRows() {
    QFETCH(QSize, size);
    QFETCH(int, blackRow);
    QFETCH(int, greyRow);
    // Both states are held to the same expected rows: disabling a line must not change its look.
    for (bool enabled : {true, false}) {
        HUDLine line;
        line.resize(size);
        line.setEnabled(enabled);
        // A widget without area has no image of its own to look at, so it is judged by what it
        // leaves on a 50 by 20 parent.
        if (size.isEmpty()) {
            // Painted inside a parent, a zero-sized line leaves everything clear.
            QWidget parent;
            parent.resize(50, 20);
            line.setParent(&parent);
            line.move(5, 5);
            const QImage image = hudtest::render(&parent);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 50; ++x)
                    QCOMPARE(image.pixelColor(x, y).alpha(), 0);
            // Needed before the scope ends: parent is destroyed ahead of line and would delete its
            // children, but line lives on the stack and must not be deleted that way.
            line.setParent(nullptr);
            continue;
        }
        const QImage image = hudtest::render(&line);
        // Samples the first, middle and last column, 0, 15 and 29 at width 30, so a line that
        // stops short of either edge is caught.
        for (int y = 0; y < size.height(); ++y)
            for (int x : {0, size.width() / 2, size.width() - 1}) {
                const QColor c = image.pixelColor(x, y);
                const QColor expected = y == blackRow  ? QColor(0, 0, 0)
                                        : y == greyRow ? QColor(90, 90, 90)
                                                       : QColor(0, 0, 0, 0);
                // Two clear pixels count as equal even if their colour channels differ, since
                // those have no visible effect.
                QVERIFY2(c == expected || (expected.alpha() == 0 && c.alpha() == 0),
                         qPrintable(QString("x %1 y %2: %3").arg(x).arg(y).arg(c.name(QColor::HexArgb))));
            }
    }
}

// Each # in a mask admits one digit. The mask governs typing, not text set from code: "1200" stays
// under "###" although it is one character too long.
void TestHUDControls::maskFiltersTypingOnly_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("codeText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code text longer than the mask stays") << "###"
                                                          << "1200"
                                                          << ""
                                                          << "1200";
    QTest::newRow("typing past a long code text refused") << "###"
                                                          << "1200"
                                                          << "5"
                                                          << "1200";
    // The a and the dot are refused one key at a time and typing goes on after them, so 1a2.3 ends
    // as 123.
    QTest::newRow("digits only") << "###"
                                 << ""
                                 << "1a2.3"
                                 << "123";
    QTest::newRow("length of the mask") << "######"
                                        << ""
                                        << "12345678"
                                        << "123456";
    QTest::newRow("no mask takes anything") << ""
                                            << ""
                                            << "ab 1.5"
                                            << "ab 1.5";
    // The text already there uses up places of the mask: 300 takes three of six, and 12 brings it
    // to five.
    QTest::newRow("typing after a code text") << "######"
                                              << "300"
                                              << "12"
                                              << "30012";
}

void TestHUDControls::maskFiltersTypingOnly() {
    QFETCH(QString, mask);
    QFETCH(QString, codeText);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    HUDTextField field;
    // The text is set under a six-place mask first and the row's own mask comes after it, so the
    // next check shows that a narrower mask does not trim or clear what is already there.
    field.setMask("######");
    field.setText(codeText);
    field.setMask(mask); // changing the mask keeps the text
    QCOMPARE(field.text(), codeText);
    field.open();
    field.show();
    field.setFocus();
    // Puts the cursor behind the text without selecting anything, so the keys append: 300 followed
    // by 12 becomes 30012.
    field.end(false);
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), expected);
    if (!mask.isEmpty()) {
        // Matters most for the text that is over length: 1200 under "###" must go to 120, although
        // 120 was reached from a text the mask would not have let anyone type.
        QTest::keyClick(&field, Qt::Key_Backspace); // editing down is always possible
        QCOMPARE(field.text(), expected.left(expected.size() - 1));
    }
}

void TestHUDControls::textFieldStyle() {
    HUDTextField editable, readOnly;
    // Set before open(), so the later check also shows that open() leaves the read-only state as
    // it was.
    readOnly.setReadOnly(true);
    readOnly.setText("/photos/logo.png");
    for (HUDTextField* f : {&editable, &readOnly}) {
        f->resize(120, 22);
        f->open();
        f->show();
    }
    QVERIFY(!editable.isReadOnly());
    QVERIFY(readOnly.isReadOnly());
    QTest::keyClicks(&readOnly, "x");
    QCOMPARE(readOnly.text(), QString("/photos/logo.png"));
    // The field draws no background of its own: its middle stays clear on a clear parent.
    const QImage image = hudtest::render(&editable);
    // (60, 11) is the centre of the 120 by 22 field, which is empty, so no glyph can cover that
    // pixel.
    QCOMPARE(image.pixelColor(60, 11).alpha(), 0);
    QCOMPARE(editable.palette().color(QPalette::Text), QColor(Qt::white));
}

void TestHUDControls::viewAlpha() {
    // A dimmed panel with a white child, inside the window that paints it.
    QWidget window;
    window.resize(40, 20);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 40, 20);
    auto* child = new QWidget(panel);
    child->setGeometry(0, 0, 40, 20);
    // A filled white child makes the pixel fully opaque when undimmed, so the alpha read from the
    // image is the dimming itself. It is also a descendant, not the dimmed widget, which shows
    // that the dimming reaches children.
    child->setAutoFillBackground(true);
    QPalette pal = child->palette();
    pal.setColor(QPalette::Window, Qt::white);
    child->setPalette(pal);

    QCOMPARE(widgets::viewAlpha(panel), 1.0);
    widgets::setViewAlpha(panel, 0.8);
    QCOMPARE(widgets::viewAlpha(panel), 0.8);
    // 0.8 x 255 = 204, and further down 0.7 x 255 = 178.5, taken as 179. Two steps of tolerance
    // absorb rounding in the blending.
    QVERIFY(qAbs(hudtest::render(&window).pixelColor(20, 10).alpha() - 204) <= 2); // the child, at 80 %
    // A second value replaces the first instead of multiplying with it: 0.7 of 0.8 would give an
    // alpha near 143.
    widgets::setViewAlpha(panel, 0.7);
    QCOMPARE(widgets::viewAlpha(panel), 0.7);
    QVERIFY(qAbs(hudtest::render(&window).pixelColor(20, 10).alpha() - 179) <= 2);
    widgets::setViewAlpha(panel, 1.0);
    // Full alpha has to remove the effect, not leave one set to 1.0, because a widget with a
    // graphics effect is first drawn into an off-screen picture.
    QVERIFY(!panel->graphicsEffect()); // undimmed controls paint directly
    QCOMPARE(hudtest::render(&window).pixelColor(20, 10).alpha(), 255);
    widgets::setViewAlpha(nullptr, 0.5); // ignored
}

QTEST_MAIN(TestHUDControls)
#include "test_hudcontrols.moc"
