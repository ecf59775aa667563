/*
 * Draws on small images through Graphics and reads the pixels or font measures back, to pin down
 * size limits, starting colours, exact rectangle edges, transparency and text placement. Where
 * pixels are read, the drawing object lives in an inner block, so it is destroyed before the image
 * is examined. Pictures with a depth of 32 start opaque white, which the pixel checks use as the
 * untouched background. The text tests need the GUI application that QTEST_MAIN sets up.
 */
#include "platform/Graphics.h"
#include "platform/Picture.h"

#include <QFontDatabase>
#include <QtTest>

using namespace platform;

namespace {

// Rows that hold any pixel differing from the background colour.
QPair<int, int> inkedRows(const QImage& img, QRgb background) {
    // The first differing row fixes top, and later ones keep moving bottom down. Both stay -1 when
    // the image is all background, which a caller has to expect.
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background) {
                if (top < 0) top = y;
                bottom = y;
            }
    return {top, bottom};
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sides_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1x1") << 1 << 1 << true;
        QTest::newRow("widest") << 32767 << 1 << true;
        QTest::newRow("tallest") << 1 << 32767 << true;
        QTest::newRow("zero width") << 0 << 10 << false;
        QTest::newRow("zero height") << 10 << 0 << false;
        QTest::newRow("negative") << -5 << 10 << false;
        QTest::newRow("too wide") << 32768 << 1 << false;
        QTest::newRow("too tall") << 1 << 32768 << false;
    }
    void sides() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, valid);
        // Depth 0 stands for the constructor without a depth, so both constructors have to keep
        // the same limits and throw the same text.
        for (int depth : {0, 32}) {
            try {
                const Picture p = depth ? Picture(w, h, depth) : Picture(w, h);
                // Reached only when construction did not throw, so a bad size that is accepted
                // fails here.
                QVERIFY(valid);
                QCOMPARE(p.size(), QSize(w, h));
            } catch (const OutOfBoundsException& e) {
                QVERIFY(!valid);
                QCOMPARE(QString(e.what()), QString("Width/Height needs to be in the range 1-32767"));
            }
        }
    }

    void constructorsStartAsTheFrameworkDid() {
        const Picture alpha(7, 5);
        // Without a depth the picture has an alpha channel and starts fully transparent; with
        // depth 32 it has none and starts white.
        QCOMPARE(alpha.format(), QImage::Format_ARGB32_Premultiplied);
        const Picture white(7, 5, 32);
        QCOMPARE(white.format(), QImage::Format_RGB32);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                QCOMPARE(alpha.pixel(x, y), qRgba(0, 0, 0, 0));
                QCOMPARE(white.pixel(x, y), qRgb(255, 255, 255));
            }
        QCOMPARE(alpha.logicalDpiY(), 96);
    }

    void rectanglesCoverExactPixels() {
        Picture p(13, 11, 32);
        {
            Graphics g(p);
            g.setForeColor(QColor(255, 0, 0));
            g.fillRect(1, 1, 3, 2);
            g.setForeColor(QColor(0, 0, 255));
            g.drawRect(5, 3, 6, 5);
        }
        const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const bool inFill = x >= 1 && x < 4 && y >= 1 && y < 3;
                // The outline stays inside the given size: x from 5 to 10 and y from 3 to 7 for a
                // 6 by 5 box. QPainter::drawRect with a one-pixel pen reaches one pixel further
                // right and down, so the size can't be passed on to it unchanged.
                const bool inBox = x >= 5 && x < 11 && y >= 3 && y < 8;
                const bool onOutline = inBox && (x == 5 || x == 10 || y == 3 || y == 7);
                const QRgb want = inFill ? red : onOutline ? blue : white;
                QVERIFY2(p.pixel(x, y) == want, qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void transparencyAndPictures() {
        Picture canvas(4, 4, 32);
        Picture stamp(2, 2);
        stamp.fill(QColor(0, 0, 0));
        {
            Graphics g(canvas);
            g.setTransparency(50);
            g.drawPicture(stamp, 1, 1);
            g.setTransparency(250); // clamped: invisible
            QCOMPARE(g.transparency(), 100.0);
            g.setForeColor(Qt::red);
            // This fill covers the whole canvas, so the white corners checked below also prove
            // that full transparency leaves no trace of red.
            g.fillRect(0, 0, 4, 4);
        }
        QCOMPARE(canvas.pixel(0, 0), qRgb(255, 255, 255));
        // Half-transparent black over white gives 255 * 0.5 = 127.5, so the blend may land on
        // either side and one level of tolerance is allowed.
        const int grey = qRed(canvas.pixel(1, 1));
        QVERIFY2(qAbs(grey - 128) <= 1, qPrintable(QString::number(grey)));
        QCOMPARE(canvas.pixel(2, 2), canvas.pixel(1, 1));
        QCOMPARE(canvas.pixel(3, 3), qRgb(255, 255, 255));
    }

    void textSizesArePixels() {
        Picture p(400, 200, 32);
        Graphics g(p);
        g.setTextFont("DejaVu Sans");
        g.setTextSize(96);
        QFont ref("DejaVu Sans");
        // The reference font is sized in pixels. Taken as points at 96 dots per inch, 96 would
        // become 128 pixels and miss the tolerance by far.
        ref.setPixelSize(96);
        const QFontMetricsF fm(ref);
        QVERIFY2(qAbs(g.textHeight() - fm.height()) < 1.0, qPrintable(QString::number(g.textHeight())));
        QVERIFY(qAbs(g.stringWidth("Vantrell") - fm.horizontalAdvance("Vantrell")) < 1.0);
        // A line break must add a second line to the height; the slack leaves room for line
        // spacing a little under the font height.
        QVERIFY(g.stringHeight("a\nb") > 1.9 * g.textHeight() - 1);
        // A size of 0 is not kept: it falls back to 12.
        g.setTextSize(0);
        QCOMPARE(g.textSize(), 12.0);
        g.setTextFont("System");
        QCOMPARE(g.painter().font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }

    void stringSitsOnItsBaseline() {
        Picture p(120, 80, 32);
        {
            Graphics g(p);
            g.setTextFont("DejaVu Sans");
            g.setTextSize(40);
            g.setForeColor(Qt::black);
            g.drawString("H", 10, 60);
        }
        // The y passed to drawString is the baseline, not the top. An H has no part below it, so
        // its lowest inked row tells where the baseline fell, give or take the softened edge.
        const auto [top, bottom] = inkedRows(p, qRgb(255, 255, 255));
        QVERIFY2(bottom >= 58 && bottom <= 60, qPrintable(QString::number(bottom)));
        // Cap height of DejaVu Sans is 0.73 em: about 29 pixels at 40.
        QVERIFY2(top >= 60 - 32 && top <= 60 - 26, qPrintable(QString::number(top)));
    }
};

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
