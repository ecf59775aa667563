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
#include <QMimeData>
#include <QPointer>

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

std::function<QString()>& selectionSource() {
    static std::function<QString()> source;
    return source;
}

QString selectionText() {
    if (selectionSource()) return selectionSource()();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

} // namespace

HUDTextField::HUDTextField(QWidget* parent) : QLineEdit(parent) {
    setFont(hud::font());
}

void HUDTextField::open() {
    // HSV (0, 0, 0.22) at alpha 0: the field itself draws nothing behind the text. A disabled
    // field takes the disabled caption colour of the other HUD controls, its border fainter.
    const QString disabled = hud::captionColor(false).name(QColor::HexRgb);
    setStyleSheet(QStringLiteral("QLineEdit { background-color: rgba(56, 56, 56, 0); color: #ffffff;"
                                 " border: 1px solid rgba(200, 200, 200, 120); padding: 0px 2px;"
                                 " selection-background-color: rgba(120, 150, 200, 160); }"
                                 " QLineEdit:disabled { color: %1; border-color: rgba(200, 200, 200, 50); }")
                      .arg(disabled));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Text, hud::captionColor(false));
    pal.setColor(QPalette::Base, QColor(56, 56, 56, 0));
    setPalette(pal);
    setFrame(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool HUDTextField::acceptsTyped(const QString& typed) const {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int removed = hasSelectedText() ? int(selectedText().size()) : 0;
    return acceptsAt(start, removed, typed);
}

bool HUDTextField::acceptsAt(int start, int removed, const QString& typed) const {
    if (mMask.isEmpty() || typed.isEmpty()) return true;
    if (text().size() - removed + typed.size() > mMask.size()) return false;
    for (int i = 0; i < typed.size(); ++i) {
        const int pos = start + i;
        if (pos >= mMask.size() || !maskTakes(mMask.at(pos), typed.at(i))) return false;
    }
    return true;
}

void HUDTextField::pasteText(const QString& text) {
    if (isReadOnly() || text.isEmpty() || !acceptsTyped(text)) return;
    insert(text);
}

void HUDTextField::pasteClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    pasteText(clipboard ? clipboard->text() : QString());
}

void HUDTextField::commit() {
    if (!isModified()) return;
    setModified(false);
    Q_EMIT LostFocus();
}

void HUDTextField::commitEdits(QWidget* root) {
    if (!root) return;
    QList<QPointer<HUDTextField>> fields;
    if (auto* self = qobject_cast<HUDTextField*>(root)) fields << self;
    for (HUDTextField* f : root->findChildren<HUDTextField*>())
        fields << f;
    // A handler may change or remove other fields.
    for (const QPointer<HUDTextField>& f : fields)
        if (f) f->commit();
}

void HUDTextField::setSelectionSource(std::function<QString()> source) {
    selectionSource() = std::move(source);
}

void HUDTextField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The value is taken before anything the window does with Return.
        commit();
        QLineEdit::keyPressEvent(event);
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

void HUDTextField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // Route the menu's Paste through the mask as well. Qt 6.4 names none of the menu's actions;
    // Paste is the one with QLineEdit's own "&Paste" text (the shortcut follows a tab).
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, &HUDTextField::pasteClipboard);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HUDTextField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // QLineEdit would paste the selection past the mask. As there, the text goes in at the
    // pointer (the press put the cursor there), not in place of a selection.
    if (!isReadOnly()) {
        const QString text = selectionText();
        if (!text.isEmpty()) {
            deselect();
            pasteText(text);
        }
    }
    event->accept();
}

bool HUDTextField::acceptsDrop(const QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // A drop inserts at the pointer and replaces nothing (QLineEdit drags only copy).
    return !mime || acceptsAt(cursorPositionAt(event->position().toPoint()), 0, mime->text());
}

void HUDTextField::dragMoveEvent(QDragMoveEvent* event) {
    QLineEdit::dragMoveEvent(event);
    if (!acceptsDrop(event)) event->ignore(); // the pointer shows that the text cannot go here
}

void HUDTextField::dropEvent(QDropEvent* event) {
    if (!acceptsDrop(event)) {
        event->ignore();
        update();
        return;
    }
    QLineEdit::dropEvent(event);
}

void HUDTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    switch (event->reason()) {
    case Qt::PopupFocusReason:
        // The field's own menu or another popup: the field keeps the window's focus.
        return;
    case Qt::ActiveWindowFocusReason:
        // The user went on in another window (or this one was hidden): what was typed counts.
        commit();
        return;
    default:
        setModified(false);
        Q_EMIT LostFocus();
    }
}
