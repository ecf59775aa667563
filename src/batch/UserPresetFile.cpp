/*
 * Turns the values of a user preset into settings text and back, and works out the file names,
 * menu texts and folder that go with it. presetKeys() ties both directions together: presetText()
 * takes its values by position in that list and parsePreset() answers in the same positions, so
 * callers must keep to its order. The name functions share one pattern, which presetFileName()
 * builds and presetMenuNames() takes apart again.
 */
#include "batch/UserPresetFile.h"

#include "batch/SettingsText.h"
#include "platform/Folders.h"

#include <QFile>

#include <unistd.h>

namespace batch {

const QList<PresetKey>& presetKeys() {
    using K = ControlKind;
    // These spellings are written into preset files as keys. Changing one makes presets saved
    // before read as if that setting were missing, or off for a check box.
    static const QList<PresetKey> keys = {
        {"encodeFormat", K::PopupIndex},
        {"encodePDFSeperated", K::Check},
        {"encoderQuality", K::Slider},
        {"encodeResolution", K::PopupIndex},
        {"encodeUnit", K::PopupIndex},
        {"encodeWidth", K::Text},
        {"encodeHeight", K::Text},
        {"encodeCropPosX", K::Text},
        {"encodeCropPosY", K::Text},
        {"encodeCropWidth", K::Text},
        {"encodeCropHeight", K::Text},
        {"encodeScaleProportioneel", K::Check},
        {"encodeOnlyScaleDownwards", K::Check},
        {"encodedpi", K::PopupIndex},
        {"encodeNewDPI", K::Text},
        {"encodeRotate", K::PopupIndex},
        {"encodeHorizontalMirror", K::Check},
        {"encodeVerticalMirror", K::Check},
        {"encodeUnsharpenIntensity", K::Slider},
        {"encodeSharpenLuninance", K::Slider},
        {"encodeNoisereductionNoiselevel", K::Slider},
        {"encodeNoisereductionSharpness", K::Slider},
        {"encodeBlurLevel", K::Slider},
        {"encodePosterizeLevel", K::Slider},
        {"encodeSepiaTonesLevel", K::Slider},
        {"encodePhotoEffect", K::PopupIndex},
        {"encodeBrightness", K::Slider},
        {"encoderContrast", K::Slider},
        {"encodeSaturation", K::Slider},
        {"encodeGammaAdjust", K::Slider},
        {"encodeExposureAdjust", K::Slider},
        {"encodeHighLightLevel", K::Slider},
        {"encodeHighLightRadius", K::Slider},
        {"encodeVibranceLevel", K::Slider},
        {"encodeAutoLevel", K::Check},
        {"encodeRemoveTransparency", K::Check},
    };
    return keys;
}

QByteArray presetText(const QList<QString>& values) {
    settingstext::Writer w(true);
    const QList<PresetKey>& keys = presetKeys();
    // value(i) gives an empty string past the end of the list, so a short list still writes every
    // key.
    for (qsizetype i = 0; i < keys.size(); ++i)
        w.add(QString::fromLatin1(keys[i].name), values.value(i));
    return w.bytes();
}

namespace {
// Anchored on the key element: escaped texts hold no "<", so no value can pose as a key.
QString keyStart(const PresetKey& k) {
    // The closing space ends the name, so a key cannot match a longer one with the same beginning,
    // and the value starts right after it.
    return QStringLiteral("<key>") + QString::fromLatin1(k.name) + ' ';
}
} // namespace

bool isPresetText(const QString& text) {
    for (const PresetKey& k : presetKeys())
        if (text.contains(keyStart(k))) return true;
    return false;
}

QList<std::optional<QString>> parsePreset(const QString& text) {
    QList<std::optional<QString>> out;
    for (const PresetKey& k : presetKeys()) {
        const QString key = keyStart(k);
        // A check box has no missing state: an absent key and a stored 0 both give "0", so nullopt
        // comes only from the other kinds.
        if (k.kind == ControlKind::Check) {
            out << QString(text.contains(key + '1') ? QStringLiteral("1") : QStringLiteral("0"));
            continue;
        }
        const qsizetype at = text.indexOf(key);
        if (at < 0) {
            out << std::nullopt;
            continue;
        }
        const qsizetype start = at + key.size();
        // For "<key>encodeWidth 800<" at position 0 the key is 17 characters long, so start is 17,
        // end is 20 and the value is "800". Without a further "<" the value runs to the end of the
        // text.
        const qsizetype end = text.indexOf('<', start);
        out << settingstext::unescape(end < 0 ? text.mid(start) : text.mid(start, end - start));
    }
    return out;
}

// Dropping "/" keeps the result a single path component. Different names can meet in one file:
// "a/b" and "a:b" both give "Preset_ab.vpr".
QString presetFileName(const QString& name) {
    QString file = QStringLiteral("Preset_") + name + QStringLiteral(".vpr");
    file.remove(':');
    file.remove('/');
    return file;
}

QStringList presetMenuNames(const QStringList& fileNames) {
    QStringList names;
    for (const QString& file : fileNames) {
        QString name = file;
        // Prefix and extension are each cut only if present: "Preset_Web.VPR" becomes "Web".
        // "Preset_.vpr" would leave nothing, so it keeps its file name.
        if (name.endsWith(QLatin1String(".vpr"), Qt::CaseInsensitive)) name.chop(4);
        if (name.startsWith(QLatin1String("Preset_"))) name.remove(0, 7);
        names << (name.isEmpty() ? file : name);
    }
    // A text two entries share goes back to the file names; repeated until none is shared (file
    // names are unique, so it ends).
    for (bool shared = true; shared;) {
        shared = false;
        // "Preset_Web.vpr" and "Web.vpr" both read "Web", so both return to their file names. A
        // restored name can then equal another entry's shortened one, which is why a further pass
        // is needed. Entries already showing their file name are skipped, so every repeat has
        // changed at least one.
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.count(names[i]) > 1 && names[i] != fileNames[i]) {
                // A copy, because the inner loop overwrites names[i] itself and later entries must
                // still be compared with the old text.
                const QString text = names[i];
                for (qsizetype j = 0; j < names.size(); ++j)
                    if (names[j] == text) names[j] = fileNames[j];
                shared = true;
            }
    }
    return names;
}

int presetFileNameLimit() {
    // The presets folder may not exist yet: its parent is on the same file system.
    const platform::FileRef support = platform::SpecialFolder::ApplicationSupport();
    // pathconf() also answers -1, on failure or when there is no fixed limit, so both cases join
    // the null folder in the fallback below.
    long limit =
        support.isNull() ? -1 : pathconf(QFile::encodeName(support.posixPath()).constData(), _PC_NAME_MAX);
    if (limit <= 0) limit = 255; // NAME_MAX of the common Linux file systems
    return int(limit);
}

// Counts UTF-8 bytes of the whole file name, not characters. "Preset_" and ".vpr" take 11, so a
// limit of 255 leaves 244 for the name, and an "é" uses two of them.
bool presetNameTooLong(const QString& name) {
    return presetFileName(name).toUtf8().size() > presetFileNameLimit();
}

QString presetNameTooLongMessage() {
    return QStringLiteral("User Preset name is too long.\n\nPlease enter a shorter user preset name.");
}

// Without createIfMissing the path is returned even if the folder does not exist yet; an empty
// result means no data folder or a failed creation.
QString presetsFolder(bool createIfMissing) {
    const platform::FileRef support = platform::SpecialFolder::ApplicationSupport();
    if (support.isNull()) return {};
    const platform::FileRef folder = support.child(QStringLiteral("Vantrell"));
    if (createIfMissing && !folder.createAsFolder()) return {};
    return folder.posixPath();
}

} // namespace batch
