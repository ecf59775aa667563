#include "batch/BatchHooks.h"
#include "batch/ControlAccess.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/SnapshotTable.h"
#include "batch/StartSheet.h"
#include "core/GlobalProperties.h"
#include "engine/SettingsFields.h"
#include "engine/encoderEngine.h"
#include "widgets/HUDTextField.h"

#include <QSet>
#include <QTimer>
#include <QtDebug>

namespace GlobalFunctions {

namespace {

QWidget* sourceWindow(batch::SettingsSource from) {
    switch (from) {
    case batch::SettingsSource::SettingsWindow:
        return batch::batchHooks().settingsWindow();
    case batch::SettingsSource::StartSheet:
        return StartSheet::instance();
    case batch::SettingsSource::PrefWindow:
        return PrefWindow::instance();
    }
    return nullptr;
}

// One pass over the controls, never letting the event loop run, so the snapshot is one state.
void copySettings(engine::EngineSettings& s) {
    for (const batch::SnapshotField& f : batch::snapshotFields()) {
        std::optional<QString> value = batch::readControl(sourceWindow(f.from), f.control, f.kind);
        if (!value) {
            // A control the window does not have (yet) leaves the window's default in the
            // field, never a zero that would, say, turn every picture black.
            static QSet<QString> told;
            if (!told.contains(f.control)) qWarning().noquote() << "batch start: no control" << f.control;
            told.insert(f.control);
            continue;
        }
        if (f.percentToFraction) value = QString::number(value->toInt() / 100.0, 'g', 17);
        QString error;
        if (!engine::setSettingsField(s, QString::fromLatin1(f.field), *value, &error))
            qWarning().noquote() << "batch start:" << error;
    }
}

} // namespace

bool startBatchProcess() {
    if (encoderEngine::batchAlive()) return false;
    // A value still being typed counts as the user sees it (a level field also keeps its ranges
    // only when it commits).
    HUDTextField::commitEdits(batch::batchHooks().settingsWindow());
    GlobalProperties::isConverting = true;
    GlobalProperties::cancelProcess = false;

    auto engine = std::make_shared<encoderEngine>(batch::batchHooks().fileList());
    // The previous batch's engine goes here; its thread has ended (checked above).
    GlobalProperties::encoder = engine;
    static_cast<engine::EngineSettings&>(*engine) = engine::EngineSettings::windowDefaults();
    copySettings(*engine);
    if (const auto& made = batch::batchHooks().engineMade) made(*engine);

    engine->start(QThread::LowPriority);
    if (QTimer* timer = batch::batchHooks().progressTimer()) {
        timer->setSingleShot(false);
        timer->start();
    }
    return true;
}

} // namespace GlobalFunctions
