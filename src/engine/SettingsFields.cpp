/*
 * One table ties each setting's name to its value type and to a way of reaching the member, and
 * the functions below walk that table, so a field added there can at once be listed, set and read.
 * Setting and reading find the entry by exact, case-sensitive name, get the member's address as an
 * untyped pointer, and let the entry's kind choose the cast. Nothing is kept between calls; the
 * table is constant.
 */
#include "engine/SettingsFields.h"

#include <QColor>

namespace engine {

namespace {

enum class Kind { Bool, Int, Double, Text, Color };

// The member function takes a snapshot and returns the address of one field inside it, so the
// pointer is valid only as long as that snapshot. The kind is the sole record of what the pointer
// refers to.
struct Field {
    const char* name;
    Kind kind;
    void* (*member)(EngineSettings&);
};

// Left without a body on purpose of the lookup: a table entry of a type with no specialization
// below does not build.
template <typename T> constexpr Kind kindOf();
template <> constexpr Kind kindOf<bool>() { return Kind::Bool; }
template <> constexpr Kind kindOf<int>() { return Kind::Int; }
template <> constexpr Kind kindOf<double>() { return Kind::Double; }
template <> constexpr Kind kindOf<QString>() { return Kind::Text; }
template <> constexpr Kind kindOf<QColor>() { return Kind::Color; }

// The type must be the member's declared type, since the cast through void* hides a mismatch from
// the compiler. F(int, encodedpi) gives the name "encodedpi", Kind::Int and a function returning
// &s.encodedpi.
#define F(type, name) {#name, kindOf<type>(), [](EngineSettings& s) -> void* { return &s.name; }}
const Field kFields[] = {
    F(bool, sameFolderasSource),
    F(bool, copyEXIF),
    F(double, compressionValue),
    F(bool, encodeAutoLevel),
    F(int, encodeRotate),
    F(bool, encodeHorizontalMirror),
    F(bool, encodeImageWatermark),
    F(bool, encodeTextWatermark),
    F(QString, WatermarkTXT),
    F(bool, encodeScaleProportioneel),
    F(QString, encodeHeight),
    F(QString, encodeWidth),
    F(bool, encodeOnlyScaleDownwards),
    F(bool, encodeHeightFixed),
    F(int, encodeBrightness),
    F(int, encoderContrast),
    F(int, encodeSaturation),
    F(int, encodeFormat),
    F(QString, EncodeVideoWaterMarkFile),
    F(int, encoderWatermarktransparency),
    F(QString, encodeWatermarkTextFontSize),
    F(QString, encodeWatermarkTextFont),
    F(int, encodeUnsharpenIntensity),
    F(int, encodePosterizeLevel),
    F(int, encodeEdgesLevel),
    F(int, encodeNoisereductionNoiselevel),
    F(int, encodeNoisereductionSharpness),
    F(int, encodeSharpenLuninance),
    F(int, encodeSepiaTonesLevel),
    F(bool, encodeInvertColors),
    F(bool, encodeComicFX),
    F(int, encodeExposureAdjust),
    F(int, encodeGammaAdjust),
    F(int, encodeHUEAdjust),
    F(QString, encodeRotateAngle),
    F(bool, encodeVerticalMirror),
    F(QString, encodeSuffix),
    F(QString, encodePrefix),
    F(bool, EncodeOverwriteFiles),
    F(bool, encodeaddWatermarkDate),
    F(int, encodeBlurLevel),
    F(bool, PrefMovetotrash),
    F(bool, encodeencoderemoveEXIF),
    F(bool, encoderencoderemoveGPS),
    F(bool, encoderencoderemoveGIF),
    F(bool, encoderencoderemoveIPTC),
    F(bool, encoderencoderemoveDNG),
    F(bool, encoderencoderemoveTIFF),
    F(QString, encoderencodeWidth),
    F(QString, encoderencodeHeight),
    F(bool, encodePDFSeperated),
    F(int, encodeResolution),
    F(bool, encodeRemoveTransparency),
    F(QString, tbInputFrom),
    F(QString, tbInputTo),
    F(QString, tbOutPutFrom),
    F(QString, tbOutputTo),
    F(bool, encodereChangeDate),
    F(int, encodedpi),
    F(int, VideoWatermarkPos),
    F(QString, WatermarkPosLeft),
    F(QString, WatermarkPosTop),
    F(int, encodeUnit),
    F(QString, encodeNewDPI),
    F(QString, encodeCropPosX),
    F(QString, encodeCropPosY),
    F(QString, encodeCropWidth),
    F(QString, encodeCropHeight),
    F(bool, encodeLineOverlayEnable),
    F(int, encodeLineOverlayNoiseLevel),
    F(int, encodeLineOverlaySharpness),
    F(int, encodeLineOverlayThreshold),
    F(int, encodeLineOverlayContrast),
    F(int, encodeLineOverlayEdgeIntensity),
    F(int, encodeHighLightLevel),
    F(int, encodeHighLightRadius),
    F(int, encodeVibranceLevel),
    F(QString, DestinationFolderName),
    F(QColor, WatermarkTextFontColor),
    F(int, encodeWatermarkRotate),
    F(int, encodePhotoEffect),
};
#undef F

} // namespace

// The names come out in table order.
QStringList settingsFieldNames() {
    QStringList out;
    for (const Field& f : kFields) out << QString::fromLatin1(f.name);
    return out;
}

bool setSettingsField(EngineSettings& s, const QString& name, const QString& value, QString* error) {
    for (const Field& f : kFields) {
        if (name != QLatin1String(f.name)) continue;
        void* p = f.member(s);
        bool ok = true;
        switch (f.kind) {
        case Kind::Bool: {
            const QString v = value.trimmed();
            // After trimming, " 1 " is accepted while "true" and an empty text are refused, and
            // the field is written only when accepted.
            ok = v == "0" || v == "1";
            if (ok) *static_cast<bool*>(p) = v == "1";
            break;
        }
        // toInt reads base 10 and wants the whole text to be a number: "12" passes, "12.5" does
        // not.
        case Kind::Int: *static_cast<int*>(p) = value.trimmed().toInt(&ok); break;
        case Kind::Double: *static_cast<double*>(p) = value.trimmed().toDouble(&ok); break;
        // Not trimmed, unlike the other kinds, because spaces can matter in a text; no value is
        // refused.
        case Kind::Text: *static_cast<QString*>(p) = value; break;
        case Kind::Color: {
            const QColor c = QColor::fromString(value.trimmed());
            ok = c.isValid();
            if (ok) *static_cast<QColor*>(p) = c;
            break;
        }
        }
        if (!ok && error) *error = QStringLiteral("bad value for %1: \"%2\"").arg(name, value);
        return ok;
    }
    if (error) *error = QStringLiteral("unknown setting: %1").arg(name);
    return false;
}

QString settingsFieldText(const EngineSettings& s, const QString& name) {
    for (const Field& f : kFields) {
        if (name != QLatin1String(f.name)) continue;
        // The table's functions take a mutable snapshot, hence the cast; the pointer is const
        // again at once and is only read.
        const void* p = f.member(const_cast<EngineSettings&>(s));
        switch (f.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(p) ? QStringLiteral("1") : QStringLiteral("0");
        case Kind::Int:
            return QString::number(*static_cast<const int*>(p));
        case Kind::Double:
            // Seventeen significant digits bring the same double back when parsed, at the price of
            // longer text: 0.1 reads "0.10000000000000001".
            return QString::number(*static_cast<const double*>(p), 'g', 17);
        case Kind::Text:
            return *static_cast<const QString*>(p);
        case Kind::Color:
            return static_cast<const QColor*>(p)->name(QColor::HexRgb);
        }
    }
    // A text field that is empty gives the same result, so emptiness alone does not show that a
    // name is unknown.
    return {};
}

} // namespace engine
