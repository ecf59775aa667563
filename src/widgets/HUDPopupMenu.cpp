#include "widgets/HUDPopupMenu.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

// A menu that asks for no more height than it may take, so it opens at the point it is given (a
// taller request is moved to the top of the screen) and scrolls what does not fit.
class ColumnMenu : public QMenu {
public:
    QSize sizeHint() const override {
        QSize s = QMenu::sizeHint();
        s.setHeight(qMin(s.height(), maximumHeight()));
        return s;
    }
};

} // namespace

int HUDPopupMenu::menuHeightLimit(const QPoint& at) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QWIDGETSIZE_MAX;
    const QRect avail = screen->availableGeometry();
    // The room below the control, but never so little that a short list is cut: then the menu
    // moves up as far as it needs.
    const int below = avail.bottom() + 1 - at.y();
    return qMax(1, qMin(avail.height(), qMax(below, kMinMenuHeight)));
}

HUDPopupMenu::HUDPopupMenu(QWidget* parent) : QWidget(parent) {
    setFont(hud::font(hud::kPopupTextPixelSize));
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDPopupMenu::setListIndex(int v) {
    if (IsActionEvent_) return;
    IsActionEvent_ = true;
    struct Clear {
        QPointer<HUDPopupMenu> popup;
        ~Clear() {
            if (popup) popup->IsActionEvent_ = false;
        }
    } clear{this};
    mListIndex = v; // no range check: a preset may name a row that is not there
    ActiveName_ = hud::rowAt(InitialValue_, v);
    update();
    Q_EMIT Change();
}

void HUDPopupMenu::AddRow(const QString& row) {
    if (InitialValue_.isEmpty()) {
        InitialValue_ = row;
        ActiveName_ = row;
    } else {
        InitialValue_ += QLatin1Char('\r') + row;
    }
    ListCount_ = hud::countFields(InitialValue_);
    update();
}

void HUDPopupMenu::AddRows(const QStringList& rows) {
    for (const QString& row : rows) {
        if (InitialValue_.isEmpty())
            InitialValue_ = row;
        else
            InitialValue_ += QLatin1Char('\r') + row;
    }
    ActiveName_ = hud::rowAt(InitialValue_, mListIndex);
    ListCount_ = hud::countFields(InitialValue_);
    update();
}

void HUDPopupMenu::DeleteAllRows() {
    InitialValue_.clear();
    ActiveName_.clear();
    QPointer<HUDPopupMenu> self(this);
    setListIndex(0);
    if (!self) return; // the Change handler deleted this popup
    ListCount_ = 0;
    update();
}

void HUDPopupMenu::open() {
    ActiveName_ = hud::rowAt(InitialValue_, mListIndex);
    ListCount_ = hud::countFields(InitialValue_);
}

QPoint HUDPopupMenu::menuPosition() const {
    return mapToGlobal(QPoint(2, 6));
}

void HUDPopupMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const QImage& left =
        mPushed ? BundleResources::hudpopupleftpush() : BundleResources::hudpopupleftactive();
    const QImage& middle =
        mPushed ? BundleResources::hudpopupmiddlepush() : BundleResources::hudpopupmiddleactive();
    const QImage& right =
        mPushed ? BundleResources::hudpopuprightpush() : BundleResources::hudpopuprightactive();
    // The art is drawn at the popup's own height, so a taller or shorter popup keeps its rim.
    const int h = height();
    hud::drawPiece(painter, 0, h, left);
    for (int x = 6; x <= w - 20; ++x)
        hud::drawPiece(painter, x, h, middle);
    hud::drawPiece(painter, w - 19, h, right);
    painter.setPen(hud::captionColor(isEnabled()));
    painter.setFont(font());
    hud::drawCondensed(painter, 10, hud::captionBaseline(h), w - 25, ActiveName_);
}

void HUDPopupMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    mPushed = true;
    update();

    // Built anew from InitialValue at every click.
    ColumnMenu menu; // unparented: the popup may be deleted by a handler while the menu is open
    menu.setFont(hud::font(12));
    // A long list (every installed font) scrolls in one column instead of spreading into columns.
    menu.setStyleSheet(
        QStringLiteral("QMenu { menu-scrollable: 1; background-color: rgba(30, 30, 30, 235); color: #f0f0f0;"
                       " border: 1px solid #5a5a5a; }"
                       "QMenu::item { padding: 3px 18px 3px 22px; }"
                       "QMenu::item:selected { background-color: rgba(90, 120, 180, 220); }"));
    const int rows = hud::countFields(InitialValue_);
    const QStringList fields = rows > 0 ? InitialValue_.split(QLatin1Char('\r')) : QStringList();
    QAction* current = nullptr;
    for (int r = 0; r < rows; ++r) {
        // Rows show their text as it stands: "&" is no accelerator mark here.
        QAction* action =
            menu.addAction(QString(fields.at(r)).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(r);
        action->setCheckable(true);
        action->setChecked(r == mListIndex);
        if (r == mListIndex) current = action;
    }
    // Keys move on from the selected row, as in a list choice.
    if (current) menu.setActiveAction(current);

    const QPoint at = menuPosition();
    menu.setMaximumHeight(menuHeightLimit(at));
    QPointer<HUDPopupMenu> self(this);
    QAction* chosen = rows > 0 ? menu.exec(at) : nullptr;
    if (!self) return;
    mPushed = false;
    update();
    if (!chosen) return;
    // The chosen row's own index: a text search would confuse rows that differ only in case.
    const int index = chosen->data().toInt();
    mListIndex = index;
    ActiveName_ = fields.value(index);
    Q_EMIT Change();
}
