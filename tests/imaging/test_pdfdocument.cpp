/*
 * Writes small two-colour images through PdfDocument into temporary folders, then reads the result
 * back with the external tools pdfinfo, pdftoppm and pdfimages, so that an independent reader
 * judges the file. The usual order is open with a path and a title, addPage with an image and a
 * page box in points, then close; one test leaves the closing to the destructor. Image pixels and
 * page points are separate arguments and the tests vary them independently. Each test has its own
 * folder, so they share nothing but the vips start-up.
 */
#include "imaging/PdfDocument.h"
#include "imaging/WriteTestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace imaging;
using testutil::run;

namespace {

// Left half red, right half blue: a rendered page shows whether the image fills the box.
Image halves(int w, int h, bool alpha = false) {
    // xyz gives each pixel its own coordinates as values, and band 0 is x. The comparison below
    // therefore yields a mask that is 255 for x < w / 2 and 0 elsewhere. An odd width rounds down:
    // with w = 37, columns 0 to 17 are red and 18 to 36 are blue.
    vips::VImage x = vips::VImage::xyz(w, h).extract_band(0);
    vips::VImage left = x < w / 2;
    vips::VImage rgb = left.ifthenelse(std::vector<double>{255, 0, 0}, std::vector<double>{0, 0, 255})
                           .cast(VIPS_FORMAT_UCHAR);
    // Half transparent on the right, so the alpha is not optimised away as opaque.
    if (alpha) rgb = rgb.bandjoin(left.ifthenelse(255, 128).cast(VIPS_FORMAT_UCHAR));
    return Image(rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
                 ColorSpace());
}

// Hidden names are listed too, so a leftover temporary file with a leading dot would also break
// the comparisons with an exact list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestPdfDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test; halves() already needs vips to be running.
    void initTestCase() { ensureVips(); }

    void pagesHaveTheAskedSizes();
    void pageShowsTheImageFillingTheBox();
    void storesPixelsLosslesslyOrAsTheOriginalJpeg();
    void destructorClosesTheDocument();
    void failuresLeaveNothingBehind();
};

void TestPdfDocument::pagesHaveTheAskedSizes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("combined.pdf");
    PdfDocument pdf;
    QVERIFY2(pdf.open(path, "Picture"), qPrintable(pdf.error()));
    // The boxes differ from the pixel sizes on purpose: 1000 x 800 pixels go on 500 x 400 points,
    // and only the last page is one pixel to the point.
    QVERIFY(pdf.addPage(halves(1000, 800), 500, 400));
    QVERIFY(pdf.addPage(halves(2000, 3000, true), 333, 500));
    QVERIFY(pdf.addPage(halves(37, 23), 37, 23));
    // Nothing under the final name before close().
    QVERIFY(!QFile::exists(path));
    QVERIFY2(pdf.close(), qPrintable(pdf.error()));
    QVERIFY(!pdf.isOpen());

    // With a page range pdfinfo prints one size line for each page; without it there would be no
    // numbered lines to match.
    const QString info = QString::fromUtf8(run("pdfinfo", {"-f", "1", "-l", "3", path}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page\\s+1 size:\\s+500 x 400 pts")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page\\s+2 size:\\s+333 x 500 pts")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page\\s+3 size:\\s+37 x 23 pts")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Picture\\n")), qPrintable(info));
    QCOMPARE(entries(dir.path()), QStringList{"combined.pdf"});
}

void TestPdfDocument::pageShowsTheImageFillingTheBox() {
    QTemporaryDir dir;
    const QString path = dir.filePath("one.pdf");
    {
        PdfDocument pdf;
        QVERIFY(pdf.open(path, QString()));
        // The image is larger than the page: it is scaled into the box, not cropped.
        QVERIFY(pdf.addPage(halves(640, 480), 100, 75));
        QVERIFY(pdf.close());
    }
    // At 72 dpi one point becomes one pixel, so the samples below can be given in page points.
    // With -singlefile the output is page.png, without a page number in the name.
    run("pdftoppm", {"-r", "72", "-png", "-singlefile", path, dir.filePath("page")});
    vips::VImage page = vips::VImage::new_from_file(QFile::encodeName(dir.filePath("page.png")).constData());
    QCOMPARE(page.width(), 100);
    QCOMPARE(page.height(), 75);
    // Rendering filters the edge: sample away from it. Tolerance 8 for the rasteriser's rounding.
    const auto near = [&](int x, int y, int r, int g, int b) {
        const std::vector<double> p = page.getpoint(x, y);
        return qAbs(p[0] - r) <= 8 && qAbs(p[1] - g) <= 8 && qAbs(p[2] - b) <= 8;
    };
    // The colours meet at source column 320, which lands at 320 * 100 / 640 = 50, so x = 45 and x
    // = 55 lie on either side. A crop to the first 100 columns would be red throughout and fail at
    // 55.
    QVERIFY(near(2, 2, 255, 0, 0));
    QVERIFY(near(45, 70, 255, 0, 0));
    QVERIFY(near(55, 2, 0, 0, 255));
    QVERIFY(near(97, 72, 0, 0, 255));
}

void TestPdfDocument::storesPixelsLosslesslyOrAsTheOriginalJpeg() {
    QTemporaryDir dir;
    const Image image = halves(64, 48);
    void* buf = nullptr;
    size_t size = 0;
    image.pixels().write_to_buffer(".jpg", &buf, &size);
    // This constructor copies the bytes, so the buffer that vips allocated can be freed straight
    // after.
    const QByteArray jpeg(static_cast<const char*>(buf), qsizetype(size));
    g_free(buf);

    const QString path = dir.filePath("kinds.pdf");
    PdfDocument pdf;
    QVERIFY(pdf.open(path, QString()));
    QVERIFY(pdf.addPage(image, 64, 48));
    QVERIFY(pdf.addPage(image, 64, 48, jpeg));
    QVERIFY(pdf.addPage(halves(64, 48, true), 64, 48));
    // JPEG data of another size is not this image: the pixels are stored instead.
    QVERIFY(pdf.addPage(halves(32, 48), 64, 48, jpeg));
    QVERIFY(pdf.close());

    // pdfimages -list: page, num, type, width, height, color, comp, bpc, enc ...
    const QStringList lines =
        QString::fromUtf8(run("pdfimages", {"-list", path})).split('\n', Qt::SkipEmptyParts);
    QStringList kinds;
    // The first two lines are the column heads and a ruler. simplified() collapses the padding, so
    // that the split gives one field per column.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        kinds << QStringLiteral("%1:%2:%3").arg(f[0], f[2], f[8]);
    }
    // Page 3 has two entries because its alpha is stored as a separate soft mask. Page 4 is 32
    // pixels wide against 64 in the JPEG data, so it is listed as plain pixels, like page 1.
    QCOMPARE(kinds, (QStringList{"1:image:image", "2:image:jpeg", "3:image:image", "3:smask:image",
                                 "4:image:image"}));
}

void TestPdfDocument::destructorClosesTheDocument() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cancelled.pdf");
    {
        PdfDocument pdf;
        QVERIFY(pdf.open(path, "Picture"));
        QVERIFY(pdf.addPage(halves(20, 10), 20, 10));
        QVERIFY(pdf.addPage(halves(10, 20), 10, 20));
    }
    // The scope ended without close(), yet both pages must be in a readable file under the final
    // name.
    const QString info = QString::fromUtf8(run("pdfinfo", {path}));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
}

void TestPdfDocument::failuresLeaveNothingBehind() {
    QTemporaryDir dir;
    PdfDocument vanished;
    QVERIFY(!vanished.open(dir.filePath("gone/doc.pdf"), QString()));
    QVERIFY(!vanished.error().isEmpty());
    // After a failed open the object must still answer a call for a page, with false.
    QVERIFY(!vanished.addPage(halves(4, 4), 4, 4));

    // A document without pages writes nothing and keeps an existing file.
    const QString path = dir.filePath("doc.pdf");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    PdfDocument empty;
    QVERIFY(empty.open(path, QString()));
    // A zero width and an empty image are both refused, so the document still has no pages when
    // close() is called, and that is why close() must fail.
    QVERIFY(!empty.addPage(halves(4, 4), 0, 4));
    QVERIFY(!empty.addPage(Image(), 4, 4));
    QVERIFY(!empty.close());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QCOMPARE(entries(dir.path()), QStringList{"doc.pdf"});
}

// The guiless main needs no display. The moc include after it is required because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestPdfDocument)
#include "test_pdfdocument.moc"
