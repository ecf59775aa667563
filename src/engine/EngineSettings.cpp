/*
 * Builds a starting settings snapshot and returns it by value, so a caller's changes never reach a
 * later call.
 */
#include "engine/EngineSettings.h"

namespace engine {

// Fields not set here keep their member initializers (false, 0 or empty): encodeResolution stays
// 0, for instance, so processPicture runs neither resize step.
EngineSettings EngineSettings::windowDefaults() {
    EngineSettings s;
    s.copyEXIF = true;
    // Reaches the output as its lossy quality only for .jpg, .jpeg and .jp2.
    s.compressionValue = 0.8;
    s.encodeScaleProportioneel = true;
    s.encodeBrightness = 100;
    s.encoderContrast = 100;
    s.encodeSaturation = 100;
    s.WatermarkTXT = QStringLiteral("Vantrell Watermark");
    s.encoderWatermarktransparency = 50;
    s.encodeWatermarkTextFontSize = QStringLiteral("96");
    s.encodeWatermarkTextFont = QStringLiteral("System");
    s.encodeGammaAdjust = 75;
    s.encodeRotateAngle = QStringLiteral("30");
    s.tbInputFrom = QStringLiteral("0");
    s.tbInputTo = QStringLiteral("255");
    s.tbOutPutFrom = QStringLiteral("0");
    s.tbOutputTo = QStringLiteral("255");
    s.VideoWatermarkPos = 1;
    s.WatermarkPosLeft = QStringLiteral("0");
    s.WatermarkPosTop = QStringLiteral("0");
    // convertToNamedFile writes this DPI only when encodedpi is above 0, and that stays 0 here.
    s.encodeNewDPI = QStringLiteral("72");
    s.encodeCropPosX = QStringLiteral("0");
    s.encodeCropPosY = QStringLiteral("0");
    s.encodeCropWidth = QStringLiteral("100");
    s.encodeCropHeight = QStringLiteral("100");
    s.encodeLineOverlayNoiseLevel = 7;
    s.encodeLineOverlaySharpness = 71;
    s.encodeLineOverlayThreshold = 10;
    s.encodeLineOverlayContrast = 50;
    s.encodeLineOverlayEdgeIntensity = 100;
    // Replaces the member's black initializer.
    s.WatermarkTextFontColor = QColor(255, 255, 255);
    return s;
}

} // namespace engine
