/*
 * Turns the state of the window's controls into engine settings through one table, kSources, whose
 * rows name a settings field, the control that supplies it and the way to read it. engineSettings
 * starts from defaults and walks the rows, with settingText producing the text that
 * setSettingsField receives. followEngineSources walks the same rows to connect change events, so
 * a new row is read and, for the four control classes handled there, also watched. Field and
 * control names can differ, and encodeWidth and encodeHeight feed two fields each.
 */
#include "settings/EngineSources.h"

#include "engine/SettingsFields.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QColor>
#include <QVariant>

namespace settings {

namespace {

// clang-format off
constexpr EngineSource kSources[] = {
    {"copyEXIF", "encodeEXIF", Read::Value},
    {"compressionValue", "encoderQuality", Read::SliderPercent},
    {"encodeAutoLevel", "encodeAutoLevel", Read::Value},
    {"encodeRotate", "encodeRotate", Read::ListIndex},
    {"encodeHorizontalMirror", "encodeHorizontalMirror", Read::Value},
    {"encodeImageWatermark", "encodeImageWatermark", Read::Value},
    {"encodeTextWatermark", "encodeTextWatermark", Read::Value},
    {"WatermarkTXT", "WatermarkTXT", Read::Text},
    {"encodeScaleProportioneel", "encodeScaleProportioneel", Read::Value},
    {"encodeHeight", "encodeHeight", Read::Text},
    {"encodeWidth", "encodeWidth", Read::Text},
    {"encodeOnlyScaleDownwards", "encodeOnlyScaleDownwards", Read::Value},
    {"encodeHeightFixed", "encodeHeightFixed", Read::Value},
    {"encodeBrightness", "encodeBrightness", Read::SliderValue},
    {"encoderContrast", "encoderContrast", Read::SliderValue},
    {"encodeSaturation", "encodeSaturation", Read::SliderValue},
    {"encodeFormat", "encodeFormat", Read::ListIndex},
    {"EncodeVideoWaterMarkFile", "VideoWaterMarkFile", Read::Text},
    {"encoderWatermarktransparency", "encoderWatermarktransparency", Read::SliderValue},
    {"encodeWatermarkTextFontSize", "WatermarkTextFontSize", Read::PopupText},
    {"encodeWatermarkTextFont", "WatermarkTextFont", Read::PopupText},
    {"encodeUnsharpenIntensity", "encodeUnsharpenIntensity", Read::SliderValue},
    {"encodePosterizeLevel", "encodePosterizeLevel", Read::SliderValue},
    {"encodeEdgesLevel", "encodeEdgesLevel", Read::SliderValue},
    {"encodeNoisereductionNoiselevel", "encodeNoisereductionNoiselevel", Read::SliderValue},
    {"encodeNoisereductionSharpness", "encodeNoisereductionSharpness", Read::SliderValue},
    {"encodeSharpenLuninance", "encodeSharpenLuninance", Read::SliderValue},
    {"encodeSepiaTonesLevel", "encodeSepiaTonesLevel", Read::SliderValue},
    {"encodeInvertColors", "encodeInvertColors", Read::Value},
    {"encodeComicFX", "encodeComicFX", Read::Value},
    {"encodeExposureAdjust", "encodeExposureAdjust", Read::SliderValue},
    {"encodeGammaAdjust", "encodeGammaAdjust", Read::SliderValue},
    {"encodeHUEAdjust", "encodeHUEAdjust", Read::SliderValue},
    {"encodeRotateAngle", "encodeRotateAngle", Read::Text},
    {"encodeVerticalMirror", "encodeVerticalMirror", Read::Value},
    {"encodeaddWatermarkDate", "encodeaddWatermarkDate", Read::Value},
    {"encodeBlurLevel", "encodeBlurLevel", Read::SliderValue},
    {"encodeencoderemoveEXIF", "encoderemoveEXIF", Read::Value},
    {"encoderencoderemoveGPS", "encoderemoveGPS", Read::Value},
    {"encoderencoderemoveGIF", "encoderemoveGIF", Read::Value},
    {"encoderencoderemoveIPTC", "encoderemoveIPTC", Read::Value},
    {"encoderencoderemoveDNG", "encoderemoveDNG", Read::Value},
    {"encoderencoderemoveTIFF", "encoderemoveTIFF", Read::Value},
    {"encoderencodeWidth", "encodeWidth", Read::Text},
    {"encoderencodeHeight", "encodeHeight", Read::Text},
    {"encodePDFSeperated", "encodePDFSeperated", Read::Value},
    {"encodeResolution", "encodeResolution", Read::ListIndex},
    {"encodeRemoveTransparency", "encodeRemoveTransparency", Read::Value},
    {"tbInputFrom", "tbInputFrom", Read::Text},
    {"tbInputTo", "tbInputTo", Read::Text},
    {"tbOutPutFrom", "tbOutPutFrom", Read::Text},
    {"tbOutputTo", "tbOutputTo", Read::Text},
    {"encodereChangeDate", "encodereChangeDate", Read::Value},
    {"encodedpi", "encodedpi", Read::ListIndex},
    {"VideoWatermarkPos", "VideoWatermarkPos", Read::ListIndex},
    {"WatermarkPosLeft", "WatermarkPosLeft", Read::Text},
    {"WatermarkPosTop", "WatermarkPosTop", Read::Text},
    {"encodeUnit", "encodeUnit", Read::ListIndex},
    {"encodeNewDPI", "encodeNewDPI", Read::Text},
    {"encodeCropPosX", "encodeCropPosX", Read::Text},
    {"encodeCropPosY", "encodeCropPosY", Read::Text},
    {"encodeCropWidth", "encodeCropWidth", Read::Text},
    {"encodeCropHeight", "encodeCropHeight", Read::Text},
    {"encodeLineOverlayEnable", "encodeLineOverlayEnable", Read::Value},
    {"encodeLineOverlayNoiseLevel", "encodeLineOverlayNoiseLevel", Read::SliderValue},
    {"encodeLineOverlaySharpness", "encodeLineOverlaySharpness", Read::SliderValue},
    {"encodeLineOverlayThreshold", "encodeLineOverlayThreshold", Read::SliderValue},
    {"encodeLineOverlayContrast", "encodeLineOverlayContrast", Read::SliderValue},
    {"encodeLineOverlayEdgeIntensity", "encodeLineOverlayEdgeIntensity", Read::SliderValue},
    {"encodeHighLightLevel", "encodeHighLightLevel", Read::SliderValue},
    {"encodeHighLightRadius", "encodeHighLightRadius", Read::SliderValue},
    {"encodeVibranceLevel", "encodeVibranceLevel", Read::SliderValue},
    {"WatermarkTextFontColor", "WatermarkTextFontColor", Read::FillColor},
    {"encodeWatermarkRotate", "VideoWatermarkRotate", Read::ListIndex},
    {"encodePhotoEffect", "encodePhotoEffect", Read::ListIndex},
};
// clang-format on

} // namespace

// The span views a constant array with static storage, so callers may keep it; its order is the
// order in which fields are set.
std::span<const EngineSource> engineSources() {
    return kSources;
}

// None of these names is a field in kSources, so engineSettings leaves them at their window
// defaults.
QStringList outsideFields() {
    return {"sameFolderasSource",   "encodeSuffix",    "encodePrefix",
            "EncodeOverwriteFiles", "PrefMovetotrash", "DestinationFolderName"};
}

// The read kind in a row must fit the control's class, because it decides which class the control
// is fetched as. The result is always text, whatever the control holds.
QString settingText(const SettingsWindow& w, const EngineSource& s) {
    const QString name = QString::fromLatin1(s.control);
    switch (s.read) {
    case Read::ListIndex:
        // Gives the row's position counted from 0, so the sixth row becomes "5".
        return QString::number(w.control<HUDPopupMenu>(name)->ListIndex());
    case Read::PopupText:
        // The font name and size use the row's text, so their setting does not depend on where the
        // row stands in the list.
        return w.control<HUDPopupMenu>(name)->Text();
    case Read::Value:
        return w.control<HUDCheckbox>(name)->Value() ? QStringLiteral("1") : QStringLiteral("0");
    case Read::SliderValue:
        return QString::number(w.control<HUDSlider>(name)->value());
    case Read::SliderPercent:
        // Dividing by 100.0 keeps the fraction: a slider at 85 gives "0.85" and one at 100 gives
        // "1".
        return QString::number(w.control<HUDSlider>(name)->value() / 100.0);
    case Read::Text:
        return w.control<HUDTextField>(name)->text();
    case Read::FillColor: {
        // Read as a dynamic property, so any widget class that has FillColor can supply the
        // colour.
        const QVariant colour = w.control<QWidget>(name)->property("FillColor");
        // A missing property gives an invalid QVariant, which fails this test. Without it the
        // colour would quietly come out as black.
        if (!colour.canConvert<QColor>())
            throw std::logic_error("the settings control \"" + name.toStdString() + "\" has no FillColor");
        // HexRgb writes #rrggbb and drops the alpha, so opaque and half-transparent red both give
        // "#ff0000".
        return colour.value<QColor>().name(QColor::HexRgb);
    }
    }
    // Reached only for a read kind that the switch does not list.
    return {};
}

// The connections belong to context and end when it is destroyed; whatever changed captures must
// live at least as long. A control named in two rows is connected twice, so one edit of
// encodeWidth calls changed twice, and changed has to tolerate repeated calls.
void followEngineSources(const SettingsWindow& window, QObject* context,
                         const std::function<void()>& changed) {
    for (const EngineSource& source : engineSources()) {
        // qobject_cast returns null for a null pointer, so a control that is not found falls
        // through every branch and is skipped. So is a control of any other class, whose changes
        // are not reported here.
        QWidget* c = window.findControl(QString::fromLatin1(source.control));
        if (auto* m = qobject_cast<HUDPopupMenu*>(c))
            QObject::connect(m, &HUDPopupMenu::Change, context, changed);
        else if (auto* b = qobject_cast<HUDCheckbox*>(c))
            QObject::connect(b, &HUDCheckbox::Action, context, changed);
        else if (auto* s = qobject_cast<HUDSlider*>(c))
            QObject::connect(s, &HUDSlider::valueChanged, context, changed);
        else if (auto* f = qobject_cast<HUDTextField*>(c))
            QObject::connect(f, &QLineEdit::textChanged, context, changed);
    }
}

engine::EngineSettings engineSettings(const SettingsWindow& window) {
    // The defaults come first because the table does not cover every field, and a row that cannot
    // be read must still leave a usable value.
    engine::EngineSettings s = engine::EngineSettings::windowDefaults();
    for (const EngineSource& source : engineSources()) {
        // The try sits inside the loop so that one unreadable control costs only its own field.
        // settingText runs before setSettingsField is entered, so a throw from it leaves s
        // untouched; this also covers a control without FillColor.
        try {
            // The message stays local to the row, so the caller gets settings but no report of a
            // text that was refused.
            QString error;
            engine::setSettingsField(s, QString::fromLatin1(source.field), settingText(window, source),
                                     &error);
        } catch (const std::logic_error&) {
            // A control the window lacks leaves the default, as at batch start.
        }
    }
    return s;
}

} // namespace settings
