#include "widgets/HUDPopupMenu.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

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
    if (!left.isNull()) painter.drawImage(0, 0, left);
    if (!middle.isNull())
        for (int x = 6; x <= w - 20; ++x)
            painter.drawImage(x, 0, middle);
    if (!right.isNull()) painter.drawImage(w - 19, 0, right);
    painter.setPen(hud::captionColor(isEnabled()));
    painter.setFont(font());
    hud::drawCondensed(painter, 10, 13, w - 25, ActiveName_);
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
    QMenu menu; // unparented: the popup may be deleted by a handler while the menu is open
    menu.setFont(hud::font(12));
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgba(30, 30, 30, 235); color: #f0f0f0; border: 1px solid #5a5a5a; }"
        "QMenu::item { padding: 3px 18px 3px 22px; }"
        "QMenu::item:selected { background-color: rgba(90, 120, 180, 220); }"));
    const int rows = hud::countFields(InitialValue_);
    const QStringList fields = rows > 0 ? InitialValue_.split(QLatin1Char('\r')) : QStringList();
    QAction* current = nullptr;
    for (int r = 0; r < rows; ++r) {
        QAction* action = menu.addAction(fields.at(r));
        action->setData(r);
        action->setCheckable(true);
        action->setChecked(r == mListIndex);
        if (r == mListIndex) current = action;
    }
    // Keys move on from the selected row, as in a list choice.
    if (current) menu.setActiveAction(current);

    QPointer<HUDPopupMenu> self(this);
    QAction* chosen = rows > 0 ? menu.exec(menuPosition()) : nullptr;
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
