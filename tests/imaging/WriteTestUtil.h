#pragma once
// Helpers shared by the writer tests: fixtures made with vips, and the independent readers
// (ImageMagick's identify, vipsheader, exiv2, poppler) run as separate processes.

#include "imaging/Image.h"
#include "imaging/ImageDestination.h"
#include "platform/Dictionary.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testutil {

// A w x h RGB gradient (red across, green down, blue 128); with alpha, the right half is clear.
inline vips::VImage gradient(int w, int h, bool alpha) {
    vips::VImage xy = vips::VImage::xyz(w, h);
    vips::VImage x = xy.extract_band(0), y = xy.extract_band(1);
    vips::VImage rgb =
        vips::VImage::bandjoin(std::vector<vips::VImage>{x * (255.0 / w), y * (255.0 / h), x * 0 + 128})
            .cast(VIPS_FORMAT_UCHAR);
    if (alpha) rgb = rgb.bandjoin((x < w / 2).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR));
    return rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// vips' own sRGB profile, as a real ICC profile to embed.
inline QByteArray srgbProfile() {
    vips::VImage tagged =
        gradient(2, 2, false).icc_transform("srgb", vips::VImage::option()->set("input_profile", "srgb"));
    size_t n = 0;
    const void* data = tagged.get_blob("icc-profile-data", &n);
    return QByteArray(static_cast<const char*>(data), qsizetype(n));
}

// Runs a reader without our ImageMagick policy (the test process points ImageMagick at it).
inline QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MAGICK_CONFIGURE_PATH"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// Writes one image through ImageDestination; the writer's error in *error.
inline bool writeImage(const QString& path, const QString& type, const imaging::Image& image,
                       const platform::DictionaryRef& props, QString* error = nullptr) {
    imaging::ImageDestination dest(path, type, 1);
    dest.addImage(image, props);
    const bool ok = dest.finalize();
    if (error) *error = dest.error();
    return ok;
}

} // namespace testutil
