/*
 * Builds a toolbar whose command items live as long as it does, while the gaps between them are
 * made anew for each arrangement. The constructor fills the allowed and default lists, then hands
 * either the stored arrangement or the defaults to show_, the one place that puts actions on the
 * bar and records them in shown_. A context menu click goes through runCustomizePalette to
 * setArrangement, which shows the new list and then stores shown_. Items must exist before show_
 * runs, because it finds them by identifier.
 */
#include "app/NSToolbarMain.h"

#include "app/CustomizeToolbarDialog.h"
#include "core/Translations.h"
#include "platform/Folders.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QWidgetAction>

namespace {

// Shared by every toolbar in the process; while it is empty, runCustomizePalette uses runDialog.
NSToolbarMain::CustomizeHook gCustomizeHook;

// A cancel gives nullopt, which differs from an accepted empty list: the first changes nothing,
// the second clears the bar.
std::optional<QStringList> runDialog(NSToolbarMain* toolbar) {
    CustomizeToolbarDialog dialog(toolbar, toolbar->window());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.arrangement();
}

const QString kItemsKey = QStringLiteral("itemIdentifiers");

} // namespace

NSToolbarMain::NSToolbarMain(QWidget* parent) : QToolBar(parent) {
    setObjectName(kIdentifier);
    setWindowTitle(QStringLiteral("Toolbar"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    layout()->setSpacing(0);
    setContentsMargins(6, 2, 6, 2);
    // Must be set before the stored arrangement is read below, since that read depends on
    // autosaves_.
    autosaves_ = true;
    customizable_ = true;
    displayMode_ = 1; // icon and label
    sizeMode_ = 1;    // regular

    // Takes the item pointer by reference so the member is set here; the order of the calls below
    // is the default order from the left.
    const auto add = [this](const QString& id, ToolbarButton* button, ToolbarItem*& item) {
        item = makeItem(id, button);
        AllowEdit << id;
        ItemIdentifiers << id;
    };
    const auto space = [this](const QString& id) {
        AllowEdit << id;
        ItemIdentifiers << id;
    };
    add(Translations::_menuAdd(), BtAdd = new NSToolbarAddButton, BtAddItem);
    space(NSToolbarSpaceItemIdentifier);
    add(Translations::_menuUncheckAll(), BtUncheck = new NSToolbarUnCheckButton, BtUncheckItem);
    add(Translations::_menuRemoveAll(), BtRemoveAll = new NSToolbarRemoveAllButton, BtRemoveAllItem);
    add(Translations::_menuRemoveConverted(), BtRemoveReady = new NSToolbarRemoveReadyButton,
        BtRemoveReadyItem);
    add(Translations::_QuickLook(), BtQLook = new NSToolbarQLookButton, BtQLookItem);
    space(NSToolbarSpaceItemIdentifier);
    space(NSToolbarSpaceItemIdentifier);
    add(Translations::_menuImageSettings(), BtSettings = new NSToolbarSettingsButton, BtSettingsItem);
    add(Translations::_menuConvert(), BtConvert = new NSToolbarConvertButton, BtConvertItem);
    space(NSToolbarFlexibleSpaceItemIdentifier);
    add(kUserPresets, BtUserPreset = new NSToolbarLoadUserPresetButton, BtUserPresetItem);

    // Only a missing entry falls back to the defaults; a stored empty list counts as an
    // arrangement and shows an empty bar.
    const std::optional<QStringList> saved = autosaves_ ? loadConfiguration() : std::nullopt;
    show_(saved ? *saved : ItemIdentifiers);
}

NSToolbarMain::~NSToolbarMain() = default;

// The action takes ownership of the item widget, and the map leads from item to action, so show_
// can take an item off and put it back without building it again.
ToolbarItem* NSToolbarMain::makeItem(const QString& identifier, ToolbarButton* button) {
    auto* item = new ToolbarItem(identifier, this);
    item->setLabel(identifier);
    item->setPaletteLabel(identifier);
    item->setView(button);
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(item);
    itemActions_.insert(item, action);
    return item;
}

ToolbarItem* NSToolbarMain::Event_itemForItemIdentifier(const QString& identifier, bool) {
    // Labels are fetched afresh, in this order; the first equal one wins.
    const std::pair<std::function<QString()>, ToolbarItem*> order[] = {
        {[] { return Translations::_menuAdd(); }, BtAddItem},
        {[] { return Translations::_menuUncheckAll(); }, BtUncheckItem},
        {[] { return Translations::_menuRemoveAll(); }, BtRemoveAllItem},
        {[] { return Translations::_menuRemoveConverted(); }, BtRemoveReadyItem},
        {[] { return Translations::_menuImageSettings(); }, BtSettingsItem},
        {[] { return Translations::_menuConvert(); }, BtConvertItem},
        {[] { return Translations::_QuickLook(); }, BtQLookItem},
        {[] { return kUserPresets; }, BtUserPresetItem},
    };
    // Case is ignored, so "user presets" finds BtUserPresetItem. Gap identifiers match no label
    // here and must be handled by the caller.
    for (const auto& [label, item] : order)
        if (identifier.compare(label(), Qt::CaseInsensitive) == 0) return item;
    return nullptr;
}

void NSToolbarMain::show_(const QStringList& identifiers) {
    // Item actions are only taken off the bar and stay alive for reuse, whereas gap actions are
    // deleted, and their widgets go with them.
    for (QWidgetAction* a : std::as_const(itemActions_))
        removeAction(a);
    qDeleteAll(spacers_);
    spacers_.clear();
    shown_.clear();
    QList<ToolbarItem*> placed;
    for (const QString& id : identifiers) {
        // Gaps may repeat, so each gets its own widget and action. A plain one is 32 wide; a
        // flexible one takes up the spare room.
        if (id == NSToolbarSpaceItemIdentifier || id == NSToolbarFlexibleSpaceItemIdentifier) {
            auto* gap = new QWidget(this);
            if (id == NSToolbarSpaceItemIdentifier)
                gap->setFixedWidth(32);
            else
                gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            auto* action = new QWidgetAction(this);
            action->setDefaultWidget(gap);
            addAction(action);
            spacers_ << action;
            shown_ << id;
            continue;
        }
        ToolbarItem* item = Event_itemForItemIdentifier(id, true);
        // Unknown and repeated items are dropped: gap, "User Presets", gap, "user presets" ends as
        // gap, "User Presets", gap.
        if (!item || placed.contains(item)) continue;
        placed << item;
        addAction(itemActions_.value(item));
        shown_ << item->itemIdentifier();
    }
}

void NSToolbarMain::setArrangement(const QStringList& identifiers) {
    // Show first: saving writes shown_, which by then holds the filtered list and not the raw
    // argument.
    show_(identifiers);
    if (autosaves_) saveConfiguration();
}

QString NSToolbarMain::configurationFile() {
    return platform::SpecialFolder::Preferences()
        .child(QStringLiteral("com.korvane.vantrell.toolbar.conf"))
        .posixPath();
}

std::optional<QStringList> NSToolbarMain::loadConfiguration() const {
    QSettings s(configurationFile(), QSettings::IniFormat);
    s.beginGroup(kIdentifier);
    if (!s.contains(kItemsKey)) return std::nullopt;
    return s.value(kItemsKey).toStringList();
}

void NSToolbarMain::saveConfiguration() const {
    QSettings s(configurationFile(), QSettings::IniFormat);
    s.beginGroup(kIdentifier);
    s.setValue(kItemsKey, shown_);
}

NSToolbarMain::CustomizeHook NSToolbarMain::setCustomizeHook(CustomizeHook hook) {
    // Handing back the old hook lets a caller put it back afterwards.
    return std::exchange(gCustomizeHook, std::move(hook));
}

void NSToolbarMain::runCustomizePalette() {
    if (!customizable_) return;
    const std::optional<QStringList> result = gCustomizeHook ? gCustomizeHook(this) : runDialog(this);
    if (result) setArrangement(*result);
}

void NSToolbarMain::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when customising is off, so the event does not travel on to the parent widget.
    event->accept();
    if (!customizable_) return;
    QMenu menu(this);
    QAction* customize = menu.addAction(QStringLiteral("Customize Toolbar..."));
    // Dismissing the menu returns null, which never equals the action.
    if (menu.exec(event->globalPos()) == customize) runCustomizePalette();
}

void NSToolbarMain::paintEvent(QPaintEvent*) {
    // The base class paint is not called, so this gradient and the bottom line replace the style's
    // own background.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(233, 233, 233));
    g.setColorAt(1, QColor(207, 207, 207));
    p.fillRect(rect(), g);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, height() - 1, width(), height() - 1);
}
