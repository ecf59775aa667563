#include "widgets/HUDTextField.h"

#include "widgets/HUDStyle.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {
bool maskTakes(QChar m, QChar c) {
    switch (m.unicode()) {
    case '#':
    case '9':
        return c.isDigit();
    case 'A':
    case 'a':
        return c.isLetter();
    case '&':
    case 'C':
        return !c.isNull();
    default:
        return c == m;
    }
}
} // namespace

HUDTextField::HUDTextField(QWidget* parent) : QLineEdit(parent) {
    setFont(hud::font());
}

void HUDTextField::open() {
    // HSV (0, 0, 0.22) at alpha 0: the field itself draws nothing behind the text.
    setStyleSheet(QStringLiteral("QLineEdit { background-color: rgba(56, 56, 56, 0); color: #ffffff;"
                                 " border: 1px solid rgba(200, 200, 200, 120); padding: 0px 2px;"
                                 " selection-background-color: rgba(120, 150, 200, 160); }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, QColor(56, 56, 56, 0));
    setPalette(pal);
    setFrame(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool HUDTextField::acceptsTyped(const QString& typed) const {
    if (mMask.isEmpty() || typed.isEmpty()) return true;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int removed = hasSelectedText() ? int(selectedText().size()) : 0;
    if (text().size() - removed + typed.size() > mMask.size()) return false;
    for (int i = 0; i < typed.size(); ++i) {
        const int pos = start + i;
        if (pos >= mMask.size() || !maskTakes(mMask.at(pos), typed.at(i))) return false;
    }
    return true;
}

void HUDTextField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) pasteFiltered();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (printable && !isReadOnly() && !acceptsTyped(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void HUDTextField::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !acceptsTyped(event->commitString())) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void HUDTextField::pasteFiltered() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString pasted = clipboard ? clipboard->text() : QString();
    if (acceptsTyped(pasted)) insert(pasted);
}

void HUDTextField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // Route the menu's Paste through the mask as well.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, &HUDTextField::pasteFiltered);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HUDTextField::dropEvent(QDropEvent* event) {
    if (!mMask.isEmpty()) {
        event->ignore(); // a drop lands anywhere in the text; a masked field takes typing only
        return;
    }
    QLineEdit::dropEvent(event);
}

void HUDTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The field keeps the window's focus while another window or a popup (its own context menu)
    // is active, or while the window closes: only a move of the focus inside the window counts.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    Q_EMIT LostFocus();
}
