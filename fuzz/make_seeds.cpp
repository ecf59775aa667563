// Writes the fuzzer's seed files into a folder: a small picture in every format the program reads,
// with what users' files carry (profiles, Exif, IPTC and XMP, alpha, 16 bits, pages, frames, an
// image off the JPEG 2000 grid's origin, a camera mosaic, an icon).
//   fuzz-seeds FOLDER

#include "imaging/ImageDestination.h"
#include "imaging/Jp2Fixtures.h"
#include "imaging/PropertyKeys.h"
#include "imaging/RawFixtures.h"
#include "imaging/WriteTestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <tiffio.h>

#include <functional>

namespace {

// Set once in main() before the first attempt(). at() builds each seed's path from it, so no seed
// can be made earlier.
QString folder;
// Each attempt() that returns adds one to exactly one of these. main() prints both and takes its
// exit code from the first.
int written = 0, skipped = 0;

QString at(const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// Runs one recipe with the seed's full path and counts the result. A recipe may report failure by
// returning false or by letting a vips error escape, and either way the remaining seeds are still
// tried. Other exception types are not caught here.
void attempt(const QString& name, const std::function<bool(const QString&)>& make) {
    bool ok = false;
    try {
        ok = make(at(name));
    } catch (const vips::VError&) {
        ok = false;
    }
    // Looked up after the recipe has run. A missing file has size 0, so a recipe that claims
    // success without writing anything counts as skipped.
    ok = ok && QFileInfo(at(name)).size() > 0;
    if (ok)
        ++written;
    else {
        ++skipped;
        // A recipe may fail halfway, and a partial file would otherwise stay in the folder as a
        // seed.
        QFile::remove(at(name));
        QTextStream(stderr) << "fuzz-seeds: no " << name << " on this machine\n";
    }
}

// Runs an external program without a shell, so a path with spaces stays one argument. True only
// for a normal exit with code 0 within 60 seconds; a program that is not installed gives false as
// well, which makes attempt() skip the seed.
bool tool(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MAGICK_CONFIGURE_PATH")); // the tools' own ImageMagick policy
    p.setProcessEnvironment(env);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The suffix of the path picks the vips saver, and with it the format. A failure arrives as
// vips::VError, which attempt() catches, so the return value is only there to let a recipe end in
// this call. The call consumes the options, so each save needs a fresh set.
bool save(const vips::VImage& im, const QString& path, vips::VOption* options = nullptr) {
    im.write_to_file(QFile::encodeName(path).constData(), options);
    return true;
}

// Formats only ImageMagick's own tool writes here: from a PNG of the picture.
bool viaConvert(const vips::VImage& im, const QString& path) {
    // The suffix is appended, giving for example "picture.exr.png", so the temporary file cannot
    // clash with the seed itself. It is removed whether or not convert succeeded.
    const QString png = path + ".png";
    save(im, png);
    const bool ok = tool("convert", {png, path});
    QFile::remove(png);
    return ok;
}

// A small planar TIFF in tiles, one plane per sample: the page only our own reader decodes.
bool planarTiff(const QString& path, const vips::VImage& rgb) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    const int w = rgb.width(), h = rgb.height(), tile = 16;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
    // A vips image may be a pipeline not computed yet. VIPS_IMAGE_ADDR below needs real pixels in
    // memory.
    const vips::VImage px = rgb.copy_memory();
    std::vector<uint8_t> buf(size_t(tile) * tile);
    bool ok = true;
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < h; y += tile)
            for (int x = 0; x < w; x += tile) {
                // Tiles are always written whole, so the part beyond the picture must be zero and
                // not left over from the previous tile. For the 24x16 picture the second tile
                // covers columns 16 to 31, of which only 16 to 23 hold pixels.
                std::fill(buf.begin(), buf.end(), 0);
                for (int r = 0; r < tile && y + r < h; ++r)
                    for (int c = 0; c < tile && x + c < w; ++c)
                        buf[size_t(r) * tile + c] = VIPS_IMAGE_ADDR(px.get_image(), x + c, y + r)[s];
                // After a failed tile the loops run on without writing, so control still reaches
                // TIFFClose, which frees the handle. The last argument names the plane the tile
                // belongs to.
                ok = ok && TIFFWriteTile(tif, buf.data(), uint32_t(x), uint32_t(y), 0, tsample_t(s)) >= 0;
            }
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        QTextStream(stderr) << "usage: fuzz-seeds FOLDER\n";
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    imaging::ensureVips();
    using namespace imaging;
    const vips::VImage rgb = testutil::gradient(24, 16, false);
    const vips::VImage rgba = testutil::gradient(24, 16, true);
    const vips::VImage grey =
        rgb.extract_band(1).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    // Times 257 stretches 8 bits over the full 16: 255 becomes 65535 and 128 becomes 32896. The
    // multiplication yields another number format, hence the second cast.
    const vips::VImage rgb16 =
        (rgb.cast(VIPS_FORMAT_USHORT) * 257)
            .cast(VIPS_FORMAT_USHORT)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const Image tagged(rgb, ColorSpace::sRGB());
    // JPEG 2000's encoder wants 32 pixels a side for its five decompositions.
    const vips::VImage larger = testutil::gradient(64, 48, false);

    // The mainstream, with what cameras and editors put in them.
    attempt("photo.jpg", [&](const QString& p) {
        rgb.jpegsave(QFile::encodeName(p).constData(), vips::VImage::option()->set("profile", "srgb"));
        // exiv2 edits the file in place, so the JPEG has to be written first. Without the tool the
        // whole seed is skipped, the plain JPEG included.
        return tool("exiv2", {"-M", "set Exif.Image.Make Vantrell", "-M", "set Exif.Image.Orientation 6",
                              "-M", "set Exif.Photo.DateTimeOriginal 2021:06:01 10:00:00", "-M",
                              "set Exif.GPSInfo.GPSLatitude 52/1 22/1 0/1", "-M",
                              "set Iptc.Application2.Keywords holiday", "-M", "set Xmp.dc.title Seed", p});
    });
    attempt("progressive.jpg", [&](const QString& p) {
        return save(rgb, p, vips::VImage::option()->set("interlace", true)->set("Q", 40));
    });
    // (Without the CMYK profile: it alone is a megabyte.)
    attempt("cmyk.jpg", [&](const QString& p) {
        return save(rgb.icc_export(vips::VImage::option()->set("output_profile", "cmyk")), p,
                    vips::VImage::option()->set("strip", true));
    });
    attempt("alpha16.png", [&](const QString& p) {
        // Band 0 times 0 plus 40000 gives a constant alpha band of the right size, about 61%
        // opaque. It is cast to 16 bits to match the colour bands it joins.
        return save(rgb16.bandjoin((rgb16.extract_band(0) * 0 + 40000).cast(VIPS_FORMAT_USHORT)), p);
    });
    attempt("palette.png",
            [&](const QString& p) { return save(rgba, p, vips::VImage::option()->set("palette", true)); });
    attempt("grey.png", [&](const QString& p) { return save(grey, p); });
    attempt("pages.tif", [&](const QString& p) {
        // vips holds pages as one tall image: two 24x16 pictures make 24x32, and a page height of
        // 16 tells the saver to cut it into two pages.
        const vips::VImage pages = rgb.join(rgb.invert(), VIPS_DIRECTION_VERTICAL);
        vips::VImage paged = pages.copy();
        paged.set("page-height", rgb.height());
        return save(paged, p, vips::VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW));
    });
    attempt("cmyk.tif", [&](const QString& p) {
        return save(rgb.icc_export(vips::VImage::option()->set("output_profile", "cmyk")), p,
                    vips::VImage::option()->set("strip", true));
    });
    attempt("tiled16.tif", [&](const QString& p) {
        return save(rgb16, p,
                    vips::VImage::option()->set("tile", true)->set("tile_width", 16)->set("tile_height", 16));
    });
    attempt("planar.tif", [&](const QString& p) { return planarTiff(p, rgb); });
    attempt("frames.gif", [&](const QString& p) {
        // Stacked like the TIFF pages: 32 rows at a page height of 16 give two frames, with one
        // delay in milliseconds for each.
        vips::VImage frames = rgba.join(rgba.flip(VIPS_DIRECTION_HORIZONTAL), VIPS_DIRECTION_VERTICAL).copy();
        frames.set("page-height", rgba.height());
        frames.set("delay", std::vector<int>{100, 200});
        frames.set("loop", 3);
        return save(frames, p);
    });
    attempt("lossy.webp",
            [&](const QString& p) { return save(rgba, p, vips::VImage::option()->set("Q", 50)); });
    attempt("lossless.webp",
            [&](const QString& p) { return save(rgb, p, vips::VImage::option()->set("lossless", true)); });

    // The rest, decoded in the helper.
    attempt("scan.jp2",
            [&](const QString& p) { return testutil::writeImage(p, Type::JPEG2000, tagged, nullptr); });
    attempt("placed.jp2", [&](const QString& p) {
        jp2fixtures::Options o;
        o.x0 = 13;
        o.y0 = 7;
        return jp2fixtures::write(p, larger, o);
    });
    attempt("subsampled.j2k", [&](const QString& p) {
        jp2fixtures::Options o;
        o.x0 = 3;
        o.y0 = 1;
        o.chromaStep = 2;
        o.codestream = true;
        return jp2fixtures::write(p, larger, o);
    });
    attempt("photo.heic",
            [&](const QString& p) { return save(rgb, p, vips::VImage::option()->set("Q", 30)); });
    attempt("page.pdf",
            [&](const QString& p) { return testutil::writeImage(p, Type::PDF, tagged, nullptr); });
    attempt("drawing.svg", [&](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly) &&
               f.write(
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\"><rect width=\"12\" "
                   "height=\"16\" fill=\"#c04020\"/><circle cx=\"18\" cy=\"8\" r=\"5\" "
                   "fill=\"blue\"/></svg>\n") > 0;
    });
    attempt("drawing.svgz", [&](const QString& p) {
        // Needs drawing.svg from the attempt before; if that was skipped, gzip finds no file and
        // this seed is skipped too. gzip replaces its input, so it works on a copy. With -n it
        // stores no name or time, which keeps the bytes the same from run to run.
        QFile::copy(at("drawing.svg"), p + ".tmp");
        const bool ok = tool("gzip", {"-n", "-9", p + ".tmp"});
        return ok && QFile::rename(p + ".tmp.gz", p);
    });
    attempt("picture.bmp",
            [&](const QString& p) { return testutil::writeImage(p, Type::BMP, tagged, nullptr); });
    attempt("picture.tga",
            [&](const QString& p) { return testutil::writeImage(p, Type::TGA, tagged, nullptr); });
    attempt("picture.pct",
            [&](const QString& p) { return testutil::writeImage(p, Type::PICT, tagged, nullptr); });
    attempt("layers.psd", [&](const QString& p) {
        // Wraps the picture with alpha, which the shared tagged image lacks.
        return testutil::writeImage(p, Type::PSD, Image(rgba, ColorSpace::sRGB()), nullptr);
    });
    attempt("picture.ppm", [&](const QString& p) { return save(rgb, p); });
    attempt("picture.pgm",
            [&](const QString& p) { return save(grey, p, vips::VImage::option()->set("ascii", true)); });
    // Float samples are scaled to the range 0 to 1, so 255 becomes 1.0.
    attempt("picture.pfm", [&](const QString& p) { return save(rgb.cast(VIPS_FORMAT_FLOAT) / 255, p); });
    attempt("light.hdr", [&](const QString& p) { return save(rgb.cast(VIPS_FORMAT_FLOAT) / 255, p); });
    attempt("sky.fits", [&](const QString& p) { return save(grey.cast(VIPS_FORMAT_FLOAT), p); });
    attempt("picture.jxl", [&](const QString& p) { return save(rgb, p); });
    attempt("picture.exr", [&](const QString& p) { return viaConvert(rgb, p); });
    attempt("icon.ico", [&](const QString& p) { return viaConvert(rgba, p); });
    attempt("camera.dng", [&](const QString& p) {
        fixtures::CfaDng dng;
        dng.width = 32;
        dng.height = 24;
        dng.orientation = 8;
        return dng.write(p);
    });

    QTextStream(stdout) << "fuzz-seeds: " << written << " seed files in " << folder << ", " << skipped
                        << " formats not available here\n";
    // Skipped formats alone are no failure, since the tools and savers differ between machines.
    // The run fails only when not one seed could be written.
    return written > 0 ? 0 : 1;
}
