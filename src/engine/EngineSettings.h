#pragma once
// The settings snapshot of one batch: filled on the GUI thread before the engine starts, then
// only read (by the engine thread, and by each file's conversion). Field names are the settings'
// own names; popups are row indexes, sliders integers, check boxes bools, text fields texts as
// typed (steps apply Val themselves).

#include "core/LevelsRanges.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace engine {

struct EngineSettings {
    bool sameFolderasSource = false;
    bool copyEXIF = false;
    double compressionValue = 0;
    bool encodeAutoLevel = false;
    int encodeRotate = 0;
    bool encodeHorizontalMirror = false;
    bool encodeImageWatermark = false;
    bool encodeTextWatermark = false;
    QString WatermarkTXT;
    bool encodeScaleProportioneel = false;
    QString encodeHeight;
    QString encodeWidth;
    bool encodeOnlyScaleDownwards = false;
    bool encodeHeightFixed = false;
    int encodeBrightness = 0;
    int encoderContrast = 0;
    int encodeSaturation = 0;
    int encodeFormat = 0;
    QString EncodeVideoWaterMarkFile;
    int encoderWatermarktransparency = 0;
    QString encodeWatermarkTextFontSize;
    QString encodeWatermarkTextFont;
    int encodeUnsharpenIntensity = 0;
    int encodePosterizeLevel = 0;
    int encodeEdgesLevel = 0;
    int encodeNoisereductionNoiselevel = 0;
    int encodeNoisereductionSharpness = 0;
    int encodeSharpenLuninance = 0;
    int encodeSepiaTonesLevel = 0;
    bool encodeInvertColors = false;
    bool encodeComicFX = false;
    int encodeExposureAdjust = 0;
    int encodeGammaAdjust = 0;
    int encodeHUEAdjust = 0;
    QString encodeRotateAngle;
    bool encodeVerticalMirror = false;
    QString encodeSuffix; // the text labelled "Prefix:", put before the base name
    QString encodePrefix; // the text labelled "Suffix:", put after the base name
    bool EncodeOverwriteFiles = false;
    bool encodeaddWatermarkDate = false;
    int encodeBlurLevel = 0;
    bool PrefMovetotrash = false;
    bool encodeencoderemoveEXIF = false;
    bool encoderencoderemoveGPS = false;
    bool encoderencoderemoveGIF = false;
    bool encoderencoderemoveIPTC = false;
    bool encoderencoderemoveDNG = false;
    bool encoderencoderemoveTIFF = false;
    QString encoderencodeWidth;
    QString encoderencodeHeight;
    bool encodePDFSeperated = false;
    int encodeResolution = 0;
    bool encodeRemoveTransparency = false;
    QString tbInputFrom;
    QString tbInputTo;
    QString tbOutPutFrom;
    QString tbOutputTo;
    bool encodereChangeDate = false;
    int encodedpi = 0;
    int VideoWatermarkPos = 0;
    QString WatermarkPosLeft;
    QString WatermarkPosTop;
    int encodeUnit = 0;
    QString encodeNewDPI;
    QString encodeCropPosX;
    QString encodeCropPosY;
    QString encodeCropWidth;
    QString encodeCropHeight;
    bool encodeLineOverlayEnable = false;
    int encodeLineOverlayNoiseLevel = 0;
    int encodeLineOverlaySharpness = 0;
    int encodeLineOverlayThreshold = 0;
    int encodeLineOverlayContrast = 0;
    int encodeLineOverlayEdgeIntensity = 0;
    int encodeHighLightLevel = 0;
    int encodeHighLightRadius = 0;
    int encodeVibranceLevel = 0;
    QString DestinationFolderName;
    QColor WatermarkTextFontColor = QColor(0, 0, 0);
    int encodeWatermarkRotate = 0;
    int encodePhotoEffect = 0;

    // The values the settings window, output sheet and preferences start with.
    static EngineSettings windowDefaults();
};

// The working values of the file in work. One per file: nothing here is shared between files,
// so files can be converted side by side.
struct FileWork {
    QString Kcolorprofile; // profile name, else colour model, else empty
    QString KColorModel;   // "RGB", "Gray", "CMYK", "Lab" or empty
    bool diduseRBPicture = false;
    int dpi = 72;
    int orientation = 1; // the source's Exif/TIFF orientation, 1 to 8
    LevelsRanges levels;
    // Steps that could not run for this file (an impossible size, a missing watermark file...):
    // the file goes on without them and the batch reports them.
    QStringList problems;
    // Set by a step after which the file cannot be written (a crop that leaves nothing): the
    // file fails with this reason.
    QString fatal;
    // The working picture's size against the engine's own at the same step: below 1 for the
    // live preview's reduced copy. The steps that work in pixels (the resize target, the
    // watermark and its margins, the crop) scale their sizes by it; the batch always has 1.
    double scale = 1.0;
    // Whether Scale to Fit may sound its alert; the live preview runs the steps silently.
    bool alertAllowed = true;
    // Set by the batch: a picture that a first resize reduces may stream from its file into that
    // resize (readSource), so no worker holds a full-size picture.
    bool mayStream = false;
    // The source's path while its pixels still stream from the file; they come into memory after
    // the resize (settleStreamed). The decoder faults counted when the stream began.
    QString streamingFrom;
    quint64 faultsBefore = 0;
};

// A size in the engine's pixels as the working picture at work.scale has it: itself at 1,
// else rounded and at least one pixel.
inline long long atScale(long long pixels, double scale) {
    return scale == 1.0 ? pixels : std::max(1LL, std::llround(double(pixels) * scale));
}

} // namespace engine
