/*
 * Turns a vips image into a JPEG 2000 file on disk for tests to read. Pixels are first converted
 * to luma and chroma if subsampling is asked for, then copied band by band into openjpeg
 * components, each with its own sampling step, and encoded. A profile is added last, by running
 * exiv2 on the finished file, so the encoder's stream has to be closed before that.
 */
#pragma once
// JPEG 2000 files made with openjpeg's own encoder, lossless: the image placed anywhere on the
// reference grid, chroma stored as sYCC and subsampled, 8 or 16 bits, alpha, an embedded profile,
// as a JP2 file or a bare codestream. Tests link PkgConfig::OPENJPEG.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <openjpeg.h>
#include <vips/vips8>

#include <algorithm>
#include <cstring>
#include <vector>

namespace jp2fixtures {

struct Options {
    int x0 = 0, y0 = 0; // where the image lies on the reference grid
    // Takes effect only with three or more bands; grey images ignore it.
    int chromaStep = 1; // >1: stored as sYCC, Cb and Cr sampled every chromaStep
    bool codestream = false;
    QByteArray icc;
};

inline bool write(const QString& path, const vips::VImage& pixels, const Options& o = {}) {
    vips::VImage px = pixels;
    const bool ycc = o.chromaStep > 1 && px.bands() >= 3;
    // Zero chroma sits at mid-range, so grey pixels get Cb = Cr = 128 at 8 bits.
    const double half = px.format() == VIPS_FORMAT_USHORT ? 32768 : 128;
    if (ycc) {
        // Full-range BT.601, as sYCC stores it.
        std::vector<double> m = {0.299, 0.587, 0.114, -0.168736, -0.331264, 0.5, 0.5, -0.418688, -0.081312};
        vips::VImage rgb = px.extract_band(0, vips::VImage::option()->set("n", 3));
        vips::VImage y =
            rgb.recomb(vips::VImage::new_matrix(3, 3, m.data(), 9)).linear({1, 1, 1}, {0, half, half});
        // recomb yields floats; the cast restores the sample depth and clips. Pure 8-bit red has
        // Cr = 0.5 * 255 + 128 = 255.5, stored as 255.
        y = y.cast(px.format());
        px = px.bands() == 4 ? y.bandjoin(px.extract_band(3)) : y;
    }
    // VIPS_IMAGE_ADDR below needs the whole image in memory, not a pending pipeline.
    px = px.copy_memory();
    const int w = px.width(), h = px.height(), bands = px.bands();
    const bool wide = px.format() == VIPS_FORMAT_USHORT;
    auto parms = std::vector<opj_image_cmptparm_t>(size_t(bands));
    auto steps = std::vector<int>(size_t(bands));
    for (int c = 0; c < bands; ++c) {
        opj_image_cmptparm_t& p = parms[size_t(c)];
        std::memset(&p, 0, sizeof p);
        const int s = (ycc && (c == 1 || c == 2)) ? o.chromaStep : 1;
        steps[size_t(c)] = s;
        p.dx = p.dy = OPJ_UINT32(s);
        // Rounds up to the first sample on or after the image's edge. With x0 = 5, w = 4 and s =
        // 2, x0 becomes 3 and w becomes 5 - 3 = 2: grid columns 6 and 8, which are pixels 1 and 3.
        p.x0 = OPJ_UINT32((o.x0 + s - 1) / s);
        p.y0 = OPJ_UINT32((o.y0 + s - 1) / s);
        p.w = OPJ_UINT32((o.x0 + w + s - 1) / s) - p.x0;
        p.h = OPJ_UINT32((o.y0 + h + s - 1) / s) - p.y0;
        p.prec = wide ? 16 : 8;
        p.sgnd = 0;
    }
    const OPJ_COLOR_SPACE space = bands <= 2 ? OPJ_CLRSPC_GRAY : ycc ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB;
    opj_image_t* image = opj_image_create(OPJ_UINT32(bands), parms.data(), space);
    if (!image) return false;
    image->x0 = OPJ_UINT32(o.x0);
    image->y0 = OPJ_UINT32(o.y0);
    image->x1 = OPJ_UINT32(o.x0 + w);
    image->y1 = OPJ_UINT32(o.y0 + h);
    for (int c = 0; c < bands; ++c) {
        opj_image_comp_t& comp = image->comps[c];
        const int s = steps[size_t(c)];
        if (bands == 2 || bands == 4) comp.alpha = c == bands - 1 ? 1 : 0;
        for (OPJ_UINT32 l = 0; l < comp.h; ++l) {
            // Back from component to grid to pixel coordinates; chroma is picked from single
            // pixels, not averaged.
            const int y = std::clamp(int((comp.y0 + l) * OPJ_UINT32(s)) - o.y0, 0, h - 1);
            for (OPJ_UINT32 k = 0; k < comp.w; ++k) {
                const int x = std::clamp(int((comp.x0 + k) * OPJ_UINT32(s)) - o.x0, 0, w - 1);
                const VipsPel* p = VIPS_IMAGE_ADDR(px.get_image(), x, y);
                // Bands are interleaved, so c indexes within the pixel. Input must be 8-bit or
                // 16-bit unsigned.
                comp.data[l * comp.w + k] =
                    wide ? reinterpret_cast<const unsigned short*>(p)[c] : OPJ_INT32(p[c]);
            }
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // lossless
    params.cp_disto_alloc = 1;
    params.image_offset_x0 = o.x0;
    params.image_offset_y0 = o.y0;
    // The codec's own colour transform needs three components of equal size, and YCC data is
    // already transformed.
    params.tcp_mct = (bands >= 3 && !ycc) ? 1 : 0;
    opj_codec_t* codec = opj_create_compress(o.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    bool ok = codec && opj_setup_encoder(codec, &params, image);
    opj_stream_t* stream =
        ok ? opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_FALSE) : nullptr;
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    // Closes the file, so exiv2 sees all of it.
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok || o.icc.isEmpty()) return ok;
    // openjpeg's encoder cannot embed a profile (it asserts); exiv2 puts it into the colour box.
    const QString icc = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".icc");
    QFile f(icc);
    if (!f.open(QIODevice::WriteOnly) || f.write(o.icc) != o.icc.size()) return false;
    // Flushes the profile to disk before exiv2 reads it.
    f.close();
    QProcess p;
    p.start(QStringLiteral("exiv2"), {QStringLiteral("-iC"), path});
    ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile::remove(icc);
    return ok;
}

} // namespace jp2fixtures
