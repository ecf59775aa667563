/*
 * Swaps in the view that GetView returns, deleting the old one unless it is the same, and keeps it
 * filling the host.
 */
#include "settings/ViewHost.h"

ViewHost::ViewHost(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ViewHost::open() {
    if (!GetView) return;
    QWidget* v = GetView(*this);
    if (v == view_) return;
    delete view_.data();
    view_ = v;
    if (!v) return;
    v->setParent(this);
    v->setGeometry(rect());
    v->show();
}

void ViewHost::resizeEvent(QResizeEvent*) {
    if (view_) view_->setGeometry(rect());
}
