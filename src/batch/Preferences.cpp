/*
 * Copies the main window's frame and the four switches between the live windows and the preference
 * file. Both directions treat the main window as optional but go through PrefWindow::instance(),
 * which creates the hidden preferences window if there is none yet.
 */
#include "batch/GlobalFunctions.h"

#include "batch/MainWindowLink.h"
#include "batch/PrefWindow.h"
#include "batch/PreferenceFile.h"

#include <QCheckBox>

namespace GlobalFunctions {

bool Preferences_Load() {
    const std::optional<batch::LoadedPreferences> p = batch::readPreferenceFile();
    if (!p) return true; // no file: the window's frame and the switches stay
    if (batch::MainWindowLink* window = batch::MainWindowLink::current()) {
        // A key that was not found leaves its side of the frame alone. All four are set before
        // fitToScreens(), so that it sees the whole frame.
        if (p->Height) window->setHeight(*p->Height);
        if (p->Width) window->setWidth(*p->Width);
        if (p->Top) window->setTop(*p->Top);
        if (p->Left) window->setLeft(*p->Left);
        // A stored frame is only a wish: a monitor may be gone, the file edited.
        window->fitToScreens();
    }
    PrefWindow* prefs = PrefWindow::instance();
    // Set without a test: a switch missing from a file that was read is turned off.
    prefs->PrefSoundWhenFinished->setChecked(p->PrefSoundWhenFinished);
    prefs->PrefOpenInFinder->setChecked(p->PrefOpenInFinder);
    prefs->PrefMovetotrash->setChecked(p->PrefMovetotrash);
    prefs->PrefKeepOriginalData->setChecked(p->PrefKeepOriginalData);
    return true;
}

bool Preferences_Save() {
    // Without a main window the frame is saved as zeros. On loading, a height of 0 is not above
    // 200, so the fallback 445 is used.
    batch::Preferences p;
    if (batch::MainWindowLink* window = batch::MainWindowLink::current()) {
        p.Height = window->Height();
        p.Width = window->Width();
        p.Top = window->Top();
        p.Left = window->Left();
    }
    PrefWindow* prefs = PrefWindow::instance();
    p.PrefSoundWhenFinished = prefs->PrefSoundWhenFinished->isChecked();
    p.PrefOpenInFinder = prefs->PrefOpenInFinder->isChecked();
    p.PrefMovetotrash = prefs->PrefMovetotrash->isChecked();
    p.PrefKeepOriginalData = prefs->PrefKeepOriginalData->isChecked();
    return batch::writePreferenceFile(p);
}

} // namespace GlobalFunctions
