/*
 * Defines one inline function per text, generated by a macro that is undefined again at the end so
 * that includers do not inherit it. A call hands Translations::lookup a key made from the class
 * and constant names, together with the English wording. The three namespaces keep apart function
 * names that recur, such as kTitle, and the keys differ by class as well. Several texts are
 * fragments of a sentence, so a change to one has to fit the words around it.
 */
#pragma once
// The updater's interface texts, looked up anew at each use under "<Class>.<constant>" with the
// English default. Line breaks inside a text are this platform's line end.

#include "core/Translations.h"

#include <QString>

// The # operator turns the names into text, so kOKCaption under SparkPlug asks for
// "SparkPlug.kOKCaption" with the default "OK". Renaming a constant or its class therefore changes
// the key, and a translation stored under the old key no longer matches. The english argument must
// be a string literal, since QStringLiteral builds its data at compile time; adjacent pieces are
// joined into one, as in the longer messages.
#define VANTRELL_UPDATER_TEXT(Class, name, english)                                                          \
    inline QString name() {                                                                                  \
        return Translations::lookup(QStringLiteral(#Class "." #name), QStringLiteral(english));              \
    }

namespace SparkPlugText {
// The key prefix is the macro's first argument, SparkPlug, not the namespace SparkPlugText; the
// two are changed separately.
VANTRELL_UPDATER_TEXT(SparkPlug, kNoUpdateAvailableDialogTitle, "You're up-to-date!")
VANTRELL_UPDATER_TEXT(SparkPlug, kNoUpdateAvailableDialogMessage,
                      "is currently the newest version available.")
VANTRELL_UPDATER_TEXT(SparkPlug, kErrorTitle, "An error occurred")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kCheckErrorMessage,
    "An error occurred while checking for updates.\nPlease contact the developer. Thank you.")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kDownloadErrorMessage,
    "An error occurred while downloading the update.\nPlease contact the developer. Thank you.")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kExtractErrorMessage,
    "An error occurred while extracting the update.\nPlease contact the developer. Thank you.")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kInstallErrorMessage,
    "An error occurred while installing the update.\nPlease contact the developer. Thank you.")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kInvalidSignatureErrorMessage,
    "An error occurred while extracting the update. The calculated signature and the expected "
    "signature differ.\nPlease contact the developer. Thank you.")
VANTRELL_UPDATER_TEXT(
    SparkPlug, kInstallCancelledMessage,
    "The installation of the update has been cancelled because you did not identify yourself as "
    "a user with administrator rights.")
VANTRELL_UPDATER_TEXT(SparkPlug, kInstallCancelledTitle, "Installation cancelled")
VANTRELL_UPDATER_TEXT(SparkPlug, kDontShowAgainCaption, "Don't Show Again")
VANTRELL_UPDATER_TEXT(SparkPlug, kOKCaption, "OK")
VANTRELL_UPDATER_TEXT(SparkPlug, kMoreInformationCaption, "More information")
} // namespace SparkPlugText

namespace SparkPlugDialogText {
// The numbered parts read as one sentence with a gap in between, as in "A new version of ... is
// available!"; a translation has to fit both sides of that gap.
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kTitle, "Software Update")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kSubtitlePart1, "A new version of")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kSubtitlePart2, "is available!")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kDescriptionPart1, "is now available--you have version")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kDescriptionPart2, "Would you like to download it now?")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kReleaseNotes, "Release Notes:")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kInstallUpdateCaption, "Install Update")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kRemindMeLaterCaption, "Remind Me Later")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kSkipThisVersionCaption, "Skip This Version")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kMoreInformationCaption, "More information")
VANTRELL_UPDATER_TEXT(SparkPlugDialog, kQuitCaption, "Quit")
} // namespace SparkPlugDialogText

namespace SparkPlugProgressText {
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kTitle, "")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kCheckingForUpdates, "Checking for updates...")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kDownloadingUpdate, "Downloading update...")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kExtractingUpdate, "Extracting update...")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kReadyToInstall, "Ready to Install")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kInstallingUpdate, "Installing update...")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kCancelCaption, "Cancel")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kInstallAndRelaunchCaption, "Install and Relaunch")
VANTRELL_UPDATER_TEXT(SparkPlugProgress, kMBSeparator, "of")
} // namespace SparkPlugProgressText

#undef VANTRELL_UPDATER_TEXT
