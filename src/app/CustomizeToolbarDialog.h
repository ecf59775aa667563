#pragma once
// The toolbar's customise dialog: the items the toolbar allows on the left, its arrangement on
// the right; items are added, removed and moved, and the default set can be restored. A
// command item appears at most once; spaces as often as wanted. GUI thread only.

#include <QDialog>
#include <QStringList>

class NSToolbarMain;
class QListWidget;
class QPushButton;

class CustomizeToolbarDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeToolbarDialog(NSToolbarMain* toolbar, QWidget* parent = nullptr);

    // The arrangement as the dialog shows it now.
    QStringList arrangement() const;

    QListWidget* available() const { return available_; }
    QListWidget* current() const { return current_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* defaultButton() const { return defaults_; }

private:
    QString textFor(const QString& identifier) const;
    void fill(const QStringList& identifiers);
    void addSelected();
    void removeSelected();
    void move(int by);
    void updateButtons();

    NSToolbarMain* toolbar_;
    QListWidget* available_ = nullptr;
    QListWidget* current_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* defaults_ = nullptr;
};
