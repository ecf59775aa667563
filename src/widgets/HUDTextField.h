#pragma once
// HUDTextField: the single-line text field of the dark HUD look. open() restyles it once: white text,
// a thin border and a fully transparent background, so the HUDBackground behind it shows through; a
// read-only field stays not editable.
//
// Mask: like the framework's input masks it filters what the user types or pastes, and never
// touches text that code sets (setText keeps "1200" under "###", and changing the mask keeps the
// text). Mask characters: '#' and '9' a digit, 'A' and 'a' a letter, '&' and 'C' any character;
// any other character stands for itself. Typing that would make the text longer than the mask, or
// puts a character where the mask does not take it, is refused. An empty mask takes anything.
// GUI thread only.

#include <QLineEdit>
#include <QString>

class HUDTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit HUDTextField(QWidget* parent = nullptr);

    QString Mask() const { return mMask; }
    void setMask(const QString& mask) { mMask = mask; }

    // The window calls this once after building its controls.
    void open();

    // Whether inserting typed text at the cursor (replacing the selection) passes the mask.
    bool acceptsTyped(const QString& typed) const;

Q_SIGNALS:
    // The focus moved from this field to another place of its window (not raised while only the
    // window stops being the active one).
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pasteFiltered();
    QString mMask;
};
