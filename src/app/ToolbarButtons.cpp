/*
 * Ties each toolbar button to the command its click runs. The constructors get their looks through
 * build(); the actions either work on the main window's file list or hand over to ShellLinks. The
 * two removing actions turn back while a batch runs, then collect ids, remove them in one call and
 * finish in afterRemoval(), which brings the window in line with the shortened list.
 */
#include "app/ToolbarButtons.h"

#include "app/MainWindow.h"
#include "app/ShellLinks.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"
#include "widgets/BundleResources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int kButtonHeight = 23;
constexpr int kTexturedRounded = 11;

void build(ToolbarButton* b, const QByteArray& image, QSize imageSize) {
    b->setBezelStyle(kTexturedRounded);
    b->setTemplateImage(image, imageSize);
}

// Removing entries waits until the engine's thread has ended, not only until a cancel has
// cleared the converting flag: the engine still walks the list while it finishes its file.
bool batchRunning() {
    return GlobalProperties::isConverting || encoderEngine::batchAlive();
}

void afterRemoval(MainWindow* w) {
    // The count is read here, so the removal must already have happened when this is called.
    if (w->files()->count() == 0) ShellLinks::changeViewtoDragndrop();
    w->reloadData();
    ShellLinks::updateCountCanvas();
}

} // namespace

NSToolbarAddButton::NSToolbarAddButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::AddButtonTemplate(), {16, 16});
}
void NSToolbarAddButton::Event_Action() {
    ShellLinks::AddFiles();
}

NSToolbarUnCheckButton::NSToolbarUnCheckButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::EditLinkTemplate(), {20, 20});
}
void NSToolbarUnCheckButton::Event_Action() {
    MainWindow* w = MainWindow::instance();
    FileList* files = w->files();
    for (const FileList::Entry& e : files->entries())
        files->setSubtitle(e.id, QString());
    // One reload after the loop shows all the cleared marks, instead of one per entry.
    w->reloadData();
}

NSToolbarRemoveAllButton::NSToolbarRemoveAllButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::DeleteButtonTemplate(), {16, 18});
}
void NSToolbarRemoveAllButton::Event_Action() {
    // Checked before the selection is touched, so a refused click changes nothing.
    if (batchRunning()) return;
    MainWindow* w = MainWindow::instance();
    // The browser may be null; the removal does not depend on it, since the ids come from the list
    // and not from the selection.
    if (QAbstractItemView* browser = w->Imagebrowser()) browser->selectAll();
    // The ids are gathered first because removing inside the loop would change the list being
    // walked.
    QVector<quint64> ids;
    for (const FileList::Entry& e : w->files()->entries())
        ids << e.id;
    w->files()->remove(ids);
    afterRemoval(w);
}

NSToolbarRemoveReadyButton::NSToolbarRemoveReadyButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::CancelButtonTemplate(), {16, 16});
}
void NSToolbarRemoveReadyButton::Event_Action() {
    if (batchRunning()) return;
    ToolbarCommands::removeConverted(MainWindow::instance());
}

NSToolbarQLookButton::NSToolbarQLookButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::QLookTemplate(), {26, 24});
}
void NSToolbarQLookButton::Event_Action() {
    // The press goes to whatever has the keyboard focus; the focus is not moved first.
    QWidget* target = QApplication::focusWidget();
    // Toolbar buttons have the NoFocus policy, so a click leaves the focus where it was. It is
    // null when no widget of the program has it.
    if (!target) return;
    // Posted events are owned and deleted by Qt's event queue, so they must be made with new. They
    // arrive in order, press then release, after this click handler has returned.
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
}

NSToolbarSettingsButton::NSToolbarSettingsButton() : ToolbarButton(44, kButtonHeight) {
    build(this, BundleResources::TB_contentOnly(), {28, 24});
}
void NSToolbarSettingsButton::Event_Action() {
    // The size is worked out anew at each click and handed over before the window is shown.
    const QSize size = ToolbarCommands::imageSettingsSize();
    ShellLinks::setSettingsImageSize(size.width(), size.height());
    ShellLinks::showSettingsWindow();
}

NSToolbarConvertButton::NSToolbarConvertButton() : ToolbarButton(64, kButtonHeight) {
    build(this, BundleResources::MediaPlayButtonTemplate(), {22, 16});
}
void NSToolbarConvertButton::Event_Action() {
    QTimer* timer = MainWindow::instance()->startBatchTimer();
    // Single shot gives one timeout per start. A second click before it fires restarts the timer
    // rather than adding another timeout.
    timer->setSingleShot(true);
    timer->start();
}

NSToolbarLoadUserPresetButton::NSToolbarLoadUserPresetButton() : ToolbarButton(38, kButtonHeight) {
    build(this, BundleResources::StarButtonTemplate(), {17, 17});
}
void NSToolbarLoadUserPresetButton::Event_Action() {
    ShellLinks::UserPreset_ShowMenu();
}

namespace ToolbarCommands {

void removeConverted(MainWindow* w) {
    // When no entry is marked, the list of ids is empty and the window is still refreshed.
    QVector<quint64> ids;
    for (const FileList::Entry& e : w->files()->entries())
        if (FileList::isReady(e.subtitle)) ids << e.id;
    w->files()->remove(ids);
    afterRemoval(w);
}

QSize imageSettingsSize() {
    // This fallback is returned unchanged at each early exit below: an empty list, no entry, an
    // unreadable source or one without properties.
    QSize size(300, 200);
    MainWindow* w = MainWindow::instance();
    if (w->files()->count() == 0) return size;
    const QVector<FileList::Entry> selected = w->selectedEntries();
    // The selection wins; the list's first entry is used only when nothing is selected.
    const std::optional<FileList::Entry> entry = selected.isEmpty() ? w->files()->at(0) : selected.first();
    if (!entry) return size;
    const imaging::ImageSource source(entry->path);
    if (!source.isValid()) return size;
    const platform::DictionaryRef props = source.propertiesAtIndex(0);
    if (!props) return size;
    bool ok = false;
    // Width and height are taken separately, each only if it converts to a number: a file that
    // gives just a height of 600 yields 300 x 600.
    if (const int v = props->lookup(imaging::Key::PixelWidth).toInt(&ok); ok) size.setWidth(v);
    if (const int v = props->lookup(imaging::Key::PixelHeight).toInt(&ok); ok) size.setHeight(v);
    return size;
}

} // namespace ToolbarCommands
