#pragma once
// The main toolbar: the eight command items, the allowed and default identifier lists, the
// item lookup by identifier, and the user's arrangement, kept under the toolbar's identifier
// between runs and changed through a small customise dialog (the toolbar's context menu).
// Seven identifiers are the commands' translated labels; the eighth is "User Presets".
// GUI thread only.

#include "app/ToolbarButtons.h"
#include "app/ToolbarItem.h"

#include <QStringList>
#include <QToolBar>

#include <functional>
#include <optional>

class QWidgetAction;

class NSToolbarMain : public QToolBar {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("my_application_mainToolbar");
    static inline const QString NSToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItemIdentifier");
    static inline const QString NSToolbarFlexibleSpaceItemIdentifier =
        QStringLiteral("NSToolbarFlexibleSpaceItemIdentifier");
    static inline const QString kUserPresets = QStringLiteral("User Presets");

    explicit NSToolbarMain(QWidget* parent = nullptr);
    ~NSToolbarMain() override;

    // The item for an identifier (letter case ignored), the same object on every call; null for
    // an identifier that names no item. The flag is not looked at.
    ToolbarItem* Event_itemForItemIdentifier(const QString& identifier, bool willBeInserted);
    QStringList Event_toolbarAllowedItemIdentifiers() const { return AllowEdit; }
    QStringList Event_toolbarDefaultItemIdentifiers() const { return ItemIdentifiers; }

    QString identifier() const { return kIdentifier; }
    bool autosavesConfiguration() const { return autosaves_; }
    bool allowsUserCustomization() const { return customizable_; }
    int displayMode() const { return displayMode_; }
    int sizeMode() const { return sizeMode_; }

    // The identifiers shown now, from the left.
    QStringList currentIdentifiers() const { return shown_; }
    // Shows this arrangement (identifiers that name no item are left out, an item shown once)
    // and, when the toolbar autosaves, keeps it for the next run.
    void setArrangement(const QStringList& identifiers);
    // Where the arrangement is kept.
    static QString configurationFile();
    // Opens the customise dialog (through the hook) and applies what it returns.
    void runCustomizePalette();

    // Replaces the customise dialog (tests); the hook returns the new arrangement or nothing
    // for a cancel. An empty hook restores the dialog. Returns the previous hook.
    using CustomizeHook = std::function<std::optional<QStringList>(NSToolbarMain*)>;
    static CustomizeHook setCustomizeHook(CustomizeHook hook);

    NSToolbarAddButton* BtAdd = nullptr;
    ToolbarItem* BtAddItem = nullptr;
    NSToolbarConvertButton* BtConvert = nullptr;
    ToolbarItem* BtConvertItem = nullptr;
    NSToolbarSettingsButton* BtSettings = nullptr;
    ToolbarItem* BtSettingsItem = nullptr;
    NSToolbarRemoveAllButton* BtRemoveAll = nullptr;
    ToolbarItem* BtRemoveAllItem = nullptr;
    NSToolbarUnCheckButton* BtUncheck = nullptr;
    ToolbarItem* BtUncheckItem = nullptr;
    NSToolbarRemoveReadyButton* BtRemoveReady = nullptr;
    ToolbarItem* BtRemoveReadyItem = nullptr;
    NSToolbarQLookButton* BtQLook = nullptr;
    ToolbarItem* BtQLookItem = nullptr;
    NSToolbarLoadUserPresetButton* BtUserPreset = nullptr;
    ToolbarItem* BtUserPresetItem = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    QStringList AllowEdit;
    QStringList ItemIdentifiers;

private:
    ToolbarItem* makeItem(const QString& identifier, ToolbarButton* button);
    void show_(const QStringList& identifiers);
    std::optional<QStringList> loadConfiguration() const;
    void saveConfiguration() const;

    bool autosaves_ = false;
    bool customizable_ = false;
    int displayMode_ = 0;
    int sizeMode_ = 0;
    QStringList shown_;
    QHash<ToolbarItem*, QWidgetAction*> itemActions_;
    QList<QAction*> spacers_;
};
