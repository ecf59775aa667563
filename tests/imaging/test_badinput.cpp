// Hostile input for the reading and writing layer: damaged and disguised files, files that are no
// files, writes that cannot complete. Every case must end in a clear error or a correct result:
// no crash, no hang, no source changed, nothing half-written under a final name.

#include "TestFiles.h"
#include "imaging/ImageDestination.h"
#include "imaging/ImageSource.h"
#include "imaging/Metadata.h"
#include "imaging/PdfDocument.h"
#include "imaging/PropertyKeys.h"
#include "imaging/RawFixtures.h"
#include "imaging/SourceFixtures.h"
#include "imaging/WriteTestUtil.h"

#include <Magick++.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace imaging;
using platform::Dictionary;
using platform::DictionaryRef;

using testutil::writeImage;

using testfiles::digest;
using testfiles::leftovers;
using testfiles::readAll;
using testfiles::writeAll;

namespace {

// Ends the process with a message when a step takes far longer than any image of ours should:
// a hang then fails the test instead of stalling the run.
class Watchdog {
public:
    // The waiting thread starts in the constructor body, when all members exist, so it never sees
    // an unset done_ or what_. The guarded time runs from here to the end of the enclosing scope,
    // so a Watchdog declared first in a function also covers the destructors of the locals
    // declared after it.
    Watchdog(QString what, int seconds) : what_(std::move(what)) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock lock(m_);
            // The predicate is tested before the first sleep and after each wake-up, so a
            // destructor that has already set done_ ends the wait at once and a spurious wake-up
            // does not. The result is false only if the time ran out with done_ still false.
            if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "HANG: %s did not finish within %d s\n", qPrintable(what_), seconds);
                // A stuck thread cannot be unwound, so the process ends here without running
                // destructors or exit handlers. The temporary folder therefore stays on disk after
                // a hang.
                std::_Exit(3);
            }
        });
    }
    // done_ is set under the mutex, so the change cannot fall between the waiter's test and its
    // sleep and be missed. The join must follow the notify, because destroying a thread that is
    // still joinable terminates the program.
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    QString what_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A picture with detail everywhere, so that every part of an encoded file carries pixel data.
Image noisyImage(int w, int h, bool alpha = false) {
    // The sum is computed in a wider format and clipped to 0..255 by the cast. The noise goes on
    // each band, so with alpha the right half is not fully clear. The seed is fixed, so one size
    // gives the same pixels each time; diskFull relies on that when it measures a file first and
    // limits its size afterwards.
    vips::VImage px = testutil::gradient(w, h, alpha);
    vips::VImage noise =
        vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", 40.0)->set("seed", 42));
    px = (px + vips::VImage::bandjoin(std::vector<vips::VImage>(size_t(px.bands()), noise)))
             .cast(VIPS_FORMAT_UCHAR)
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // vips evaluates lazily. Rendering into memory here keeps each later reader of the image from
    // computing the gradient and the noise again.
    return Image(px.copy_memory(), ColorSpace::sRGB());
}

// One format the writer is tested with. name is the key in samples_ and the label of test rows,
// type goes to ImageDestination, and ext only shapes the file name.
struct Format {
    const char* name;
    QString type;
    const char* ext;
};

// The list is built once and lives until the program ends, so references to its elements stay
// valid in the loops and in the threads of threadsSideBySide, which share it without a lock
// because nobody changes it.
const QList<Format>& writableFormats() {
    static const QList<Format> list = {{"JPEG", Type::JPEG, "jpg"},         {"PNG", Type::PNG, "png"},
                                       {"TIFF", Type::TIFF, "tif"},         {"GIF", Type::GIF, "gif"},
                                       {"BMP", Type::BMP, "bmp"},           {"TGA", Type::TGA, "tga"},
                                       {"JPEG2000", Type::JPEG2000, "jp2"}, {"PICT", Type::PICT, "pct"},
                                       {"PSD", Type::PSD, "psd"},           {"PDF", Type::PDF, "pdf"}};
    return list;
}

// Table-driven CRC as PNG chunks carry it. Each table entry is the effect of one byte's eight
// shifts: for n = 128, seven shifts bring the value down to 1 and the eighth turns it into
// 0xEDB88320. Empty input gives 0, since the start value and the final XOR cancel.
quint32 crc32(const QByteArray& data) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The integer helpers fix the byte order whatever the host uses: be32(2) is 00 00 00 02, le32(2)
// is 02 00 00 00. PNG and PSD headers need the first kind; BMP, GIF, TGA and the TIFFs made here
// need the second.
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The length field counts the data alone, while the checksum covers type and data. A 13-byte IHDR
// thus becomes 4 + 4 + 13 + 4 = 25 bytes. The checksum has to be right, or a reader could reject
// the chunk for that and never come to judge the claimed size.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG whose header claims w x h; a few bytes of compressed data follow.
QByteArray pngClaiming(quint32 w, quint32 h) {
    // Width and height take 8 bytes and the five after them complete the 13 of an IHDR: 8 bits per
    // sample, colour type 2 (RGB), and zeros. The explicit length 5 matters, because a plain C
    // string would end at the first zero byte.
    QByteArray ihdr = be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray idat = QByteArray::fromHex("789c636000000000010001"); // a short zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

// Sizes are signed, as in the BMP header, where a negative height means rows stored from the top
// down. The cast to quint32 keeps the bits, so -30000 is written as 0xFFFF8AD0.
QByteArray bmpClaiming(qint32 w, qint32 h) {
    QByteArray info = le32(40) + le32(quint32(w)) + le32(quint32(h)) + le16(1) + le16(24) + le32(0) +
                      le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    const QByteArray pixels(64, '\x7f');
    // The headers are consistent apart from the size: the file length is 14 + 40 + 64 = 118 and
    // the pixels start at 14 + 40 = 54. What is wrong is only that 64 bytes stand for the whole
    // picture.
    return QByteArray("BM") + le32(quint32(14 + 40 + pixels.size())) + le32(0) + le32(54) + info + pixels;
}

// The header is 26 bytes with the height before the width, three channels of 8 bits in RGB mode.
// Literals that begin with a zero byte are given their length, otherwise they would come out
// empty.
QByteArray psdClaiming(quint32 w, quint32 h) {
    QByteArray b("8BPS");
    b += QByteArray("\x00\x01", 2) + QByteArray(6, '\0') + QByteArray("\x00\x03", 2) + be32(h) + be32(w) +
         QByteArray("\x00\x08\x00\x03", 4);
    b += be32(0) + be32(0) + be32(0); // colour mode data, resources, layers
    b += QByteArray("\x00\x01", 2);   // RLE
    // RLE data starts with a 2-byte length for each row of each channel. For 30000 x 30000 that
    // would be 3 * 30000 * 2 = 180000 bytes, and only 64 follow.
    b += QByteArray(64, '\x01');      // far too few row lengths
    return b;
}

// GIF stores its sizes in 16 bits, so 65535 is the largest side that can be claimed. Screen and
// image descriptor state the same size; a reader finds no contradiction between them.
QByteArray gifClaiming(quint16 w, quint16 h) {
    QByteArray b("GIF89a");
    b += le16(w) + le16(h) + QByteArray("\x80\x00\x00", 3) + QByteArray(6, '\0'); // 2-colour table
    b += QByteArray(",") + le16(0) + le16(0) + le16(w) + le16(h) + QByteArray(1, '\0');
    // A complete but tiny LZW stream. With a minimum code size of 2 the codes are 3 bits wide, and
    // 0x44 0x01 reads from the low bit as 4 (clear), 0 (one pixel), 5 (end). A zero closes the
    // blocks and the semicolon ends the file.
    b += QByteArray("\x02\x02\x44\x01\x00;", 6);
    return b;
}

// The first 12 header bytes stay zero but for the image type in byte 2; sizes, 24 bits per pixel
// and a zero descriptor complete the 18. The 48 bytes after them are 16 pixels, whatever size is
// claimed.
QByteArray tgaClaiming(quint16 w, quint16 h) {
    QByteArray b(12, '\0');
    b[2] = 2; // uncompressed true colour
    b += le16(w) + le16(h) + QByteArray("\x18\x00", 2);
    b += QByteArray(48, '\x40');
    return b;
}

// A little-endian grey TIFF whose tags claim w x h, with one strip of 16 bytes.
QByteArray tiffClaiming(quint32 w, quint32 h) {
    // One 12-byte directory entry. The value is written as 32 bits even for type 3, a 16-bit
    // number: in little-endian order its low half comes first, which is where a reader looks for
    // it. This holds for values below 65536.
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint32 dataOffset = 8;
    // TIFF wants the entries in ascending tag order, so a new one has to go in at its place. Rows
    // per strip (278) equals the height, which makes the single strip hold the whole picture,
    // while its byte count (279) admits to 16.
    const QList<Entry> entries = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8},
                                  {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, dataOffset},
                                  {277, 3, 1, 1}, {278, 4, 1, h}, {279, 4, 1, 16}};
    QByteArray b("II*\0", 4);
    // The layout is the 8-byte header, 16 bytes of pixels, then the directory at 8 + 16 = 24. The
    // final le32(0) after the entries says that no further directory follows.
    b += le32(dataOffset + 16) + QByteArray(16, '\x55');
    b += le16(quint16(entries.size()));
    for (const Entry& e : entries)
        b += le16(e.tag) + le16(e.type) + le32(e.count) + le32(e.value);
    b += le32(0);
    return b;
}

// The JPEG with its frame header's size replaced.
QByteArray jpegClaiming(const QByteArray& jpeg, quint16 w, quint16 h) {
    // Walks the segments from just after SOI until it meets a frame header, markers C0 to C2. In
    // it the height lies 5 bytes and the width 7 bytes after the segment's start. If there is
    // none, or the input is empty, the result is empty, which hugeDeclaredSizes checks before
    // using the file.
    QByteArray b = jpeg;
    // The bound i + 9 keeps the last byte written, i + 8, inside the data.
    for (int i = 2; i + 9 < b.size();) {
        if (quint8(b[i]) != 0xFF) break;
        const int marker = quint8(b[i + 1]);
        const int len = qFromBigEndian<quint16>(b.constData() + i + 2);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian(h, b.data() + i + 5);
            qToBigEndian(w, b.data() + i + 7);
            return b;
        }
        // A segment's length counts its own two bytes but not the marker's two, so a segment of
        // length 16 moves the walk on by 18.
        i += 2 + len;
    }
    return {};
}

// The JPEG with one more segment right after SOI.
QByteArray jpegWithSegment(const QByteArray& jpeg, int marker, const QByteArray& payload) {
    // The length field includes its own two bytes and is 16 bits wide, so the payload may be at
    // most 65533 bytes; a longer one would give a length with its upper bits lost. The new segment
    // stands ahead of the existing ones, so a reader meets it first.
    QByteArray seg;
    seg.append(char(0xFF)).append(char(marker));
    const int len = int(payload.size()) + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(payload);
    return jpeg.left(2) + seg + jpeg.mid(2);
}

// What the reader makes of a file: every entry point is called, bounded in time.
struct Probe {
    // The tests compare these fields with each other: image holds entry 0 if it decoded, error is
    // the reason if it did not, and props are those of entry 0 alone.
    bool picture = false;
    bool valid = false;
    QString type;
    QString error;
    std::optional<Image> image;
    DictionaryRef props;
};

// The calls are made even if the file was already found invalid, since an unreadable file must not
// upset the later entry points either. The watchdog comes first in the function and so also covers
// the destruction of the ImageSource.
Probe probe(const QString& path) {
    Watchdog dog(path, 30);
    Probe r;
    r.picture = isPictureFile(path);
    ImageSource src(path);
    r.valid = src.isValid();
    r.type = src.typeIdentifier();
    r.error = src.error();
    src.properties();
    // The loop deliberately goes one index too low and one too high: with count() == 1 it asks for
    // -1, 0 and 1. The out-of-range calls only have to return; just the result for 0 is kept.
    for (int i = -1; i <= src.count(); ++i) {
        DictionaryRef p = src.propertiesAtIndex(i);
        if (i == 0) r.props = p;
    }
    QString err;
    r.image = src.createImageAtIndex(0, &err);
    // The message of the decode replaces that of the opening, because a file can open well and
    // still fail on its pixels.
    if (!r.image) r.error = err;
    // The result is dropped on purpose. The call is there to send the file through the reducing
    // decode, where it must neither crash nor hang.
    src.createReducedImageAtIndex(0, 4, 4);
    if (src.createImageAtIndex(src.count())) r.error = QStringLiteral("decoded an image that does not exist");
    return r;
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order they are declared, each _data
// slot just before its test, and cleanupTestCase last. The _data slots can therefore build rows
// from samples_. The tests share the folder work_, so they use names of their own or remove what
// they made.
class TestBadInput : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString work_;
    QMap<QString, QByteArray> samples_; // format name -> a valid file
    // Written by the scripts initTestCase puts in the PATH. It must not exist at any time during
    // the run, and its content names the program that was started.
    QString markerFile_;

    // Joins without checking the name, which lets disguisedPayloads pass names such as
    // "msl:payload.bmp" and still get an absolute path.
    QString file(const QString& name) const { return work_ + QLatin1Char('/') + name; }
    // Every writable format from image; each either writes a file that reads back at the same size
    // or fails with a message leaving nothing behind.
    void writeEverywhere(const Image& image, const DictionaryRef& props, const QString& folderName);

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void damagedFiles_data();
    void damagedFiles();
    void cutInThePictureData_data();
    void cutInThePictureData();
    void hugeDeclaredSizes_data();
    void hugeDeclaredSizes();
    void notRegularFiles();
    void typeComesFromContent();
    void sourceVanishesAfterOpen();
    void dataAfterTheEndIsFine_data();
    void dataAfterTheEndIsFine();
    void malformedExif_data();
    void malformedExif();
    void garbageProfile_data();
    void garbageProfile();
    void magickPolicyRefusesOtherCoders_data();
    void magickPolicyRefusesOtherCoders();
    void disguisedPayloads_data();
    void disguisedPayloads();
    void fuzzerFindings_data();
    void fuzzerFindings();

    void targetFolderVanishes();
    void targetIsFolder();
    void targetIsSymlinkToSource_data();
    void targetIsSymlinkToSource();
    void diskFull_data();
    void diskFull();
    void sameNameTwice();
    void finalizeTwice();
    void pdfFolderVanishesBeforeClose();

    void threadsSideBySide();
};

void TestBadInput::initTestCase() {
    QVERIFY(tmp_.isValid());
    work_ = tmp_.path();
    // Stand-ins for the programs ImageMagick hands formats to: any run leaves a mark.
    const QString bin = file(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    markerFile_ = file(QStringLiteral("delegate-ran"));
    for (const char* tool :
         {"gs", "gsx", "gsc", "inkscape", "rsvg-convert", "curl", "wget", "ffmpeg", "dcraw", "ufraw-batch",
          "potrace", "html2ps", "xdg-open", "libreoffice", "mogrify"}) {
        const QString p = bin + QLatin1Char('/') + QLatin1String(tool);
        // Each script appends its own name to the marker file and exits with 1, so a caller sees a
        // failed program while the run remains provable afterwards.
        QVERIFY(writeAll(p, QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexit 1\n")
                                .arg(QLatin1String(tool), markerFile_)
                                .toUtf8()));
        QVERIFY(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The folder goes in front, so a lookup by bare name finds the scripts first. The old PATH
    // must stay behind it: the fixtures below call exiv2, convert and tiffcp, which have no script
    // here.
    qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    ensureVips();

    // The size is relied on elsewhere: typeComesFromContent expects width 64 of each sample and
    // threadsSideBySide expects 64 x 48 of what it writes back. A new sample has to decode to the
    // same size.
    const Image image = noisyImage(64, 48);
    for (const Format& f : writableFormats()) {
        const QString path = file(QStringLiteral("sample.") + QLatin1String(f.ext));
        QString err;
        QVERIFY2(writeImage(path, f.type, image, nullptr, &err), qPrintable(err));
        samples_[QLatin1String(f.name)] = readAll(path);
    }
    const QString webp = file(QStringLiteral("sample.webp"));
    // WebP is not among the writable formats, so vips writes this sample directly.
    image.pixels().webpsave(QFile::encodeName(webp).constData());
    samples_[QStringLiteral("WebP")] = readAll(webp);
    // The readers outside vips: a camera DNG (directories first, as exiv2 and cameras write
    // them), an icon, a TIFF in planes of tiles.
    const QString dng = file(QStringLiteral("sample.dng"));
    fixtures::CfaDng raw;
    raw.preview = QSize(16, 12);
    QVERIFY(raw.write(dng));
    // Setting a tag makes exiv2 rewrite the file, which gives the layout described above. A null
    // result counts as failure of the program and stops the setup, as no later test makes sense
    // without the samples.
    QVERIFY(!fixtures::run(QStringLiteral("exiv2"), {"-M", "set Exif.Photo.FNumber 28/10", dng}).isNull());
    samples_[QStringLiteral("DNG")] = readAll(dng);
    // This overwrites the sample.png the writer made, and sample.tif is overwritten further down.
    // samples_ is not affected, since it holds bytes that were read before.
    const QString png = file(QStringLiteral("sample.png")), ico = file(QStringLiteral("sample.ico"));
    image.pixels().pngsave(QFile::encodeName(png).constData());
    QVERIFY(!fixtures::run(QStringLiteral("convert"), {png, ico}).isNull());
    samples_[QStringLiteral("ICO")] = readAll(ico);
    const QString tif = file(QStringLiteral("sample.tif")), planar = file(QStringLiteral("planar.tif"));
    image.pixels().tiffsave(QFile::encodeName(tif).constData());
    // Separate planes in 16 x 16 tiles: a 64 x 48 picture has 4 * 3 = 12 tiles per plane, 36 for
    // three bands. The dimensions divide evenly, so no tile is partly filled.
    QVERIFY(!fixtures::run(QStringLiteral("tiffcp"),
                           {"-p", "separate", "-t", "-w", "16", "-l", "16", "-c", "lzw", tif, planar})
                 .isNull());
    samples_[QStringLiteral("PlanarTIFF")] = readAll(planar);
    // HEIF encoding is optional in libvips. Without it the sample is simply absent, and the tests
    // that loop over samples_ run with one format fewer instead of failing.
    try {
        const QString heif = file(QStringLiteral("sample.heic"));
        image.pixels().heifsave(QFile::encodeName(heif).constData());
        samples_[QStringLiteral("HEIF")] = readAll(heif);
    } catch (const vips::VError&) {
        qInfo("No HEIF encoder here: HEIF input is not attacked.");
    }
}

void TestBadInput::cleanupTestCase() {
    // Checked once at the end, so a program started by whichever test is noticed; the message
    // lists the programs by name.
    QVERIFY2(!QFile::exists(markerFile_), qPrintable(QStringLiteral("an external program was run: ") +
                                                     QString::fromUtf8(readAll(markerFile_))));
}

// QVERIFY in here returns from this helper, not from the test that called it. The test is then
// marked as failed, but its remaining lines still run, so callers must not count on the helper
// having finished.
void TestBadInput::writeEverywhere(const Image& image, const DictionaryRef& props,
                                   const QString& folderName) {
    const QString folder = file(folderName);
    // The folder is emptied for each call. Otherwise an output of an earlier data row could hide
    // that nothing was written, or turn up among the leftovers.
    QVERIFY(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    for (const Format& f : writableFormats()) {
        const QString out = folder + QStringLiteral("/out.") + QLatin1String(f.ext);
        QString err;
        // One watchdog per format, covering both the write and the reading back, so the message
        // names the file that hung.
        Watchdog dog(out, 30);
        if (writeImage(out, f.type, image, props, &err)) {
            ImageSource back(out);
            QVERIFY2(back.isValid(), qPrintable(out + QStringLiteral(": ") + back.error()));
            if (!back.isValid()) continue;
            const auto im = back.createImageAtIndex(0);
            QVERIFY2(im, qPrintable(out));
            // A PDF page is sized by the density: its pixels at 72 DPI differ.
            if (f.type != Type::PDF)
                QVERIFY2(im->width() == image.width() && im->height() == image.height(), qPrintable(out));
        } else {
            QVERIFY2(!err.isEmpty(), qPrintable(out));
            QVERIFY2(!QFile::exists(out), qPrintable(out));
        }
    }
    // Looked at once after all formats, and it applies to successes and failures alike: no
    // temporary file may remain in either case.
    QCOMPARE(leftovers(folder), QStringList());
}

// Eleven rows per sample. mustFail means that no picture may come out; where it is false, both a
// picture and a clear error are accepted, because the outcome depends on what the format can
// tolerate.
void TestBadInput::damagedFiles_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mustFail");
    // The seed is fixed to make the rows repeatable. One generator runs through all samples in the
    // order of their names, so adding a sample, or lacking HEIF, changes the noise of those sorted
    // after it.
    QRandomGenerator rng(20240611);
    for (auto it = samples_.cbegin(); it != samples_.cend(); ++it) {
        const QByteArray& good = it.value();
        const qsizetype n = good.size();
        const auto row = [&](const char* what, const QByteArray& bytes, bool mustFail) {
            QTest::addRow("%s %s", qPrintable(it.key()), what) << it.key() << bytes << mustFail;
        };
        row("intact", good, false);
        row("zero-length", {}, true);
        // A truncated picture must not pass for a whole one: the rest of the photo would be lost
        // without a word. PDF's trailer can be rebuilt, so only its early cuts must fail.
        const bool pdf = it.key() == QLatin1String("PDF");
        // For a sample of 4000 bytes the cuts leave 8, 1000, 2000 and 3000 bytes. The minimum of 8
        // keeps a beginning of the file, which sets the first row apart from the zero-length one.
        // For PDF the cuts at 0 and 0.25 must fail, those at 0.5 and 0.75 may pass.
        for (double at : {0.0, 0.25, 0.5, 0.75})
            row(qPrintable(QStringLiteral("truncated at %1").arg(at)),
                good.left(std::max<qsizetype>(8, qsizetype(n * at))), !pdf || at < 0.5);
        row("last byte missing", good.left(n - 1), false);
        QByteArray header = good;
        // Bytes 4 to 23 are inverted and the first four stay, so the file still begins like its
        // format while the fields after that are nonsense. The bound on n protects samples shorter
        // than 24 bytes.
        for (qsizetype i = 4; i < std::min<qsizetype>(n, 24); ++i)
            header[i] = char(header[i] ^ 0xFF);
        row("header flipped", header, false);
        QByteArray data = good;
        for (qsizetype i = n / 2; i < std::min<qsizetype>(n, n / 2 + 32); ++i)
            data[i] = char(data[i] ^ 0x5A);
        row("data flipped", data, false);
        QByteArray noise = good.left(std::min<qsizetype>(n, 64));
        while (noise.size() < n)
            noise.append(char(rng.bounded(256)));
        row("noise after header", noise, false);
        // The length stays n in spite of the rounding: for 1000 bytes, 333 are kept and 667 zeros
        // follow. The damage can therefore not be told from the file size.
        QByteArray zeros = good.left(n / 3) + QByteArray(n - n / 3, '\0');
        row("zeros after a third", zeros, false);
    }
}

void TestBadInput::damagedFiles() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mustFail);
    const QString path = file(QStringLiteral("damaged.") + format.toLower());
    QVERIFY(writeAll(path, bytes));
    // Taken before the reader touches the file and compared right after, so a reader that repairs
    // or rewrites its source is caught even if it then reports an error.
    const QByteArray before = digest(path);

    const Probe r = probe(path);
    QCOMPARE(digest(path), before);
    if (!r.image) {
        QVERIFY2(!r.error.isEmpty(), "a failure without a message");
        // The file is there, so this wording would send the user looking in the wrong direction.
        QVERIFY(!r.error.contains(QLatin1String("does not exist")));
    } else {
        // Decoders call a cut-off PNG or JPEG a mere warning: ImageSource checks the end marker.
        QVERIFY2(!mustFail, "a damaged file was read as a whole picture");
        // A decoded image must agree with the other answers: the file counts as a picture, the
        // source is valid and has properties. What came out of a damaged file must then also be
        // fit for the writers, odd metadata included.
        QVERIFY(r.valid && r.picture && r.props);
        writeEverywhere(*r.image, r.props, QStringLiteral("from-damaged"));
    }
    QVERIFY(QFile::remove(path));
}

// A camera's JPEG cut off inside its picture data is told as cut off, whichever decode meets the
// end: the whole picture, one reduced while it is decoded, or one streamed to its reader. Padding
// between its segments keeps the look at its structure from seeing the cut; the decoder does.
void TestBadInput::cutInThePictureData_data() {
    QTest::addColumn<bool>("padded");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("headerOnly"); // cut before the scan: not even the header reads
    QTest::newRow("cut at half its entropy-coded data") << false << false << false;
    QTest::newRow("padded, cut at half its entropy-coded data") << true << false << false;
    QTest::newRow("progressive, padded, cut half way through its first scan") << true << true << false;
    QTest::newRow("cut inside its Exif") << false << false << true;
}

void TestBadInput::cutInThePictureData() {
    QFETCH(bool, padded);
    QFETCH(bool, progressive);
    QFETCH(bool, headerOnly);
    const QString path = file(QStringLiteral("IMG_4711.JPG"));
    QVERIFY(fixtures::cameraJpeg(path, 640, 480));
    QByteArray whole = readAll(path);
    if (progressive) {
        // The camera file is decoded and saved again with interlacing, which yields a progressive
        // JPEG. Only the bytes are taken from it; the cut version goes back under the camera's
        // file name, because the expected message contains that name.
        const QString p = file(QStringLiteral("progressive.jpg"));
        vips::VImage::new_from_file(path.toUtf8().constData())
            .jpegsave(p.toUtf8().constData(), vips::VImage::option()->set("interlace", true));
        whole = readAll(p);
    }
    const QByteArray cut = headerOnly ? whole.left(200) : fixtures::cutInItsPictureData(whole, padded);
    // An empty result would mean that the fixture could not make the cut. The test would then go
    // on with an empty file and check something else.
    QVERIFY(!cut.isEmpty());
    QVERIFY(writeAll(path, cut));
    const QString cutOff =
        QStringLiteral("\"IMG_4711.JPG\" is cut off: the file ends before its image data.");
    // Asked directly before any decode, so a wrong wording shows up here, apart from the question
    // whether the decoders pass it on.
    QCOMPARE(cutOffMessage(path), cutOff);

    Watchdog dog(path, 30);
    ImageSource src(path);
    if (headerOnly) {
        // With the header lost, opening already fails and there is nothing to decode, so this case
        // ends here.
        QVERIFY(!src.isValid());
        QCOMPARE(src.error(), cutOff);
        return;
    }
    QVERIFY2(src.isValid(), qPrintable(src.error()));
    QString err;
    QVERIFY(!src.createImageAtIndex(0, &err));
    QCOMPARE(err, cutOff);
    err.clear();
    // 160 x 120 is a quarter of 640 x 480 on both sides, a reduction the JPEG decoder can make by
    // itself while decoding.
    QVERIFY(!src.createReducedImageAtIndex(0, 160, 120, &err));
    QCOMPARE(err, cutOff);
    // Streamed, the end is met by whoever reads the pixels; the words for it are the same. vips'
    // threads may instead put black where the decoder failed and say nothing: the fault is then
    // counted, and the decode in memory that the reader turns to tells the cut.
    err.clear();
    bool streamed = false;
    auto lazy = src.createReducedImageAtIndex(0, 160, 120, &err, &streamed);
    if (!lazy) {
        QCOMPARE(err, cutOff);
    } else {
        // If the cut was not noticed while opening the reduced image, that is acceptable only for
        // one not yet decoded; an image held in memory would have had to fail already.
        QVERIFY(streamed);
        // The counter is read before the pixels are asked for, since only its change during
        // copy_memory() says something about this picture.
        const quint64 faultsBefore = decodeFaults();
        try {
            (void)lazy->pixels().copy_memory();
            // Reached when copy_memory() did not throw. The picture may then contain black areas,
            // so the raised counter is the sole sign of the cut, and a fresh decode in memory has
            // to supply the message.
            QVERIFY2(decodeFaults() != faultsBefore, "a cut-off picture streamed whole");
            QVERIFY(!ImageSource(path).createImageAtIndex(0, &err));
            QCOMPARE(err, cutOff);
        } catch (const vips::VError& e) {
            // vips collects error text in a buffer that would otherwise end up in the message of a
            // later failure. The exception carries its own copy, so e.what() can still be read
            // afterwards.
            vips_error_clear();
            QCOMPARE(decodeFailedMessage(path, QString::fromUtf8(e.what())), cutOff);
        }
    }
    QCOMPARE(readAll(path), cut);
}

// The sizes are picked to break arithmetic as well as memory. 100000 x 100000 RGB needs 30 GB; the
// square of 2^31-1 times 3 bytes no longer fits a signed 64-bit number; -2^31 has no positive
// counterpart in 32 bits; 4294967295 is -1 when read as signed.
void TestBadInput::hugeDeclaredSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG 100000 x 100000") << "huge.png" << pngClaiming(100000, 100000);
    QTest::newRow("PNG 40000 x 2") << "wide.png" << pngClaiming(40000, 2);
    QTest::newRow("PNG 2^31-1 square") << "max.png" << pngClaiming(0x7FFFFFFF, 0x7FFFFFFF);
    QTest::newRow("BMP 100000 x 100000") << "huge.bmp" << bmpClaiming(100000, 100000);
    QTest::newRow("BMP top-down 30000 x -30000") << "topdown.bmp" << bmpClaiming(30000, -30000);
    QTest::newRow("BMP 1 x -2^31") << "min.bmp" << bmpClaiming(1, std::numeric_limits<qint32>::min());
    QTest::newRow("PSD 30000 x 30000") << "huge.psd" << psdClaiming(30000, 30000);
    QTest::newRow("PSD 300000 x 300000 (PSB size in PSD)") << "psb.psd" << psdClaiming(300000, 300000);
    QTest::newRow("GIF 65535 x 65535") << "huge.gif" << gifClaiming(65535, 65535);
    QTest::newRow("TGA 65535 x 65535") << "huge.tga" << tgaClaiming(65535, 65535);
    QTest::newRow("TIFF 100000 x 100000") << "huge.tif" << tiffClaiming(100000, 100000);
    QTest::newRow("TIFF 4294967295 x 1") << "max.tif" << tiffClaiming(0xFFFFFFFF, 1);
    // 65500 is the longest side libjpeg accepts, so its own size check lets this pass. The
    // 4290250000 pixels just fit an unsigned 32-bit number, but not a signed one.
    QTest::newRow("JPEG 65500 x 65500") << "huge.jpg" << jpegClaiming(samples_.value("JPEG"), 65500, 65500);
    QTest::newRow("JPEG 0 x 0") << "zero.jpg" << jpegClaiming(samples_.value("JPEG"), 0, 0);
}

void TestBadInput::hugeDeclaredSizes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // jpegClaiming returns nothing if it finds no frame header. An empty file would fail to decode
    // as well, and the test would pass without having tried the size.
    QVERIFY(!bytes.isEmpty());
    const QString path = file(name);
    QVERIFY(writeAll(path, bytes));
    const Probe r = probe(path);
    QVERIFY2(!r.image, "a file with a few bytes of pixels decoded as a huge picture");
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(readAll(path), bytes);
}

void TestBadInput::notRegularFiles() {
    const QString folder = file(QStringLiteral("folder.jpg"));
    QVERIFY(QDir().mkpath(folder));
    // Two links that point at each other: resolving either never arrives at a file.
    const QString loop1 = file(QStringLiteral("loop1.png")), loop2 = file(QStringLiteral("loop2.png"));
    QVERIFY(QFile::link(loop2, loop1) && QFile::link(loop1, loop2));
    const QString dangling = file(QStringLiteral("dangling.png"));
    QVERIFY(QFile::link(file(QStringLiteral("nothing-here.png")), dangling));
    const QString fifo = file(QStringLiteral("fifo.jpg"));
    // Opening a FIFO for reading blocks until somebody writes to it, and nobody does here. A
    // reader that opens before looking at the file type would hang, which the watchdog in probe()
    // turns into a failure.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = file(QStringLiteral("fifo-link.jpg"));
    QVERIFY(QFile::link(fifo, fifoLink));
    const QString unreadable = file(QStringLiteral("unreadable.png"));
    QVERIFY(writeAll(unreadable, samples_.value("PNG")));
    // Write permission alone remains, so the file exists and is regular but cannot be opened for
    // reading.
    QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));

    QStringList paths = {folder,   loop1, dangling, fifo, fifoLink, file(QStringLiteral("missing.jpg")),
                         QString()};
    // As root every file is readable: the permission case only means something for a user.
    if (::geteuid() != 0) paths << unreadable;
    for (const QString& path : paths) {
        const Probe r = probe(path);
        QVERIFY2(!r.picture && !r.valid && !r.image, qPrintable(path));
        QVERIFY2(!r.error.isEmpty(), qPrintable(path));
    }
    if (::geteuid() == 0) qInfo("Running as root: the unreadable-file case cannot be tested.");
}

void TestBadInput::typeComesFromContent() {
    // Each sample under every other extension: the content decides, and the pixels still come.
    for (auto it = samples_.cbegin(); it != samples_.cend(); ++it) {
        // The list includes extensions that fit some samples, others that contradict them, and
        // "txt", which is no picture at all. None of them may change the outcome.
        for (const char* ext : {"jpg", "png", "tif", "bmp", "tga", "psd", "pdf", "txt", "svg"}) {
            const QString path = file(QStringLiteral("renamed-%1.%2").arg(it.key(), QLatin1String(ext)));
            QVERIFY(writeAll(path, it.value()));
            const Probe r = probe(path);
            QVERIFY2(r.image, qPrintable(path + QStringLiteral(": ") + r.error));
            QCOMPARE(r.image->width(), 64);
            QVERIFY(QFile::remove(path));
        }
    }
}

void TestBadInput::dataAfterTheEndIsFine_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("trailer");
    // Phones append a video after a photo's end marker; some tools pad PNG files.
    QTest::newRow("JPEG + 300 KB") << "JPEG" << 300000;
    QTest::newRow("JPEG + 10 bytes") << "JPEG" << 10;
    QTest::newRow("PNG + 5 KB") << "PNG" << 5000;
}

void TestBadInput::dataAfterTheEndIsFine() {
    QFETCH(QString, format);
    QFETCH(int, trailer);
    QByteArray bytes = samples_.value(format);
    // Seeded noise instead of zeros, so that the trailer cannot pass for harmless padding.
    QRandomGenerator rng(7);
    for (int i = 0; i < trailer; ++i)
        bytes.append(char(rng.bounded(256)));
    const QString path = file(QStringLiteral("trailer.") + format.toLower());
    QVERIFY(writeAll(path, bytes));
    const Probe r = probe(path);
    // The counterpart to the truncated rows of damagedFiles: the check for an end marker must not
    // insist that it stands at the very end of the file.
    QVERIFY2(r.image.has_value(), qPrintable(r.error));
    QVERIFY(QFile::remove(path));
}

void TestBadInput::sourceVanishesAfterOpen() {
    for (const char* format : {"JPEG", "PNG", "PSD", "TIFF"}) {
        const QString path = file(QStringLiteral("vanishing.") + QLatin1String(format));
        QVERIFY(writeAll(path, samples_.value(format)));
        // The same object is used for both decodes below. It was valid when opened, and that
        // earlier answer must not cover up what has since become of the file.
        ImageSource src(path);
        QVERIFY(src.isValid());
        QVERIFY(QFile::remove(path));
        QString err;
        Watchdog dog(path, 30);
        QVERIFY2(!src.createImageAtIndex(0, &err), format);
        QVERIFY(!err.isEmpty());
        // Replaced by a truncated file: still an error, not a partial picture.
        QVERIFY(writeAll(path, samples_.value(format).left(samples_.value(format).size() / 3)));
        QVERIFY2(!src.createImageAtIndex(0, &err).has_value(), format);
        QVERIFY(QFile::remove(path));
    }
}

void TestBadInput::malformedExif_data() {
    QTest::addColumn<QByteArray>("exif"); // the APP1 payload after "Exif\0\0"
    const QByteArray ii("II*\0", 4);
    // The offset lies 16 below 2^32, so a reader that adds to it in 32 bits wraps around to a
    // small number and may take it for valid.
    QTest::newRow("IFD offset past the end") << ii + le32(0xFFFFFFF0);
    // 65535 entries of 12 bytes would need 786420 bytes; the block holds 12.
    QTest::newRow("IFD count beyond the block") << ii + le32(8) + le16(0xFFFF) + QByteArray(12, '\x01');
    QTest::newRow("entry count 2^31, data offset past the end")
        << ii + le32(8) + le16(1) + le16(0x010F) + le16(2) + le32(0x7FFFFFFF) + le32(0x7FFFFFF0) + le32(0);
    // The last value is the offset of the next directory, and 8 is this directory itself. A reader
    // that follows the chain without remembering where it has been never finishes.
    QTest::newRow("IFD pointing at itself")
        << ii + le32(8) + le16(1) + le16(0x0112) + le16(3) + le32(1) + le32(1) + le32(8);
    // Here the loop goes through the sub-directory: the pointer tag 0x8769 leads back to offset 8,
    // the directory that contains it, while the chain itself ends properly with 0.
    QTest::newRow("Exif IFD pointer loop")
        << ii + le32(8) + le16(1) + le16(0x8769) + le16(4) + le32(1) + le32(8) + le32(0);
    // The block is 8 + 2 + 12 + 4 = 26 bytes long, so the data offset 26 points exactly at its
    // end, and the size of one element of type 99 is not defined.
    QTest::newRow("unknown type") << ii + le32(8) + le16(1) + le16(0x9003) + le16(99) + le32(20) + le32(26) +
                                         le32(0);
    QTest::newRow("bad byte order") << QByteArray("XX*\0\x08\0\0\0", 8);
    QTest::newRow("header only") << ii;
    QByteArray noise(300, '\0');
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = char(rng.bounded(256));
    // The first two noise bytes serve as the entry count, so the directory is read as a row of
    // random tags, types and offsets.
    QTest::newRow("noise after the header") << ii + le32(8) + noise;
}

void TestBadInput::malformedExif() {
    QFETCH(QByteArray, exif);
    const QString path = file(QStringLiteral("bad-exif.jpg"));
    QVERIFY(writeAll(path, jpegWithSegment(samples_.value("JPEG"), 0xE1, QByteArray("Exif\0\0", 6) + exif)));
    const QByteArray before = digest(path);
    const Probe r = probe(path);
    // The pixels are whole: bad metadata must not cost the user the photo.
    QVERIFY2(r.image, qPrintable(r.error));
    QVERIFY(r.props);
    // Read without ImageSource in between, so that an exception from the metadata code cannot be
    // caught on the way.
    Dictionary direct;
    metadata::readInto(path, direct); // may fail, must not throw
    QCOMPARE(digest(path), before);
    writeEverywhere(*r.image, r.props, QStringLiteral("from-bad-exif"));
}

void TestBadInput::garbageProfile_data() {
    QTest::addColumn<QByteArray>("icc");
    QByteArray noise(400, '\0');
    QRandomGenerator rng(11);
    for (char& c : noise)
        c = char(rng.bounded(256));
    QTest::newRow("noise") << noise;
    // A header that passes a quick look (size, "RGB ", "acsp") over a tag table of nonsense.
    QByteArray fake = be32(400) + QByteArray(12, '\0') + QByteArray("RGB XYZ ") + QByteArray(12, '\0') +
                      QByteArray("acsp") + QByteArray(88, '\0') + be32(0x40000000) + noise.left(268);
    // The parts add up to the 400 bytes the header states, with the tag count at byte 128. Its
    // 0x40000000 entries of 12 bytes come to 0x300000000, which is 0 when cut to 32 bits, so a
    // careless size check would let it through.
    QTest::newRow("RGB header, garbage tags") << fake;
    QByteArray grey = fake;
    // Bytes 16 to 19 name the colour space. The new name also has four letters, so the length and
    // the fields after it stay where they are.
    grey.replace(16, 4, "GRAY");
    QTest::newRow("grey header, garbage tags") << grey;
    QByteArray cmyk = fake;
    cmyk.replace(16, 4, "CMYK");
    QTest::newRow("CMYK header, garbage tags") << cmyk;
    // The header is real and states the full length, so only a comparison with the bytes actually
    // present shows that half is missing.
    QTest::newRow("sRGB cut in half") << ColorSpace::sRGB().icc().left(ColorSpace::sRGB().icc().size() / 2);
}

void TestBadInput::garbageProfile() {
    QFETCH(QByteArray, icc);
    // Tagged directly on an image, the way a step could hand it over.
    Image grey(noisyImage(64, 48).pixels().extract_band(0).copy(
                   vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
               ColorSpace::fromIcc(icc));
    // Each profile goes on an image of three bands and on one of a single band. Some pairs
    // therefore disagree in their channel count too, such as the grey header on the RGB picture.
    writeEverywhere(noisyImage(64, 48).copyWithColorSpace(ColorSpace::fromIcc(icc)), nullptr,
                    QStringLiteral("garbage-icc-rgb"));
    writeEverywhere(grey, nullptr, QStringLiteral("garbage-icc-grey"));

    // Embedded in a JPEG: the photo still reads.
    const QString path = file(QStringLiteral("bad-icc.jpg"));
    // The 14 bytes before the profile are the name with its zero, 12 in all, then 1 and 1: the
    // first of one chunk. A reader can thus put the profile together from this segment alone.
    QVERIFY(writeAll(
        path, jpegWithSegment(samples_.value("JPEG"), 0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + icc)));
    const Probe r = probe(path);
    QVERIFY2(r.image, qPrintable(r.error));
    writeEverywhere(*r.image, r.props, QStringLiteral("from-bad-icc"));
}

void TestBadInput::magickPolicyRefusesOtherCoders_data() {
    QTest::addColumn<QString>("coder");
    QTest::addColumn<bool>("allowed");
    for (const char* ours : {"BMP", "BMP3", "TGA", "PICT", "PSD", "ICO", "CUR"})
        QTest::newRow(ours) << ours << true;
    // GIF, PNG and JPEG are refused as well, although the application reads them: those files have
    // to take a path that does not lead through ImageMagick.
    for (const char* other :
         {"SVG", "MSVG",  "MVG",   "MSL",     "EPS",    "PS",  "PDF",  "EPHEMERAL", "TEXT", "TXT",
          "URL", "HTTPS", "LABEL", "CAPTION", "INLINE", "XC",  "MIFF", "SHOW",      "X",    "PANGO",
          "GIF", "PNG",   "JPEG",  "HTML",    "VID",    "WMF", "RAW",  "MPEG"})
        QTest::newRow(other) << other << false;
}

void TestBadInput::magickPolicyRefusesOtherCoders() {
    QFETCH(QString, coder);
    QFETCH(bool, allowed);
    const QByteArray name = coder.toLatin1();
    // The policy itself is queried and no file is decoded. A coder that is merely not installed
    // can therefore not pass for one that is forbidden.
    QCOMPARE(bool(MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights,
                                                 name.constData())),
             allowed);
    // Expected for the allowed coders too: reading BMP or PSD never justifies starting a program.
    QVERIFY(!MagickCore::IsRightsAuthorized(MagickCore::DelegatePolicyDomain, MagickCore::ExecutePolicyRights,
                                            name.toLower().constData()));
}

void TestBadInput::disguisedPayloads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mayReadAs"); // the one type a polyglot may rightly be read as
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                           "height=\"8\"><image href=\"file:///etc/passwd\" width=\"8\" height=\"8\"/></svg>";
    const QByteArray mvg = "push graphic-context\nviewbox 0 0 8 8\nimage over 0,0 0,0 'text:/etc/passwd'\n"
                           "pop graphic-context\n";
    const QByteArray msl = "<?xml version=\"1.0\"?><image><read filename=\"text:/etc/passwd\"/>"
                           "<write filename=\"/tmp/vantrell-msl-was-here\"/></image>";
    QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\nshowpage\n";
    // Padding with spaces puts the bytes that follow at offset 512 exactly, where a PICT reader
    // begins. Up to there the text remains valid PostScript.
    eps = eps.leftJustified(512, ' ');
    // From byte 512 on a PICT version 2 header: PICT ignores its first 512 bytes, so this is a
    // PICT as well, and may be read as one, but never through PostScript.
    eps += QByteArray("\x00\x00\x00\x00\x00\x00\x00\x08\x00\x08\x00\x11\x02\xff\x0c\x00", 16);
    eps += QByteArray(64, '\0');
    const QByteArray plainEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\nshowpage\n";
    // The last column is compared with the type only if an image comes out. Failing to decode is
    // accepted in each row, so it states a permission, not an expectation.
    QTest::newRow("SVG as .bmp") << "svg.bmp" << svg << "public.svg-image";
    QTest::newRow("MVG as .bmp") << "mvg.bmp" << mvg << "";
    QTest::newRow("MVG as .tga") << "mvg.tga" << mvg << "";
    QTest::newRow("MSL as .psd") << "msl.psd" << msl << "";
    QTest::newRow("EPS as .bmp") << "eps.bmp" << plainEps << "";
    QTest::newRow("EPS as .pct") << "eps.pct" << plainEps << "";
    QTest::newRow("EPS that is a PICT too") << "polyglot.pct" << eps << Type::PICT;
    QTest::newRow("msl: prefix") << "msl:payload.bmp" << msl << "";
    // The content is a true BMP, so it may be read. In ImageMagick this prefix means that the file
    // is deleted after reading, which the comparison of the bytes at the end of the test would
    // reveal.
    QTest::newRow("ephemeral: prefix") << "ephemeral:payload.bmp" << samples_.value("BMP") << Type::BMP;
    QTest::newRow("text: prefix") << "text:payload.tga" << QByteArray("hello\n") << "";
    QTest::newRow("@ file list") << "@payload.bmp" << QByteArray("payload.bmp\n") << "";
}

void TestBadInput::disguisedPayloads() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mayReadAs);
    const QString path = file(name);
    QVERIFY(writeAll(path, bytes));
    // The file a "coder:" prefix or "@" list would point ImageMagick at instead.
    const QString decoy = file(QStringLiteral("payload.bmp"));
    // A valid picture on purpose: if a prefix or list were obeyed, decoding would succeed with the
    // wrong file and the type check would have something to catch.
    QVERIFY(writeAll(decoy, samples_.value("BMP")));
    // Relative paths too: ImageMagick reads a prefix at the start of a name.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work_));
    const Probe relative = probe(name);
    const Probe absolute = probe(path);
    // The working folder belongs to the whole process. It is set back before the first check on
    // the results, because a failing QVERIFY leaves the function and the later tests would run in
    // the wrong folder.
    QVERIFY(QDir::setCurrent(cwd));
    for (const Probe* r : {&relative, &absolute}) {
        if (r->image) QCOMPARE(r->type, mayReadAs);
    }
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/vantrell-msl-was-here")));
    // cleanupTestCase looks at the marker as well, but here a failure points to the payload that
    // caused it.
    QVERIFY2(!QFile::exists(markerFile_), readAll(markerFile_).constData());
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(readAll(decoy), samples_.value("BMP"));
    QVERIFY(QFile::remove(path) && QFile::remove(decoy));
}

// Inputs the fuzzer found slow, crashing or hanging (tests/data/fuzz, named after what they do):
// each decodes or fails with a message, in bounded time, and stays as it was.
void TestBadInput::fuzzerFindings_data() {
    QTest::addColumn<QString>("path");
    // The variable must hold the root of the source tree. Each file in the folder becomes a row of
    // its own, so a new finding is added by putting the file there.
    const QDir dir(qEnvironmentVariable("VANTRELL_SOURCE_DIR") + QStringLiteral("/tests/data/fuzz"));
    for (const QString& name : dir.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestBadInput::fuzzerFindings() {
    QFETCH(QString, path);
    const QByteArray before = digest(path);
    const Probe r = probe(path);
    if (!r.image) QVERIFY2(!r.error.isEmpty(), "a failure without a message");
    QCOMPARE(digest(path), before);
}

void TestBadInput::targetFolderVanishes() {
    const QString folder = file(QStringLiteral("vanishing-folder"));
    for (const Format& f : writableFormats()) {
        QVERIFY(QDir().mkpath(folder));
        const QString out = folder + QStringLiteral("/out.") + QLatin1String(f.ext);
        ImageDestination dest(out, f.type, 1);
        // The image is handed over while the folder still exists, so it is finalize() that has to
        // notice the loss and report it.
        dest.addImage(noisyImage(32, 32), nullptr);
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY2(!dest.finalize(), f.name);
        QVERIFY(!dest.error().isEmpty());
        // The writer must not create the folder again: the user removed it, and a file in a new
        // one would turn up unexpectedly.
        QVERIFY(!QFileInfo::exists(folder));
    }
}

void TestBadInput::targetIsFolder() {
    for (const Format& f : writableFormats()) {
        const QString out = file(QStringLiteral("a-folder.") + QLatin1String(f.ext));
        // The subfolder makes the target non-empty, and its survival below shows that the writer
        // did not clear the folder away to make room for its file.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/inside")));
        QString err;
        QVERIFY2(!writeImage(out, f.type, noisyImage(16, 16), nullptr, &err), f.name);
        QVERIFY(!err.isEmpty());
        QVERIFY(QFileInfo(out + QStringLiteral("/inside")).isDir());
        QCOMPARE(leftovers(work_), QStringList());
    }
}

void TestBadInput::targetIsSymlinkToSource_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    for (const Format& f : writableFormats())
        QTest::newRow(f.name) << f.type << QString::fromLatin1(f.ext);
}

void TestBadInput::targetIsSymlinkToSource() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    const QString source = file(QStringLiteral("precious.") + ext);
    QVERIFY(writeAll(source, samples_.value(QStringLiteral("PNG"))));
    const QByteArray before = readAll(source);
    const QString link = file(QStringLiteral("link-to-precious.") + ext);
    // QFile::link does not replace an existing name, so a link left by a failed row would stop
    // this one.
    QFile::remove(link);
    QVERIFY(QFile::link(source, link));
    QString err;
    QVERIFY2(writeImage(link, type, noisyImage(20, 10), nullptr, &err), qPrintable(err));
    // The write must replace the link and not go through it: the source keeps its bytes, and the
    // name becomes a regular file that can be read.
    QCOMPARE(readAll(source), before);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(ImageSource(link).isValid());
    QVERIFY(QFile::remove(link) && QFile::remove(source));
}

void TestBadInput::diskFull_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("withMetadata");
    QTest::addColumn<bool>("lastBytes"); // room for all of the file but its last bytes
    for (const Format& f : writableFormats()) {
        QTest::addRow("%s", f.name) << f.type << QString::fromLatin1(f.ext) << false << false;
        QTest::addRow("%s, all but its last bytes", f.name)
            << f.type << QString::fromLatin1(f.ext) << false << true;
        if (f.type == Type::JPEG || f.type == Type::PNG || f.type == Type::TIFF || f.type == Type::PSD ||
            f.type == Type::JPEG2000)
            QTest::addRow("%s, room for the pixels only", f.name)
                << f.type << QString::fromLatin1(f.ext) << true << false;
    }
}

void TestBadInput::diskFull() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    QFETCH(bool, withMetadata);
    QFETCH(bool, lastBytes);
    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    const Image image = noisyImage(256, 256);
    DictionaryRef props;
    // The plain rows allow 4096 bytes. That works only while each format's output is larger, which
    // is why the picture is 256 x 256 and full of noise that compresses badly.
    qint64 limit = 4096;
    const QString folder = file(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(folder));
    const QString out = folder + QStringLiteral("/out.") + ext;
    if (lastBytes) {
        // The last write of an encoder that streams into the file is the one left to fail.
        QString err;
        QVERIFY2(writeImage(out, type, image, nullptr, &err), qPrintable(err));
        // A trial run measures the complete file, and the limit is set 16 bytes below it: 50000
        // bytes would give 49984. The second write has to produce the same size for this to hold,
        // so image and properties are the same.
        limit = QFileInfo(out).size() - 16;
        QVERIFY(QFile::remove(out));
    }
    if (withMetadata) {
        QString err;
        QVERIFY2(writeImage(out, type, image, nullptr, &err), qPrintable(err));
        // The pixels fit with 64 bytes to spare, but the 20000-character comment and the caption
        // do not. The failure thus falls into the step that adds the metadata.
        limit = QFileInfo(out).size() + 64;
        QVERIFY(QFile::remove(out));
        props = Dictionary::create();
        auto exif = Dictionary::create();
        exif->setValue(QStringLiteral("UserComment"), QString(20000, QLatin1Char('x')));
        exif->setValue(QStringLiteral("DateTimeOriginal"), QStringLiteral("2020:01:02 03:04:05"));
        props->setChild(Key::ExifDictionary, exif);
        auto iptc = Dictionary::create();
        iptc->setValue(QStringLiteral("Caption/Abstract"), QString(1900, QLatin1Char('c')));
        props->setChild(Key::IPTCDictionary, iptc);
    }
    const QByteArray existing("the previous output, kept whole");
    QVERIFY(writeAll(out, existing));

    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal kills the process at the first write past the limit. Ignored, it lets
    // the write return an error, which is what the writer has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = rlim_t(limit);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString err;
    bool ok = false;
    {
        Watchdog dog(out, 30);
        // The limit applies to the whole process. Nothing is checked until it is lifted, since a
        // failing QVERIFY would return with the limit still in force; ok and err carry the result
        // out instead.
        ok = writeImage(out, type, image, props, &err);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit is lifted. The other way round, a write in between could still end
    // the process.
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(!ok, "a write that hit the size limit was reported as done");
    QVERIFY(!err.isEmpty());
    QCOMPARE(readAll(out), existing);
    QCOMPARE(leftovers(folder), QStringList());
}

void TestBadInput::sameNameTwice() {
    const QString out = file(QStringLiteral("twice.png"));
    QVERIFY(writeImage(out, Type::PNG, noisyImage(30, 20), nullptr));
    QVERIFY(writeImage(out, Type::PNG, noisyImage(40, 10), nullptr));
    QCOMPARE(ImageSource(out).createImageAtIndex(0)->width(), 40);
    // Two open at once: the one finalized last wins, whole.
    ImageDestination a(out, Type::PNG, 1), b(out, Type::PNG, 1);
    a.addImage(noisyImage(11, 11), nullptr);
    b.addImage(noisyImage(22, 22), nullptr);
    // b was created second but finalized first, so the order of creation and that of completion
    // differ; the width 11 read below can only come from a.
    QVERIFY(b.finalize());
    QVERIFY(a.finalize());
    QCOMPARE(ImageSource(out).createImageAtIndex(0)->width(), 11);
    QCOMPARE(leftovers(work_), QStringList());
}

void TestBadInput::finalizeTwice() {
    for (const Format& f : writableFormats()) {
        const QString out = file(QStringLiteral("final-twice.") + QLatin1String(f.ext));
        ImageDestination dest(out, f.type, 1);
        dest.addImage(noisyImage(12, 12), nullptr);
        QVERIFY2(dest.finalize(), qPrintable(dest.error()));
        const QByteArray written = readAll(out);
        // The second call has to fail with a message instead of writing again, and the finished
        // file must stay as it is.
        QVERIFY(!dest.finalize());
        QVERIFY(!dest.error().isEmpty());
        QCOMPARE(readAll(out), written);
        // One image was announced and none added. This must fail too, without emptying the good
        // file already under that name.
        ImageDestination empty(out, f.type, 1);
        QVERIFY(!empty.finalize());
        QCOMPARE(readAll(out), written);
    }
    QCOMPARE(leftovers(work_), QStringList());
}

void TestBadInput::pdfFolderVanishesBeforeClose() {
    const QString folder = file(QStringLiteral("pdf-vanishing"));
    QVERIFY(QDir().mkpath(folder));
    PdfDocument pdf;
    QVERIFY(pdf.open(folder + QStringLiteral("/book.pdf"), QStringLiteral("Book")));
    QVERIFY(pdf.addPage(noisyImage(20, 20), 20, 20));
    QVERIFY(QDir(folder).removeRecursively());
    // Its result is ignored because either answer is acceptable once the folder is gone. What
    // counts is that close() reports the loss.
    pdf.addPage(noisyImage(20, 20), 20, 20);
    QVERIFY(!pdf.close());
    QVERIFY(!pdf.error().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

void TestBadInput::threadsSideBySide() {
    // 8 threads x 20 files, every format read and written at once.
    const QString in = file(QStringLiteral("stress-in")), out = file(QStringLiteral("stress-out"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    const QStringList names = samples_.keys();
    constexpr int kThreads = 8, kFiles = 20;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(writeAll(in + QStringLiteral("/%1.img").arg(i), samples_.value(names[i % names.size()])));
    std::atomic<int> failures{0};
    std::mutex m;
    QStringList messages;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFiles; ++i) {
                const QString src = in + QStringLiteral("/%1.img").arg(i);
                // The shift by t spreads the formats: file 9 goes out as TIFF in thread 3, (9 + 3)
                // % 10 = 2. Each source is read by all eight threads, and each of them writes it
                // in another format.
                const Format& f = writableFormats()[(i + t) % writableFormats().size()];
                // Thread and file number are both part of the name, so no two threads share a
                // target; only the sources and the libraries are shared.
                const QString dst = out + QStringLiteral("/%1-%2.%3").arg(t).arg(i).arg(QLatin1String(f.ext));
                QString err;
                ImageSource source(src);
                std::optional<Image> im = source.createImageAtIndex(0, &err);
                bool ok = im && im->width() == 64 && source.propertiesAtIndex(0);
                ok = ok && writeImage(dst, f.type, *im, source.propertiesAtIndex(0), &err);
                if (ok) {
                    const auto back = ImageSource(dst).createImageAtIndex(0, &err);
                    // A PDF page is sized by the source's density.
                    ok = back && (f.type == Type::PDF || (back->width() == 64 && back->height() == 48));
                }
                if (!ok) {
                    ++failures;
                    // The mutex protects the list of messages; the counter is atomic. The threads
                    // only collect, and the verdict is given in the main thread after the joins,
                    // because QVERIFY would just return from the lambda.
                    std::lock_guard lock(m);
                    messages << dst + QStringLiteral(": ") + err;
                }
            }
        });
    }
    {
        // A hung worker would make join() wait for ever, so the limit is placed around the joins
        // and covers the threads together.
        Watchdog dog(QStringLiteral("thread stress"), 120);
        for (auto& th : threads)
            th.join();
    }
    QVERIFY2(failures == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(leftovers(out), QStringList());
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBadInput)
#include "test_badinput.moc"
