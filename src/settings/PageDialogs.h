#pragma once
// The modal choosers the adjustment pages open: a file dialog for one file and the colour picker.
// Each goes through a hook that tests replace, so no test blocks; an empty hook opens the real
// dialog over the settings window. GUI thread only.

#include <QColor>
#include <QString>

#include <functional>

namespace settings {

struct DialogHooks {
    // An open dialog for one existing file: title, folder it starts in, name filter
    // ("PNG image (*.png)"). Returns the chosen file's path, or "" when cancelled.
    std::function<QString(const QString& title, const QString& startFolder, const QString& filter)>
        chooseFile;
    // The colour picker with a prompt, starting at a colour. Returns the colour it leaves: the
    // chosen one, or the start colour when cancelled.
    std::function<QColor(const QColor& start, const QString& prompt)> chooseColor;
};

DialogHooks& dialogHooks();
void resetDialogHooks();

QString chooseFile(const QString& title, const QString& startFolder, const QString& filter);
QColor chooseColor(const QColor& start, const QString& prompt);

} // namespace settings
