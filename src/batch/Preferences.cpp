#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/PreferenceFile.h"

#include <QCheckBox>
#include <QWidget>

namespace GlobalFunctions {

bool Preferences_Load(QWidget* window) {
    const std::optional<batch::LoadedPreferences> p = batch::readPreferenceFile();
    if (!p) return true; // no file: the window's frame and the switches stay
    if (window) {
        // The frame is the window's content rectangle, as the writer took it.
        QRect frame = window->geometry();
        if (p->Height) frame.setHeight(*p->Height);
        if (p->Width) frame.setWidth(*p->Width);
        if (p->Top) frame.moveTop(*p->Top);
        if (p->Left) frame.moveLeft(*p->Left);
        window->setGeometry(frame);
    }
    PrefWindow* prefs = PrefWindow::instance();
    prefs->PrefSoundWhenFinished->setChecked(p->PrefSoundWhenFinished);
    prefs->PrefOpenInFinder->setChecked(p->PrefOpenInFinder);
    prefs->PrefMovetotrash->setChecked(p->PrefMovetotrash);
    prefs->PrefKeepOriginalData->setChecked(p->PrefKeepOriginalData);
    return true;
}

bool Preferences_Save(QWidget* window) {
    batch::Preferences p;
    if (window) {
        const QRect frame = window->geometry();
        p.Height = frame.height();
        p.Width = frame.width();
        p.Top = frame.top();
        p.Left = frame.left();
    }
    PrefWindow* prefs = PrefWindow::instance();
    p.PrefSoundWhenFinished = prefs->PrefSoundWhenFinished->isChecked();
    p.PrefOpenInFinder = prefs->PrefOpenInFinder->isChecked();
    p.PrefMovetotrash = prefs->PrefMovetotrash->isChecked();
    p.PrefKeepOriginalData = prefs->PrefKeepOriginalData->isChecked();
    return batch::writePreferenceFile(p);
}

} // namespace GlobalFunctions
