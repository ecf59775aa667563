// Decoders outside the mainstream run in a helper process: JPEG 2000 files of the kind vips 8.14
// crashes on come through whole, and a decoder that crashes, hangs or runs away with memory costs
// that one file ("the image could not be decoded"), never the program or the files after it. So
// does vips' search for a file's loader, which the program never runs itself.

#include "TestWaits.h"
#include "LoaderSearchFixtures.h"
#include "TestFiles.h"
#include "imaging/DecoderIsolation.h"
#include "imaging/ImageSource.h"
#include "imaging/Jp2Fixtures.h"
#include "imaging/PropertyKeys.h"
#include "imaging/VipsLoad_p.h"
#include "imaging/WriteTestUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

using namespace imaging;

using testfiles::digest;

namespace {

#if defined(VANTRELL_ADDRESS_SANITIZER) || defined(VANTRELL_THREAD_SANITIZER)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

QByteArray adobeRgbProfile() {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsMLUfree(text);
    cmsFreeToneCurve(gamma);
    cmsCloseProfile(profile);
    return bytes;
}

// A photo-like picture: a smooth gradient with fine noise, so that a misplaced tile or a swapped
// channel shows.
vips::VImage photo(int w, int h, int bands, bool sixteen = false) {
    vips::VImage px = testutil::gradient(w, h, false);
    vips::VImage noise =
        vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", 12.0)->set("seed", 5));
    px = (px + vips::VImage::bandjoin({noise, noise, noise})).cast(VIPS_FORMAT_UCHAR);
    if (bands == 1) px = px.extract_band(1);
    if (bands == 2) px = px.extract_band(1).bandjoin(px.extract_band(0));
    if (bands == 4) px = px.bandjoin(px.extract_band(2).invert());
    if (sixteen) px = (px.cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT);
    return px.copy_memory();
}

double meanDifference(const vips::VImage& a, const vips::VImage& b) {
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().avg();
}

// A portable pixmap, with the comment that makes the faulty helper misbehave when fault is set.
QByteArray pnm(int w, int h, const QByteArray& fault = {}) {
    QByteArray b("P6\n");
    if (!fault.isEmpty()) b += "# vantrell-test: " + fault + "\n";
    b += QByteArray::number(w) + " " + QByteArray::number(h) + "\n255\n";
    for (int i = 0; i < w * h; ++i)
        b += char(i * 7) + QByteArray(1, char(i * 3)) + char(200);
    return b;
}

// The fields of a /proc/.../stat file after the program's name: state, parent, ...; empty when
// gone.
QList<QByteArray> processStat(const QString& statFile) {
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// Our helper processes, by their parent.
QList<pid_t> ourHelpers() {
    QList<pid_t> found;
    const QByteArray me = QByteArray::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid) continue;
        const QList<QByteArray> fields = processStat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (fields.size() > 1 && fields[1] == me) found << pid;
    }
    return found;
}

// A killed process has ended, its descriptors closed, once every thread of it has: its first
// thread turns zombie while the others may still be ending.
bool ended(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> fields =
            processStat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        if (!fields.isEmpty() && fields[0] != "Z" && fields[0] != "X") return false;
    }
    return true;
}

} // namespace

class TestDecoderIsolation : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString file(const QString& name) const { return tmp_.filePath(name); }

    void useFaultyHelper(int ms) {
        DecoderLimits l;
        l.headerMs = ms;
        l.pixelsMs = ms;
        l.pixelsMsPerMegapixel = 0;
        l.memoryBytes = qint64(1) << 30;
        setDecoderLimits(l);
        setDecoderHelper(QStringLiteral(VANTRELL_FAULTY_DECODER));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        ensureVips();
    }
    void cleanup() {
        setDecoderHelper({});
        setDecoderLimits({});
    }

    void jpeg2000_data();
    void jpeg2000();
    void faultsCostOneFile_data();
    void faultsCostOneFile();
    void loaderSearchCostsOneFile_data();
    void loaderSearchCostsOneFile();
    void mainstreamFormatsStayInProcess();
    void headerNowPixelsLater();
    void helperKilledWhileIdle();
    void sideBySide();
};

void TestDecoderIsolation::jpeg2000_data() {
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("sixteen");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("y0");
    QTest::addColumn<int>("chroma");
    QTest::addColumn<bool>("codestream");
    QTest::addColumn<bool>("adobe");
    QTest::addColumn<double>("tolerance"); // mean difference per sample
    QTest::newRow("RGB at the grid's origin") << 3 << false << 0 << 0 << 1 << false << false << 0.0;
    // The kind vips 8.14's loader writes past its buffer on and crashes.
    QTest::newRow("RGB placed at 100,37") << 3 << false << 100 << 37 << 1 << false << false << 0.0;
    QTest::newRow("codestream placed at 100,37") << 3 << false << 100 << 37 << 1 << true << false << 0.0;
    QTest::newRow("16-bit Adobe RGB at 31,7") << 3 << true << 31 << 7 << 1 << false << true << 0.0;
    QTest::newRow("grey at 5,3") << 1 << false << 5 << 3 << 1 << false << false << 0.0;
    QTest::newRow("RGBA at 9,9") << 4 << false << 9 << 9 << 1 << false << false << 0.0;
    // vips refuses these ("components differ in geometry").
    QTest::newRow("sYCC, chroma halved, at 33,17") << 3 << false << 33 << 17 << 2 << false << false << 3.0;
    QTest::newRow("codestream, chroma halved, at 1,1") << 3 << false << 1 << 1 << 2 << true << false << 3.0;
}

void TestDecoderIsolation::jpeg2000() {
    QFETCH(int, bands);
    QFETCH(bool, sixteen);
    QFETCH(int, x0);
    QFETCH(int, y0);
    QFETCH(int, chroma);
    QFETCH(bool, codestream);
    QFETCH(bool, adobe);
    QFETCH(double, tolerance);
    const vips::VImage original = photo(211, 157, bands, sixteen);
    jp2fixtures::Options o;
    o.x0 = x0;
    o.y0 = y0;
    o.chromaStep = chroma;
    o.codestream = codestream;
    if (adobe) o.icc = adobeRgbProfile();
    const QString path = file(codestream ? QStringLiteral("scan.j2k") : QStringLiteral("scan.jp2"));
    QVERIFY(jp2fixtures::write(path, original, o));
    const QByteArray before = digest(path);

    ImageSource src(path);
    QVERIFY2(src.isValid(), qPrintable(src.error()));
    QCOMPARE(src.typeIdentifier(), Type::JPEG2000);
    const platform::DictionaryRef props = src.propertiesAtIndex(0);
    QVERIFY(props);
    QCOMPARE(props->value(Key::PixelWidth).toInt(), 211);
    QCOMPARE(props->value(Key::PixelHeight).toInt(), 157);
    QCOMPARE(props->value(Key::HasAlpha).toBool(), bands == 2 || bands == 4);
    if (adobe) QCOMPARE(props->value(Key::ProfileName).toString(), QStringLiteral("Adobe RGB (1998)"));
    QString err;
    const auto image = src.createImageAtIndex(0, &err);
    QVERIFY2(image, qPrintable(err));
    QCOMPARE(image->width(), 211);
    QCOMPARE(image->height(), 157);
    QCOMPARE(image->bands(), bands);
    if (adobe) QCOMPARE(iccDescription(image->colorSpace().icc()), QStringLiteral("Adobe RGB (1998)"));
    // 16-bit pictures keep their 16 bits.
    QCOMPARE(image->pixels().format(), sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    const vips::VImage& expected = original;
    const double diff = meanDifference(image->pixels(), expected);
    QVERIFY2(diff <= tolerance, qPrintable(QStringLiteral("mean difference %1").arg(diff)));
    QCOMPARE(digest(path), before);
}

void TestDecoderIsolation::faultsCostOneFile_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("headerReads"); // the fault strikes only once the pixels are asked for
    QTest::addColumn<QString>("why");
    QTest::newRow("crash") << QByteArray("crash") << false << "crashed";
    QTest::newRow("crash on the pixels") << QByteArray("crash-on-pixels") << true << "crashed";
    QTest::newRow("hang") << QByteArray("hang") << false << "did not finish within 4 s";
    QTest::newRow("hang on the pixels")
        << QByteArray("hang-on-pixels") << true << "did not finish within 4 s";
    QTest::newRow("runaway memory") << QByteArray("runaway") << false << "crashed";
}

void TestDecoderIsolation::faultsCostOneFile() {
    QFETCH(QByteArray, fault);
    QFETCH(bool, headerReads);
    QFETCH(QString, why);
    if (fault == "runaway" && kSanitized) QSKIP("sanitized builds set no memory limit");
    // A short deadline only where a hang must meet it: a busy (or sanitized) machine is slow to
    // start a helper.
    useFaultyHelper(fault.startsWith("hang") ? 4000 : 30000);
    const QString bad = file(QStringLiteral("bad-") + QString::fromLatin1(fault) + QStringLiteral(".ppm"));
    QVERIFY(testfiles::writeAll(bad, pnm(31, 17, fault)));
    const QByteArray before = digest(bad);

    ImageSource src(bad);
    QString err;
    const auto image = src.createImageAtIndex(0, &err);
    QVERIFY(!image);
    QCOMPARE(src.isValid(), headerReads);
    const QString reason = headerReads ? err : src.error();
    QVERIFY2(reason.contains(QStringLiteral("the image could not be decoded")), qPrintable(reason));
    QVERIFY2(reason.contains(why), qPrintable(reason));
    QCOMPARE(digest(bad), before);

    // The next files decode as if nothing had happened: in a fresh helper, and in the process.
    useFaultyHelper(30000);
    const QString good = file(QStringLiteral("good.ppm"));
    QVERIFY(testfiles::writeAll(good, pnm(31, 17)));
    const auto next = ImageSource(good).createImageAtIndex(0, &err);
    QVERIFY2(next, qPrintable(err));
    QCOMPARE(next->width(), 31);
    const QString jpeg = file(QStringLiteral("after.jpg"));
    testutil::gradient(40, 30, false).jpegsave(QFile::encodeName(jpeg).constData());
    QVERIFY(ImageSource(jpeg).createImageAtIndex(0));
}

void TestDecoderIsolation::loaderSearchCostsOneFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("searchHangs");
    for (const searchfixtures::Fixture& f : searchfixtures::fixtures())
        QTest::newRow(qPrintable(f.name)) << f.name << f.searchHangs;
}

void TestDecoderIsolation::loaderSearchCostsOneFile() {
    QFETCH(QString, name);
    QFETCH(bool, searchHangs);
    // The real helper, with a deadline a hang must meet (a busy machine is slow to start a helper).
    DecoderLimits l;
    l.headerMs = 4000;
    setDecoderLimits(l);
    const QString folder = file(QStringLiteral("search"));
    QVERIFY(!searchfixtures::writeAll(folder).isEmpty());
    const QString path = QDir(folder).filePath(name);
    const QByteArray before = digest(path);

    // The cut drawing is an SVG by its content; it fails once it is read.
    QCOMPARE(isPictureFile(path), !searchHangs);
    const ImageSource src(path);
    QVERIFY(!src.isValid());
    QVERIFY2(src.error().contains(name), qPrintable(src.error()));
    if (searchHangs)
        QVERIFY2(src.error().contains(QStringLiteral(
                     "the image could not be decoded (its decoder did not finish within 4 s)")),
                 qPrintable(src.error()));
    // Looked at again (thumbnail, popup, batch), the file fails the same way.
    const ImageSource again(path);
    QCOMPARE(again.error(), src.error());
    QString err;
    QVERIFY(!again.createImageAtIndex(0, &err));
    QCOMPARE(digest(path), before);

    // The files after it read as if nothing had happened: in a helper, and in the process.
    const QString good = file(QStringLiteral("after-search.ppm"));
    QVERIFY(testfiles::writeAll(good, pnm(31, 17)));
    QVERIFY(isPictureFile(good));
    const auto next = ImageSource(good).createImageAtIndex(0, &err);
    QVERIFY2(next, qPrintable(err));
    QCOMPARE(next->width(), 31);
    const QString jpeg = file(QStringLiteral("after-search.jpg"));
    testutil::gradient(40, 30, false).jpegsave(QFile::encodeName(jpeg).constData());
    QVERIFY(ImageSource(jpeg).createImageAtIndex(0));
}

void TestDecoderIsolation::mainstreamFormatsStayInProcess() {
    const vips::VImage px = testutil::gradient(24, 16, false);
    const QStringList mainstream = {"a.jpg", "a.png", "a.tif", "a.gif", "a.webp"};
    for (const QString& name : mainstream)
        px.write_to_file(QFile::encodeName(file(name)).constData());
    px.write_to_file(QFile::encodeName(file(QStringLiteral("a.pnm"))).constData());
    const QStringList unsniffed = searchfixtures::writeAll(file(QStringLiteral("unsniffed")));
    QVERIFY(!unsniffed.isEmpty());
    // No helper can start: the mainstream formats do not notice; the others fail, with the reason.
    // Their loader is never looked for in the process: the files vips' search hangs on fail at once.
    setDecoderHelper(file(QStringLiteral("no-such-helper")));
    for (const QString& name : mainstream) {
        QVERIFY2(isPictureFile(file(name)), qPrintable(name));
        QString err;
        QVERIFY2(ImageSource(file(name)).createImageAtIndex(0, &err), qPrintable(name + ": " + err));
    }
    for (const QString& path : QStringList{file(QStringLiteral("a.pnm"))} + unsniffed) {
        QVERIFY(!isPictureFile(path));
        ImageSource other(path);
        QVERIFY(!other.isValid());
        QVERIFY2(other.error().contains(
                     QStringLiteral("the image could not be decoded (its decoder cannot be started")),
                 qPrintable(other.error()));
    }
    QVERIFY(!isPictureFile(file(QStringLiteral("missing.pnm"))));
}

void TestDecoderIsolation::headerNowPixelsLater() {
    // A header opened without its pixels (property reads) fetches them from a helper when first read.
    const QString path = file(QStringLiteral("later.ppm"));
    QVERIFY(testfiles::writeAll(path, pnm(12, 9)));
    QString err;
    auto header = detail::openWithLoader(QStringLiteral("ppmload"), path, 0, &err);
    QVERIFY2(header, qPrintable(err));
    QCOMPARE(header->width(), 12);
    const vips::VImage expected = vips::VImage::new_from_file(QFile::encodeName(path).constData());
    QCOMPARE(meanDifference(header->copy_memory(), expected), 0.0);
}

void TestDecoderIsolation::helperKilledWhileIdle() {
    const QString path = file(QStringLiteral("idle.ppm"));
    QVERIFY(testfiles::writeAll(path, pnm(8, 8)));
    QVERIFY(ImageSource(path).createImageAtIndex(0));
    const QList<pid_t> helpers = ourHelpers();
    QVERIFY(!helpers.isEmpty());
    for (pid_t pid : helpers)
        ::kill(pid, SIGKILL);
    // A helper still dying would take the request and fail it: the case here is one already dead.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(helpers.cbegin(), helpers.cend(), ended), testwaits::kWorkMs);
    QString err;
    QVERIFY2(ImageSource(path).createImageAtIndex(0, &err), qPrintable(err));
}

void TestDecoderIsolation::sideBySide() {
    // Eight threads, two helpers: good files and crashing ones interleaved; every good one decodes.
    useFaultyHelper(30000);
    DecoderLimits l = decoderLimits();
    l.processes = 2;
    setDecoderLimits(l);
    const QString good = file(QStringLiteral("side-good.ppm")), bad = file(QStringLiteral("side-bad.ppm"));
    QVERIFY(testfiles::writeAll(good, pnm(33, 21)) && testfiles::writeAll(bad, pnm(33, 21, "crash")));
    const QString jp2 = file(QStringLiteral("side.jp2"));
    jp2fixtures::Options o;
    o.x0 = 100;
    o.y0 = 37;
    QVERIFY(jp2fixtures::write(jp2, photo(64, 48, 3), o));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                const int kind = (t + i) % 3;
                const QString path = kind == 0 ? good : kind == 1 ? bad : jp2;
                const auto im = ImageSource(path).createImageAtIndex(0);
                if (bool(im) != (kind != 1)) ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_GUILESS_MAIN(TestDecoderIsolation)
#include "test_decoderisolation.moc"
