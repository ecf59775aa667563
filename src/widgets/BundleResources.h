#pragma once
// The pictures and toolbar templates the program paints from, read by name from its Resources folder.
//
// One free function per file, named after the resource. Picture loaders keep the first picture that
// loads and hand out that same object on every later call without touching the disk; while nothing is
// held they try again on every call, so a file added later is picked up. A null QImage means "no
// picture". Template loaders read their file's bytes exactly once per run (the first call decides,
// whatever it finds) and return those bytes, or empty bytes, from then on.
//
// The Resources folder: "Resources" beside the executable, and only there (the build links its
// painted pictures beside the program, the tests, tools and benchmarks).
// Thread: GUI thread only (the users are paint and mouse handlers); nothing is locked.
// Failure: never throws; a missing folder is reported once (on the warning log) and gives
// nothing, as a missing or unreadable file does: the windows are painted without the picture.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace BundleResources {

// The folder the loaders read from, resolved anew at each call (loaders call it only while empty);
// empty when there is none.
QString resourcesFolder();

// Pictures.
const QImage& butleftactive();
const QImage& butleftpush();
const QImage& butmiddleactive();
const QImage& butmiddlepush();
const QImage& butrightactive();
const QImage& butrightpush();
const QImage& HUDCheckboxOFFActive();
const QImage& HUDCheckboxOFFPushed();
const QImage& HUDCheckboxONActive();
const QImage& HUDCheckboxONPushed();
const QImage& hudpopupleftactive();
const QImage& hudpopupleftpush();
const QImage& hudpopupmiddleactive();
const QImage& hudpopupmiddlepush();
const QImage& hudpopuprightactive();
const QImage& hudpopuprightpush();
const QImage& HUDSliderTrackleftCap();
const QImage& HUDSliderTrackfill();
const QImage& HUDSliderTrackrightCap();
const QImage& HUDSliderKnobRound();
const QImage& HUDAlphaBackground20x20();
const QImage& PreferencesSelector1();
const QImage& ConvertColors();
const QImage& blurtofx();
const QImage& Watermark();
const QImage& Rotate();
const QImage& RoundImage();
const QImage& HistoImage();
const QImage& Resize();
const QImage& RemoveTag();
const QImage& SaveAs();
const QImage& HUD2toolsswitchLeftN2x();
const QImage& HUD2toolsswitchRightN2x();
const QImage& ConvertImage();
const QImage& Topbar_color();
const QImage& slidersmall();
const QImage& sliderbig();
const QImage& dragbackground();

// Toolbar templates (PDF bytes, unchanged).
QByteArray AddButtonTemplate();
QByteArray EditLinkTemplate();
QByteArray DeleteButtonTemplate();
QByteArray CancelButtonTemplate();
QByteArray QLookTemplate();
QByteArray TB_contentOnly();
QByteArray MediaPlayButtonTemplate();
QByteArray StarButtonTemplate();

} // namespace BundleResources
