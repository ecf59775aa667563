#include "batch/PreferenceFile.h"

#include "batch/SettingsText.h"
#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/SmallFile.h"

namespace batch {

namespace {

struct WindowKey {
    const char* name;
    std::optional<int> LoadedPreferences::*field;
    int accepted; // values above this are set, others take the fallback
    int fallback;
};
const WindowKey kWindowKeys[] = {
    {"Window_Height", &LoadedPreferences::Height, 200, 445},
    {"Window_Width", &LoadedPreferences::Width, 200, 898},
    {"Window_Pos_Top", &LoadedPreferences::Top, 0, 50},
    {"Window_Pos_Left", &LoadedPreferences::Left, 0, 1},
};

} // namespace

QString preferenceFileName() {
    return QStringLiteral("com.korvane.vantrell.plist");
}

QString preferenceFilePath() {
    const platform::FileRef folder = platform::SpecialFolder::Preferences();
    return folder.isNull() ? QString() : folder.child(preferenceFileName()).posixPath();
}

QByteArray preferenceText(const Preferences& p) {
    settingstext::Writer w(false);
    w.add("Window_Height", QString::number(p.Height));
    w.add("Window_Width", QString::number(p.Width));
    w.add("Window_Pos_Top", QString::number(p.Top));
    w.add("Window_Pos_Left", QString::number(p.Left));
    w.addSwitch("PrefSoundWhenFinished", p.PrefSoundWhenFinished);
    w.addSwitch("PrefOpenInFinder", p.PrefOpenInFinder);
    w.addSwitch("PrefMovetotrash", p.PrefMovetotrash);
    w.addSwitch("PrefKeepOriginalData", p.PrefKeepOriginalData);
    return w.bytes();
}

LoadedPreferences parsePreferences(const QString& text) {
    LoadedPreferences out;
    QString rest = text;
    for (const WindowKey& k : kWindowKeys) {
        const QString name = QString::fromLatin1(k.name);
        const qsizetype at = rest.indexOf(name);
        if (at < 0) continue;
        // The name and the one character after it (the blank) are cut away.
        rest = rest.mid(at + name.size() + 1);
        const qsizetype end = rest.indexOf(QLatin1String("</key"));
        const QString value = settingstext::unescape(end < 0 ? rest : rest.left(end));
        const int v = platform::toInt32(platform::Val(value));
        out.*k.field = v > k.accepted ? v : k.fallback;
    }
    auto on = [&](const char* name) {
        return rest.contains(QString::fromLatin1(name) + QStringLiteral(" 1"));
    };
    out.PrefSoundWhenFinished = on("PrefSoundWhenFinished");
    out.PrefOpenInFinder = on("PrefOpenInFinder");
    out.PrefMovetotrash = on("PrefMovetotrash");
    out.PrefKeepOriginalData = on("PrefKeepOriginalData");
    return out;
}

bool writePreferenceFile(const Preferences& p) {
    const QString path = preferenceFilePath();
    // A name that leads to no regular file (a link to a device, a FIFO) is replaced, not written
    // through.
    if (path.isEmpty() || !platform::clearForFile(path)) return false;
    return settingstext::writeFile(path, preferenceText(p));
}

std::optional<LoadedPreferences> readPreferenceFile() {
    // Only a regular file of a sane size: anything else counts as no file.
    const std::optional<QByteArray> bytes = platform::readSmallFile(preferenceFilePath());
    if (!bytes) return std::nullopt;
    return parsePreferences(settingstext::decode(*bytes));
}

} // namespace batch
