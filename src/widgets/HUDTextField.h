#pragma once
// HUDTextField: the single-line text field of the dark HUD look. open() restyles it once: white text
// (grey while disabled), a thin border and a fully transparent background, so the HUDBackground
// behind it shows through; a read-only field stays not editable.
//
// Mask: like the framework's input masks it filters what the user types or pastes, and never
// touches text that code sets (setText keeps "1200" under "###", and changing the mask keeps the
// text). Mask characters: '#' and '9' a digit, 'A' and 'a' a letter, '&' and 'C' any character;
// any other character stands for itself. Typing that would make the text longer than the mask, or
// puts a character where the mask does not take it, is refused. An empty mask takes anything.
// Every way text comes in goes through the mask: keys and input methods, Paste (keys, the field's
// menu, pasteClipboard()), the middle click's selection and dropped text; a paste the mask
// refuses is dropped whole.
//
// Commit: the field's owner takes its text in LostFocus. It is raised whenever the focus moves
// from the field to another place of its window, and, when the user changed the text since the
// last time, on Return, when its window stops being the active one (the user went on in another
// window) and on commit(). Not while the field's own menu or another popup is open, the field
// keeping its focus under it. GUI thread only.

#include <QLineEdit>
#include <QString>

#include <functional>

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
    // Whether inserting text at position start, in place of the removed characters after it,
    // passes the mask.
    bool acceptsAt(int start, int removed, const QString& typed) const;

    // Inserts text as a paste does, at the cursor in place of the selection: nothing when the
    // field is read-only or the mask refuses the text.
    void pasteText(const QString& text);
    // Paste from the clipboard, through the mask (QLineEdit::paste is not).
    void pasteClipboard();

    // Raises LostFocus when the user changed the text since the last time.
    void commit();
    // Commits every text field in root (root itself included): what a reader of the settings
    // calls first, so no typed value is left out. A null root does nothing.
    static void commitEdits(QWidget* root);

    // Where a middle click takes its text from: by default the X11 primary selection, empty where
    // the platform has none (offscreen runs). Tests give another source; an empty function puts
    // the default back.
    static void setSelectionSource(std::function<QString()> source);

Q_SIGNALS:
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether dropped text would pass the mask where the drop puts it (QLineEdit::cursorPositionAt
    // is not const).
    bool acceptsDrop(const QDropEvent* event);
    QString mMask;
};
