/*
 * Converts images between colour spaces and sample depths with vips and lcms2, carrying alpha
 * along. asRGB brings CMYK and grey images to three colour bands, while convertRGB moves pixels to
 * a target profile, or merely relabels them when sameRgbRendering finds the two profiles
 * equivalent. Real conversions go through transform, which gets its output profile as a file path
 * from profileFile. The two caches live as long as the process, each behind its own mutex.
 */
#include "imaging/ops/ColorModel.h"

#include "imaging/ops/OpSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace imaging {

namespace {

constexpr const char* kIccField = "icc-profile-data";

struct ProfileCloser {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(p);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformCloser {
    void operator()(void* t) const {
        if (t) cmsDeleteTransform(t);
    }
};

bool is16(const vips::VImage& im) {
    return im.format() == VIPS_FORMAT_USHORT;
}

// Grey with alpha gives 1 and RGB with alpha gives 3.
int colourBands(const vips::VImage& im) {
    return im.has_alpha() ? im.bands() - 1 : im.bands();
}

vips::VImage withIcc(const vips::VImage& in, const QByteArray& icc) {
    // The copy has its own header over the same pixels, so setting the field leaves the caller's
    // image alone.
    vips::VImage out = in.copy();
    vips_image_set_blob_copy(out.get_image(), kIccField, icc.constData(), size_t(icc.size()));
    return out;
}

vips::VImage withoutIcc(const vips::VImage& in) {
    vips::VImage out = in.copy();
    if (vips_image_get_typeof(out.get_image(), kIccField)) out.remove(kIccField);
    return out;
}

// Through lcms2 (vips' icc_transform): from the embedded profile, or vips' built-in one named by
// fallbackInput, into the target profile, at the input's depth; alpha passes through.
vips::VImage transform(const vips::VImage& in, const QByteArray& icc, const char* fallbackInput,
                       const ColorSpace& target) {
    vips::VImage tagged = icc.isEmpty() ? in : withIcc(in, icc);
    auto* options = vips::VImage::option()
                        ->set("embedded", !icc.isEmpty())
                        ->set("intent", VIPS_INTENT_RELATIVE)
                        ->set("depth", is16(in) ? 16 : 8);
    // Needed only without an embedded profile, when vips has nothing in the image to read the
    // source colours from.
    if (icc.isEmpty()) options->set("input_profile", fallbackInput);
    const QByteArray out = detail::profileFile(target.icc()).toUtf8();
    vips::VImage converted = tagged.icc_transform(out.constData(), options);
    converted = converted.cast(is16(in) ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    // icc_transform attaches the output profile to its result. Callers keep the profile in the
    // Image's ColorSpace instead, so the field is dropped here.
    return withDepthInterpretation(withoutIcc(converted));
}

bool checkSides(const vips::VImage& in, QString* error) {
    if (ops::sideInRange(in.width()) && ops::sideInRange(in.height())) return true;
    if (error) *error = ops::sizeError(in.width(), in.height());
    return false;
}

} // namespace

// vips reads output profiles from files only: each profile we convert into is written once per
// process to a private temporary folder, named by its hash.
QString detail::profileFile(const QByteArray& icc) {
    static std::mutex lock;
    static QTemporaryDir dir; // removed with its files when the process ends normally
    static QHash<QByteArray, QString> files;
    const QByteArray key = QCryptographicHash::hash(icc, QCryptographicHash::Sha1).toHex();
    // Held through the write, so two threads asking for the same new profile cannot write the file
    // at once, and nobody receives the path of a half-written one.
    std::lock_guard guard(lock);
    auto it = files.constFind(key);
    if (it != files.constEnd()) return *it;
    if (!dir.isValid()) throw std::runtime_error("cannot create a temporary folder for colour profiles");
    const QString path = dir.filePath(QString::fromLatin1(key) + QStringLiteral(".icc"));
    QFile f(path);
    // A failure throws before the path is stored, so the next call for this profile tries again.
    if (!f.open(QIODevice::WriteOnly) || f.write(icc) != icc.size() || !f.flush())
        throw std::runtime_error("cannot write a colour profile to the temporary folder");
    f.close();
    files.insert(key, path);
    return path;
}

// True when converting RGB from one profile into the other moves no 8-bit value by more than
// one level (two encodings of sRGB, say): the transform would then be a full-image pass that
// changes nothing anyone could see. Checked once per pair of profiles, on a lattice of every
// fourth level per channel plus the extremes.
bool detail::sameRgbRendering(const QByteArray& from, const QByteArray& to) {
    // An ICC header is 128 bytes long and names the profile's colour space in bytes 16 to 19,
    // padded with a blank. Grey and CMYK profiles therefore count as different without being
    // opened.
    if (from.size() < 128 || to.size() < 128 || from.mid(16, 4) != "RGB " || to.mid(16, 4) != "RGB ")
        return false;
    static std::mutex lock;
    static QHash<QByteArray, bool> known;
    // The order matters: A to B and B to A are separate entries of 20 + 20 bytes.
    const QByteArray key = QCryptographicHash::hash(from, QCryptographicHash::Sha1) +
                           QCryptographicHash::hash(to, QCryptographicHash::Sha1);
    {
        // The lock is released during the comparison below. Two threads may then both test a new
        // pair, which costs time but stores the same answer.
        std::lock_guard guard(lock);
        auto it = known.constFind(key);
        if (it != known.constEnd()) return *it;
    }
    // Stays false when a profile cannot be opened or no transform can be made, so convertRGB goes
    // on to the real conversion.
    bool same = false;
    Profile in(cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size())));
    Profile out(cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size())));
    if (in && out) {
        // Relative colorimetric, as in transform(), so the test measures the conversion that would
        // be skipped.
        std::unique_ptr<void, TransformCloser> t(cmsCreateTransform(
            in.get(), TYPE_RGB_8, out.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
        if (t) {
            // 0, 4, ... 252 are 64 levels and 255 makes 65, so the lattice has 65 * 65 * 65 =
            // 274625 colours.
            std::vector<unsigned char> levels;
            for (int v = 0; v < 256; v += 4)
                levels.push_back((unsigned char)v);
            levels.push_back(255);
            std::vector<unsigned char> src, dst;
            src.reserve(levels.size() * levels.size() * levels.size() * 3);
            for (unsigned char r : levels)
                for (unsigned char g : levels)
                    for (unsigned char b : levels)
                        src.insert(src.end(), {r, g, b});
            dst.resize(src.size());
            // lcms2 counts pixels here, not bytes, hence the division by 3.
            cmsDoTransform(t.get(), src.data(), dst.data(), cmsUInt32Number(src.size() / 3));
            same = true;
            for (size_t i = 0; i < src.size() && same; ++i)
                same = std::abs(int(src[i]) - int(dst[i])) <= 1;
        }
    }
    std::lock_guard guard(lock);
    known.insert(key, same);
    return same;
}

double maxValue(const vips::VImage& im) {
    return is16(im) ? 65535.0 : 255.0;
}

std::vector<double> whiteFor(const vips::VImage& im) {
    const double full = maxValue(im);
    const bool cmyk = im.interpretation() == VIPS_INTERPRETATION_CMYK;
    // CMYK samples are amounts of ink, so white is zero there. Alpha is set to full in either case
    // to keep it opaque: 8-bit CMYK with alpha gives 0, 0, 0, 0, 255.
    std::vector<double> white(size_t(im.bands()), cmyk ? 0.0 : full);
    if (im.has_alpha()) white.back() = full;
    return white;
}

vips::VImage withDepthInterpretation(const vips::VImage& im) {
    // CMYK has one interpretation for both depths, so there is nothing to adjust.
    if (im.interpretation() == VIPS_INTERPRETATION_CMYK) return im;
    // By the band count, not has_alpha(): vips takes any band past the first of a grey
    // interpretation for alpha.
    const bool grey = im.bands() <= 2;
    const VipsInterpretation want = is16(im) ? (grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16)
                                             : (grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
    if (im.interpretation() == want) return im;
    return im.copy(vips::VImage::option()->set("interpretation", want));
}

vips::VImage toDepth(const vips::VImage& im, VipsBandFormat format) {
    if (im.format() == format) return im;
    // 257 is 65535 / 255, so both ends of the range map exactly: 255 becomes 65535, and 128
    // becomes 32896 and returns as 128. Going down rounds to the nearest level, so 1000 / 257 =
    // 3.89 gives 4. Other pairs of formats are cast without scaling.
    vips::VImage out;
    if (format == VIPS_FORMAT_USHORT && im.format() == VIPS_FORMAT_UCHAR)
        out = (im.cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT);
    else if (format == VIPS_FORMAT_UCHAR && im.format() == VIPS_FORMAT_USHORT)
        out = (im / 257.0).round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
    else
        out = im.cast(format);
    return withDepthInterpretation(out);
}

std::optional<Image> asRGB(const Image& in, QString* error) {
    ensureVips();
    if (in.isNull()) {
        if (error) *error = QStringLiteral("No image to convert");
        return std::nullopt;
    }
    if (!checkSides(in.pixels(), error)) return std::nullopt;
    const vips::VImage& px = in.pixels();
    const bool cmyk = px.interpretation() == VIPS_INTERPRETATION_CMYK;
    // Already three colour bands, with or without alpha: returned with its own profile, which need
    // not be sRGB.
    if (!cmyk && colourBands(px) == 3) return in;
    const QByteArray& icc = in.colorSpace().icc();
    const QByteArray kind = icc.size() >= 128 ? icc.mid(16, 4) : QByteArray();
    std::optional<vips::VImage> out = ops::guarded(
        [&] {
            // The embedded profile is used only if it describes CMYK and is usable. Otherwise an
            // empty array makes transform() fall back to vips' built-in "cmyk" profile.
            if (cmyk)
                return transform(px, kind == "CMYK" && iccIsUsable(icc) ? icc : QByteArray(), "cmyk",
                                 ColorSpace::sRGB());
            if (kind == "GRAY" && iccIsUsable(icc)) return transform(px, icc, "srgb", ColorSpace::sRGB());
            // Untagged grey (or grey labelled with an RGB profile): the same value in every band.
            vips::VImage colour, alpha;
            ops::splitAlpha(px, colour, alpha);
            vips::VImage g = colour.extract_band(0);
            vips::VImage rgb = vips::VImage::bandjoin({g, g, g});
            // A null handle means there was no alpha to put back.
            if (alpha.get_image()) rgb = rgb.bandjoin(alpha);
            return withDepthInterpretation(rgb);
        },
        error);
    if (!out) return std::nullopt;
    // Repeats the conditions inside the lambda, so the label matches the path taken. Converted
    // pixels are sRGB; copied grey values keep an RGB profile if they had one and are otherwise
    // left untagged.
    const bool converted = cmyk || (kind == "GRAY" && iccIsUsable(icc));
    return Image(*out, converted ? ColorSpace::sRGB() : (kind == "RGB " ? in.colorSpace() : ColorSpace()));
}

std::optional<Image> convertRGB(const Image& in, const ColorSpace& target, QString* error) {
    ensureVips();
    if (in.isNull()) {
        if (error) *error = QStringLiteral("No image to convert");
        return std::nullopt;
    }
    if (!checkSides(in.pixels(), error)) return std::nullopt;
    // Untagged pixels are taken to be sRGB.
    const QByteArray from = in.colorSpace().isEmpty() ? ColorSpace::sRGB().icc() : in.colorSpace().icc();
    // Cheap tests come first, so the lattice comparison runs only for profiles whose bytes differ.
    // The pixels are passed on untouched, and just the label changes to the target, or stays when
    // there is no target.
    if (target.isEmpty() || from == target.icc() || detail::sameRgbRendering(from, target.icc()))
        return Image(in.pixels(), target.isEmpty() ? in.colorSpace() : target);
    auto out = ops::guarded([&] { return transform(in.pixels(), from, "srgb", target); }, error);
    if (!out) return std::nullopt;
    return Image(*out, target);
}

} // namespace imaging
