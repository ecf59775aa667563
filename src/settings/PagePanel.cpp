/*
 * Keeps a stack of transparent pages, grown and shrunk at its end, and sizes them to the full
 * panel.
 */
#include "settings/PagePanel.h"

PagePanel::PagePanel(QWidget* parent) : QStackedWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PagePanel::setValue(int page) {
    if (page >= 0 && page < count()) setCurrentIndex(page);
}

void PagePanel::setPanelCount(int n) {
    while (count() < n) {
        auto* p = new QWidget(this);
        p->setAttribute(Qt::WA_TranslucentBackground);
        addWidget(p);
        p->setGeometry(rect());
    }
    // A negative n removes nothing; without that test the loop would run past the last page.
    while (count() > n && n >= 0) {
        QWidget* p = widget(count() - 1);
        removeWidget(p);
        // removeWidget only takes the page out of the stack.
        delete p;
    }
}

void PagePanel::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    for (int i = 0; i < count(); ++i)
        widget(i)->setGeometry(rect());
}
