#include "batch/BatchHooks.h"
#include "batch/ControlAccess.h"
#include "batch/GlobalFunctions.h"
#include "batch/SettingsText.h"
#include "batch/UserPresetFile.h"
#include "platform/MessageBox.h"
#include "widgets/HUDTextField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace GlobalFunctions {

namespace {
const QString kCouldNotWrite = QStringLiteral("Could not write plist file!");
} // namespace

bool UserPreset_Save(const QString& name) {
    QWidget* settings = batch::batchHooks().settingsWindow();
    HUDTextField::commitEdits(settings); // a value still being typed is saved as it shows
    QList<QString> values;
    for (const batch::PresetKey& k : batch::presetKeys())
        values << batch::readControl(settings, k.name, k.kind).value_or(QString());
    const QByteArray text = batch::presetText(values);

    const QString fileName = batch::presetFileName(name);
    const QString folder = batch::presetsFolder(true);
    if (batch::presetNameTooLong(name)) {
        platform::MsgBox(batch::presetNameTooLongMessage());
        return false;
    }
    if (folder.isEmpty()) {
        platform::MsgBox(kCouldNotWrite);
        return false;
    }
    const QString path = QDir(folder).filePath(fileName);
    const QFileInfo existing(path);
    // A preset the user may not change is left as it is (a new one needs only the folder).
    if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
        platform::MsgBox(QStringLiteral("you do not have the permission to write the plist file"));
        return false;
    }
    if (!batch::settingstext::writeFile(path, text)) {
        platform::MsgBox(kCouldNotWrite);
        return false;
    }
    return true;
}

bool UserPreset_Load(const QString& fileName) {
    const QString folder = batch::presetsFolder(false);
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains('/')) return false;
    QFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;

    QWidget* settings = batch::batchHooks().settingsWindow();
    const QList<batch::PresetKey>& keys = batch::presetKeys();
    const QString text = batch::settingstext::decode(bytes);
    // A file that holds none of the keys is no preset: it must not switch every box off.
    if (!batch::isPresetText(text)) return false;
    const QList<std::optional<QString>> values = batch::parsePreset(text);
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (values[i]) batch::setControl(settings, keys[i].name, keys[i].kind, *values[i]);
    return true;
}

void UserPreset_ShowMenu() {
    const QString folder = batch::presetsFolder(false);
    const QDir dir(folder);
    const QStringList all = folder.isEmpty()
                                ? QStringList()
                                : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (all.isEmpty()) {
        platform::MsgBox(QStringLiteral("No User Presets Found."));
        return;
    }
    QStringList presets;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (name.endsWith(QLatin1String(".vpr"), Qt::CaseInsensitive)) presets << name;
    // The menu shows the presets' names; the loader takes the file each name stands for.
    const QStringList names = batch::presetMenuNames(presets);
    const QString chosen = batch::batchHooks().choosePopupItem(names);
    const qsizetype index = chosen.isEmpty() ? -1 : names.indexOf(chosen);
    if (index >= 0) UserPreset_Load(presets[index]);
}

} // namespace GlobalFunctions
