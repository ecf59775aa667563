/*
 * Shows modal alerts and keeps them within the screen. MsgBox passes its text to the installed
 * hook, or else to showBox, which moves the call to the GUI thread and ends in showAlert. That
 * builds the window from its spec, with headline and text cut by boundedAlertText, then sizes it,
 * places it and waits for a button. The hook is shared between threads and guarded by a mutex.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

// Call with hookMutex() held, and hold it for as long as the returned reference is used.
MessageBoxHook& currentHook() {
    static MessageBoxHook hook;
    return hook;
}

constexpr QChar kBreak(0x200B); // zero-width space: a break opportunity that shows nothing

QLabel* textLabel(const QString& text, qsizetype characters, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(boundedAlertText(text, characters));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Room the window manager's frame takes around a box; the box's own size never counts it.
constexpr int kFrameAllowance = 64;

void fitToScreen(QDialog* box, QScrollArea* scroll, QWidget* body, const QScreen* screen) {
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // As wide as the longest line wants, within a reading width and the screen.
    const int widest = std::max(260, std::min({body->sizeHint().width(), 560, avail.width() - 2 * bar - 80}));
    const int textHeight = body->layout()->hasHeightForWidth() ? body->layout()->totalHeightForWidth(widest)
                                                               : body->sizeHint().height();
    scroll->setFixedWidth(widest + bar + 2 * scroll->frameWidth());
    // With the text area at one pixel, the box's size hint less that pixel is the height taken by
    // the rest, such as margins and buttons. If that is 100 on a screen 768 high, the text gets at
    // most 768 - 100 - 64 = 604 and scrolls beyond it.
    scroll->setFixedHeight(1);
    box->adjustSize();
    const int chrome = box->sizeHint().height() - 1;
    const int room = std::max(60, avail.height() - chrome - kFrameAllowance);
    // A word wider than the box (a long path) scrolls sideways: room for that bar too.
    const int sideways = body->minimumSizeHint().width() > widest ? bar : 0;
    scroll->setFixedHeight(std::min(textHeight + sideways + 2 * scroll->frameWidth(), room));
    box->adjustSize();
}

// Needs the box's final size, so it runs after fitToScreen. With a hidden or absent parent the box
// is centred on the screen.
void placeOnScreen(QDialog* box, const QWidget* parent, const QScreen* screen) {
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : avail;
    QRect r(QPoint(0, 0), box->size());
    r.moveCenter(over.center());
    // The inner max keeps the upper bound of std::clamp from falling below the lower one when the
    // box is larger than the screen; such a box starts at the left and top edges.
    r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
    r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
    box->move(r.topLeft());
}

void showBox(const QString& text) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        qWarning().noquote() << text;
        return;
    }
    auto show = [text] {
        AlertSpec spec;
        spec.text = text;
        showAlert(spec);
    };
    // A blocking queued call to the caller's own thread would deadlock, so the GUI thread shows
    // the box directly.
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

} // namespace

// Copies characters until a limit is met, then tidies the cut. With a limit of 12, "alpha beta
// gamma" is copied as "alpha beta g"; the torn word and the blank before it go, leaving "alpha
// beta", a line end and the ellipsis. Inserted breaks do not count towards the limit.
QString boundedAlertText(const QString& text, qsizetype characters) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(std::min(n, 2 * characters) + characters / kAlertWordLength + 2);
    qsizetype shown = 0;
    qsizetype lines = 1;
    int run = 0;
    qsizetype i = 0;
    for (; i < n && shown < characters; ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            if (lines == kAlertLineLimit) break;
            ++lines;
        }
        // isSpace() is false for the zero-width space, so it is tested by itself.
        if (c.isSpace() || c == kBreak) {
            run = 0;
        } else if (run >= kAlertWordLength) {
            out += kBreak;
            run = 0;
        }
        out += c;
        ++shown;
        if (c.isSpace() || c == kBreak) continue;
        ++run;
        // A surrogate pair is one character: never cut or broken between its halves.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) out += text[++i];
    }
    if (i == n - 1 && text[i] == u'\n') {
        out += u'\n'; // a line end that ends the text leaves nothing out
    } else if (i < n) {
        // Cut inside a word: the word goes, unless it is the whole last line.
        qsizetype blank = out.size();
        // Walks back at most 64 positions to the start of the torn word, and not at all when the
        // next character is a blank, since the cut then falls at a word's end. If no blank turns
        // up within that reach, the last line stays as cut.
        while (!text[i].isSpace() && blank > 0 && out.size() - blank < kAlertWordLength &&
               !out[blank - 1].isSpace())
            --blank;
        if (blank > 0 && blank < out.size() && out[blank - 1] != u'\n' && out[blank - 1].isSpace())
            out.truncate(blank - 1);
        if (!out.endsWith(u'\n')) out += u'\n';
        out += QChar(0x2026);
    }
    return out;
}

// Every button records its index and ends the box with Accepted, whatever its role; any other end,
// such as Escape or closing the window, returns the escape index.
int showAlert(const AlertSpec& spec, QWidget* parent) {
    if (!parent) parent = QApplication::activeWindow();
    QDialog box(parent);
    box.setObjectName(QStringLiteral("alert"));
    box.setWindowTitle(spec.title.isEmpty() ? QApplication::applicationDisplayName() : spec.title);
    box.setModal(true);

    auto* outer = new QVBoxLayout(&box);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);
    if (spec.informationIcon) {
        auto* icon = new QLabel(&box);
        const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(
            box.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box).pixmap(side));
        icon->setAlignment(Qt::AlignTop);
        // The text stays beside the icon when the buttons make the box wider than the text.
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(icon, 0, Qt::AlignTop);
    }

    // Headline and text scroll together: either may be long.
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("alertText"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0); // a line as wide as the text keeps off the scroll bar
    if (!spec.headline.isEmpty()) {
        QLabel* headline = textLabel(spec.headline, kAlertHeadlineLimit, body);
        QFont bold = headline->font();
        bold.setBold(true);
        headline->setFont(bold);
        column->addWidget(headline);
    }
    column->addWidget(textLabel(spec.text, kAlertTextLimit, body), 1);
    scroll->setWidget(body);
    row->addWidget(scroll, 1, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(&box);
    QList<AlertButton> wanted = spec.buttons;
    // The added button also gives the clamps below a valid range. An index out of range moves to
    // the nearest button: 5 with two buttons means 1.
    if (wanted.isEmpty()) wanted.append({QStringLiteral("OK"), AlertButton::Accept});
    const int defaultIndex = std::clamp(spec.defaultButton, 0, int(wanted.size()) - 1);
    const int escapeIndex = std::clamp(spec.escapeButton, 0, int(wanted.size()) - 1);
    int pressed = escapeIndex;
    for (int i = 0; i < wanted.size(); ++i) {
        const auto role = wanted[i].role == AlertButton::Reject   ? QDialogButtonBox::RejectRole
                          : wanted[i].role == AlertButton::Action ? QDialogButtonBox::ActionRole
                                                                  : QDialogButtonBox::AcceptRole;
        QPushButton* b = buttons->addButton(wanted[i].text, role);
        // An auto-default button would take over Return when it gets the focus, so the property is
        // off and the chosen default stays.
        b->setAutoDefault(false);
        b->setDefault(i == defaultIndex);
        QObject::connect(b, &QPushButton::clicked, &box, [&box, &pressed, i] {
            pressed = i;
            box.done(QDialog::Accepted);
        });
    }
    outer->addWidget(buttons);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    fitToScreen(&box, scroll, body, screen);
    placeOnScreen(&box, parent, screen);
    if (box.exec() != QDialog::Accepted) pressed = escapeIndex;
    return pressed;
}

void MsgBox(const QString& text) {
    MessageBoxHook hook;
    {
        // The hook is copied under the lock and called after its release, so a hook may itself
        // call MsgBox or setMessageBoxHook without deadlock. A call under way can still run a hook
        // that was just replaced.
        std::lock_guard lock(hookMutex());
        hook = currentHook();
    }
    if (hook)
        hook(text);
    else
        showBox(text);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(hookMutex());
    // A moved-from std::function has unspecified content, so the new hook is assigned before the
    // lock is released.
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace platform
