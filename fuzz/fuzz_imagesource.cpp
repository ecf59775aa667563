// libFuzzer target: any bytes as a picture file, read the way the program reads a dropped file:
// the picture-file test, ImageSource's type, count, file and per-image properties, the first
// image decoded at full size and reduced, and the metadata groups. Decoders of the formats outside
// the mainstream run in the (sanitized) helper process; a fault they contain there is no finding
// of this target, but its input is kept in $VANTRELL_FUZZ_CONTAINED when that is set.

#include "imaging/DecoderIsolation.h"
#include "imaging/ImageSource.h"
#include "imaging/Metadata.h"

#include <exiv2/exiv2.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QString inputPath;
QString containedDir;

// Reads every value, as a property display would.
void touch(const platform::DictionaryRef& d, int depth = 0) {
    if (!d || depth > 8) return;
    for (const QString& key : d->keys()) {
        if (const platform::DictionaryRef child = d->child(key))
            touch(child, depth + 1);
        else
            (void)d->value(key).toString();
    }
}

void keepContained(const QString& error, const uint8_t* data, size_t size) {
    if (containedDir.isEmpty() || !error.contains(QLatin1String("could not be decoded (its decoder"))) return;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile f(containedDir + QLatin1Char('/') +
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    QFile why(f.fileName() + QStringLiteral(".txt"));
    if (why.open(QIODevice::WriteOnly)) why.write(error.toUtf8() + '\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantrell-fuzz-XXXXXX"));
    inputPath = dir.filePath(QStringLiteral("input"));
    containedDir = qEnvironmentVariable("VANTRELL_FUZZ_CONTAINED");
    if (!containedDir.isEmpty()) QDir().mkpath(containedDir);
    imaging::ensureVips();
    // exiv2 reports each damaged tag on stderr: at thousands of inputs a second that is the run.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Short enough that a hang in the helper costs seconds, not the run.
    imaging::DecoderLimits limits;
    limits.headerMs = 5000;
    limits.pixelsMs = 10000;
    limits.pixelsMsPerMegapixel = 100;
    limits.processes = 2;
    imaging::setDecoderLimits(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile f(inputPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    (void)imaging::isPictureFile(inputPath);
    imaging::ImageSource src(inputPath);
    keepContained(src.error(), data, size);
    touch(src.properties());
    for (int i = 0; i < std::min(src.count(), 3); ++i)
        touch(src.propertiesAtIndex(i));
    QString error;
    if (!src.createImageAtIndex(0, &error)) keepContained(error, data, size);
    (void)src.createReducedImageAtIndex(0, 8, 8);
    platform::Dictionary groups;
    imaging::metadata::readInto(inputPath, groups);
    touch(groups.deepCopy());
    return 0;
}
