#pragma once
// One toolbar item: an identifier, a label shown under the item's view, and the label the
// customise dialog lists it by. The item shows its view (a button) with the label below.
// GUI thread only; owned by its toolbar.

#include <QString>
#include <QWidget>

class QLabel;

class ToolbarItem : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarItem(const QString& identifier, QWidget* parent = nullptr);

    QString itemIdentifier() const { return identifier_; }
    QString label() const;
    void setLabel(const QString& text);
    QString paletteLabel() const { return paletteLabel_; }
    void setPaletteLabel(const QString& text) { paletteLabel_ = text; }
    QWidget* view() const { return view_; }
    // Takes ownership of the view.
    void setView(QWidget* view);
    QLabel* labelWidget() const { return label_; }

private:
    QString identifier_;
    QString paletteLabel_;
    QWidget* view_ = nullptr;
    QLabel* label_ = nullptr;
};
