/*
 * Edits a toolbar arrangement as a list of identifiers without touching the toolbar itself. The
 * constructor fills the left list once from the allowed identifiers and the right one from the
 * current arrangement; the buttons then change only the right list. Each row shows a readable text
 * and keeps its identifier under Qt::UserRole, which is what arrangement() reads back. OK and
 * Cancel only close the dialog with their result, so whoever opened it has to fetch arrangement()
 * and apply it. updateButtons() follows the selection in both lists.
 */
#include "app/CustomizeToolbarDialog.h"

#include "app/NSToolbarMain.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The two identifiers that may occur more than once in the arrangement; addSelected() and
// updateButtons() exempt them from the duplicate check.
bool isSpace(const QString& id) {
    return id == NSToolbarMain::NSToolbarSpaceItemIdentifier ||
           id == NSToolbarMain::NSToolbarFlexibleSpaceItemIdentifier;
}
} // namespace

CustomizeToolbarDialog::CustomizeToolbarDialog(NSToolbarMain* toolbar, QWidget* parent)
    : QDialog(parent), toolbar_(toolbar) {
    setObjectName(QStringLiteral("CustomizeToolbarDialog"));
    setWindowTitle(QStringLiteral("Customize Toolbar"));

    available_ = new QListWidget(this);
    available_->setObjectName(QStringLiteral("available"));
    QStringList seen;
    for (const QString& id : toolbar->Event_toolbarAllowedItemIdentifiers()) {
        // An identifier the toolbar allows twice still gets a single row here.
        if (seen.contains(id)) continue;
        seen << id;
        auto* row = new QListWidgetItem(textFor(id), available_);
        row->setData(Qt::UserRole, id);
    }
    current_ = new QListWidget(this);
    current_->setObjectName(QStringLiteral("current"));

    add_ = new QPushButton(QStringLiteral("Add"), this);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    up_ = new QPushButton(QStringLiteral("Move Up"), this);
    down_ = new QPushButton(QStringLiteral("Move Down"), this);
    defaults_ = new QPushButton(QStringLiteral("Default Set"), this);
    connect(add_, &QPushButton::clicked, this, &CustomizeToolbarDialog::addSelected);
    connect(remove_, &QPushButton::clicked, this, &CustomizeToolbarDialog::removeSelected);
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    // Replaces only what the dialog shows, so Cancel still abandons it.
    connect(defaults_, &QPushButton::clicked, this,
            [this] { fill(toolbar_->Event_toolbarDefaultItemIdentifiers()); });
    connect(available_, &QListWidget::currentRowChanged, this, &CustomizeToolbarDialog::updateButtons);
    connect(current_, &QListWidget::currentRowChanged, this, &CustomizeToolbarDialog::updateButtons);
    connect(available_, &QListWidget::itemDoubleClicked, this, &CustomizeToolbarDialog::addSelected);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addStretch();
    for (QPushButton* b : {add_, remove_, up_, down_, defaults_})
        side->addWidget(b);
    side->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Items:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Toolbar:"), this), 0, 2);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->addWidget(current_, 1, 2);
    grid->addWidget(box, 2, 0, 1, 3);

    // Has to come last, because fill() ends in updateButtons(), which uses both lists and the
    // buttons made above.
    fill(toolbar->currentIdentifiers());
}

// Spaces get fixed names before the toolbar is asked for an item. An identifier for which it
// returns no item is shown as it is, so its row is never blank for that reason.
QString CustomizeToolbarDialog::textFor(const QString& id) const {
    if (id == NSToolbarMain::NSToolbarSpaceItemIdentifier) return QStringLiteral("Space");
    if (id == NSToolbarMain::NSToolbarFlexibleSpaceItemIdentifier) return QStringLiteral("Flexible Space");
    if (ToolbarItem* item = toolbar_->Event_itemForItemIdentifier(id, false)) return item->paletteLabel();
    return id;
}

void CustomizeToolbarDialog::fill(const QStringList& identifiers) {
    current_->clear();
    for (const QString& id : identifiers) {
        auto* row = new QListWidgetItem(textFor(id), current_);
        row->setData(Qt::UserRole, id);
    }
    // The new contents can change whether the item selected on the left may be added, even though
    // that selection did not move.
    updateButtons();
}

QStringList CustomizeToolbarDialog::arrangement() const {
    QStringList out;
    for (int i = 0; i < current_->count(); ++i)
        out << current_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void CustomizeToolbarDialog::addSelected() {
    const QListWidgetItem* pick = available_->currentItem();
    if (!pick) return;
    const QString id = pick->data(Qt::UserRole).toString();
    // Repeats the rule that enables the Add button, because a double click arrives here without
    // passing through the button. Keep the two in step.
    if (!isSpace(id) && arrangement().contains(id)) return;
    // The new row goes below the selected one, or to the end without a selection: row 2 selected
    // gives 3, and none selected among five rows gives 5. As the new row is then selected, further
    // additions follow in the order they were made.
    const int at = current_->currentRow() < 0 ? current_->count() : current_->currentRow() + 1;
    // Made without a parent list, since the constructor that takes one would append the row at the
    // end at once.
    auto* row = new QListWidgetItem(textFor(id));
    row->setData(Qt::UserRole, id);
    current_->insertItem(at, row);
    current_->setCurrentRow(at);
    updateButtons();
}

void CustomizeToolbarDialog::removeSelected() {
    const int row = current_->currentRow();
    if (row < 0) return;
    // takeItem() gives up the list's ownership, so the row must be deleted here.
    delete current_->takeItem(row);
    updateButtons();
}

void CustomizeToolbarDialog::move(int by) {
    const int row = current_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= current_->count()) return;
    // The target index needs no correction after the row is taken out. Moving A down in A, B, C
    // leaves B, C, and inserting at 1 gives B, A, C.
    QListWidgetItem* item = current_->takeItem(row);
    current_->insertItem(to, item);
    // Selecting the moved row again lets a repeated click carry it further, and the selection
    // change refreshes the buttons.
    current_->setCurrentRow(to);
}

void CustomizeToolbarDialog::updateButtons() {
    const QListWidgetItem* pick = available_->currentItem();
    const QString id = pick ? pick->data(Qt::UserRole).toString() : QString();
    add_->setEnabled(pick && (isSpace(id) || !arrangement().contains(id)));
    const int row = current_->currentRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    // The last row cannot go down: with three rows, only rows 0 and 1 enable the button.
    down_->setEnabled(row >= 0 && row < current_->count() - 1);
}
