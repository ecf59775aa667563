/*
 * Stacks a replaceable view above a small text label, both children of the item.
 */
#include "app/ToolbarItem.h"

#include <QLabel>
#include <QVBoxLayout>

ToolbarItem::ToolbarItem(const QString& identifier, QWidget* parent)
    : QWidget(parent), identifier_(identifier) {
    setObjectName(identifier);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = label_->font();
    f.setPixelSize(11);
    label_->setFont(f);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, QColor(34, 34, 34));
    label_->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 1);
    layout->setSpacing(2);
    layout->addWidget(label_);
}

QString ToolbarItem::label() const {
    return label_->text();
}

void ToolbarItem::setLabel(const QString& text) {
    label_->setText(text);
}

void ToolbarItem::setView(QWidget* view) {
    if (view_) delete view_;
    view_ = view;
    // A null view leaves the item with its label alone.
    if (!view) return;
    view->setParent(this);
    // Index 0 puts the view above the label, which the constructor added first. The cast relies on
    // the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, view, 0, Qt::AlignHCenter);
}
