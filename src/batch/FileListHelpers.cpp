/*
 * Moves chosen or dropped pictures from the shared waiting list GlobalProperties::bestanden into
 * the main window's file list, and keeps the visible page and the count label in step. AddFiles
 * fills the waiting list and calls processDroppedImages, which empties it, turns to the browser
 * page if needed and refreshes the label through updateCountCanvas. The remaining functions stand
 * apart from that path: they turn back to the drop zone, fade out the popup, format sizes and
 * counts, or show a file in the file manager.
 */
#include "batch/GlobalFunctions.h"

#include "batch/BatchHooks.h"
#include "batch/MainWindowLink.h"
#include "core/FileList.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "core/Translations.h"
#include "imaging/ImageSource.h"
#include "platform/FileRef.h"
#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/Reveal.h"
#include "widgets/FadeTransition.h"
#include "widgets/FadeTransitionWindow.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace GlobalFunctions {

void processDroppedImages() {
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    if (!main) return;
    main->files()->append(GlobalProperties::bestanden); // the browser's model follows the list
    // Emptied once the paths are handed over; otherwise the next drop would append them again.
    GlobalProperties::bestanden.clear();
    if (main->CodecPanel()->currentIndex() == 0) {
        auto fade = FadeTransition::create(main->widget()); // captures the drop zone as it looks now
        main->CodecPanel()->setCurrentIndex(1);
        fade->Perform(0.5);
    }
    main->focusBrowser();
    updateCountCanvas();
}

void AddFiles() {
    if (GlobalProperties::isConverting) return;
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    const QStringList chosen = batch::batchHooks().chooseFiles(
        main ? main->widget() : nullptr, platform::SpecialFolder::Home().posixPath(),
        {FileTypes1::dialogNameFilter(FileTypes1::All())});
    for (const QString& path : chosen)
        if (!path.isEmpty() && imaging::isPictureFile(path)) GlobalProperties::bestanden << path;
    // Tests the shared list, not the dialog's answer, so paths already waiting go along even when
    // the dialog was cancelled. Without a main window the paths stay in the list, because
    // processDroppedImages returns before clearing it.
    if (!GlobalProperties::bestanden.isEmpty()) processDroppedImages();
}

void updateCountCanvas() {
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    if (!main) return;
    main->filecountLabel()->setText(countText(main->files()->count(), main->selectionCount()));
}

// Changes the page only; the file list and the count label stay as they are.
bool changeViewtoDragndrop() {
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    if (!main) return false;
    auto fade = FadeTransition::create(main->widget()); // captures the browser page as it looks now
    main->CodecPanel()->setCurrentIndex(0);
    fade->Perform(1.0);
    return false;
}

void HidePopup() {
    if (auto* popup = qobject_cast<QWidget*>(GlobalProperties::m.data())) {
        // Forgotten before the fade begins, so a second call during the 250 ms finds no popup and
        // starts no second fade.
        GlobalProperties::m.clear();
        // Fades out, then goes; where the window system cannot fade a window it simply goes.
        auto* fade = new QPropertyAnimation(popup, "windowOpacity", popup);
        fade->setDuration(250);
        fade->setEndValue(0.0);
        // The popup is also the context object: if it is destroyed early, the connection goes with
        // it and the lambda cannot run on a dead pointer. The animation is its child and is freed
        // with it.
        QObject::connect(fade, &QPropertyAnimation::finished, popup, [popup] {
            popup->hide();
            popup->deleteLater();
        });
        fade->start();
    }
    GlobalProperties::PopupShown = false;
}

QString ConvertToMB(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t from;
        const char* suffix;
    };
    static const Unit kUnits[] = {
        {1ull << 40, " TB"}, {1ull << 30, " GB"}, {1ull << 20, " MB"}, {1ull << 10, " KB"}};
    if (bytes == 0) return QStringLiteral("0 KB ");
    // The units run from largest to smallest, so the first one reached wins: 1572864 bytes is
    // below 1 GB but above 1 MB, and 1572864 / 1048576 gives 1.5. Sizes from 1 to 1023 match no
    // unit and are shown in bytes.
    for (const Unit& u : kUnits)
        if (bytes >= u.from) return platform::Format(double(bytes) / double(u.from), "#.0") + u.suffix;
    return platform::Format(double(bytes), "#.0") + " B";
}

QString countText(int files, int selected) {
    // A negative count reads as no files, and the selection is then left out whatever its value.
    if (files <= 0) return Translations::_NoFiles();
    QString text =
        QString::number(files) + ' ' + (files == 1 ? Translations::_OneFile() : Translations::_Files());
    if (selected != 0) text += " (" + QString::number(selected) + ' ' + Translations::_Selected() + ')';
    return text;
}

void Reveal(const QString& path) {
    if (path.isEmpty()) return;
    platform::revealInFileManager(platform::FileRef(path));
}

} // namespace GlobalFunctions
