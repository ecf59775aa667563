/*
 * Builds one table that says, for each engine field, which window and control hold its value and
 * how that control is read. Rows from settings::engineSources() come first, their read mode turned
 * into a control kind; the output sheet's and preferences window's rows follow by hand.
 */
#include "batch/SnapshotTable.h"

#include "settings/EngineSources.h"

namespace batch {

namespace {

ControlKind kindOf(settings::Read read) {
    switch (read) {
    case settings::Read::ListIndex:
        return ControlKind::PopupIndex;
    case settings::Read::PopupText:
        return ControlKind::PopupText;
    case settings::Read::Value:
        return ControlKind::Check;
    case settings::Read::SliderValue:
    // Both slider reads give the same kind; what sets the percent one apart is the row's
    // percentToFraction flag, so 85 stands for 0.85.
    case settings::Read::SliderPercent:
        return ControlKind::Slider;
    case settings::Read::Text:
        return ControlKind::Text;
    case settings::Read::FillColor:
        return ControlKind::Color;
    }
    // Reached by a value no case names: it is treated as text.
    return ControlKind::Text;
}

} // namespace

const QList<SnapshotField>& snapshotFields() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<SnapshotField> fields = [] {
        QList<SnapshotField> out;
        // The settings window's 75, as the window lists them.
        for (const settings::EngineSource& s : settings::engineSources())
            out.push_back({s.field, SettingsSource::SettingsWindow, s.control, kindOf(s.read),
                           s.read == settings::Read::SliderPercent});
        constexpr auto O = SettingsSource::StartSheet;
        // Field and control names differ here, so the two strings must not be swapped.
        out.push_back({"sameFolderasSource", O, "EncodetoSameFolder", ControlKind::Check});
        out.push_back({"encodeSuffix", O, "encodeSuffix", ControlKind::Text});
        out.push_back({"encodePrefix", O, "encodePrefix", ControlKind::Text});
        out.push_back({"EncodeOverwriteFiles", O, "EncodeOverwriteFiles", ControlKind::Check});
        out.push_back({"DestinationFolderName", O, "DestinationFolderName", ControlKind::Text});
        out.push_back({"PrefMovetotrash", SettingsSource::PrefWindow, "PrefMovetotrash", ControlKind::Check});
        return out;
    }();
    return fields;
}

} // namespace batch
