/*
 * Builds one Canvas per tab and routes its paint and mouse callbacks back to the bar together with
 * the tab's number. Tab numbers count from 1 while the three parallel vectors count from 0, so the
 * accessors check the range and subtract one. Changing a flag asks for no repaint, so the new
 * state shows once the canvas is updated, for example through invalidate().
 */
#include "settings/TabBar.h"

#include "settings/Canvas.h"
#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QPainter>

TabBar::TabBar(QWidget* parent, std::vector<Tab> tabs)
    : QWidget(parent), tabs_(std::move(tabs)), active_(tabs_.size(), false) {
    // The canvases are made in tab order, so canvases_[n - 1] belongs to tabs_[n - 1]. Each
    // callback copies n, because the loop variable is gone when it runs.
    setAttribute(Qt::WA_TranslucentBackground);
    for (int n = 1; n <= tabCount(); ++n) {
        auto* c = new Canvas(this);
        c->setObjectName(QStringLiteral("Canvas%1").arg(n));
        c->setGeometry(tabs_[std::size_t(n - 1)].rect);
        c->Paint = [this, n](Canvas&, QPainter& p) { paintTab(n, p); };
        c->MouseDown = [](Canvas&, int, int) { return true; };
        c->MouseUp = [this, n](Canvas&, int, int) { released(n); };
        canvases_.push_back(c);
    }
}

bool TabBar::activeToolbar(int n) const {
    return n >= 1 && n <= tabCount() && active_[std::size_t(n - 1)];
}

void TabBar::setActiveToolbar(int n, bool on) {
    if (n >= 1 && n <= tabCount()) active_[std::size_t(n - 1)] = on;
}

Canvas* TabBar::tabCanvas(int n) const {
    return n >= 1 && n <= tabCount() ? canvases_[std::size_t(n - 1)] : nullptr;
}

// Sets flag 1 and leaves the other flags as they are, unlike makeActive(1).
void TabBar::open() {
    setActiveToolbar(1, true);
}

void TabBar::invalidate(std::initializer_list<int> tabs) {
    for (int n : tabs)
        if (Canvas* c = tabCanvas(n)) c->update();
}

void TabBar::invalidateAll() {
    for (Canvas* c : canvases_)
        c->update();
}

void TabBar::makeActive(int n) {
    for (int i = 1; i <= tabCount(); ++i)
        setActiveToolbar(i, i == n);
}

void TabBar::paintEvent(QPaintEvent*) {
    // RGB (70, 70, 70) at drawing transparency 40: a dark band that lets 40 % of the window through.
    QPainter p(this);
    QColor band(70, 70, 70);
    band.setAlphaF(0.6);
    p.fillRect(rect(), band);
}

void TabBar::paintTab(int n, QPainter& p) const {
    const Tab& tab = tabs_[std::size_t(n - 1)];
    const QImage& icon = tab.icon();
    if (!icon.isNull()) p.drawImage(tab.iconAt, icon);
    p.setPen(QColor(240, 240, 240));
    p.setFont(hud::font(11));
    const QString text = tab.label();
    const double textWidth = p.fontMetrics().horizontalAdvance(text);
    // A 30-wide label in an 80-wide tab starts at 40 - 15 = 25.
    p.drawText(QPoint(hud::truncToInt(tab.rect.width() / 2.0 - textWidth / 2.0), 50), text);
    if (!activeToolbar(n)) return;
    const QImage& selection = BundleResources::PreferencesSelector1();
    if (selection.isNull()) return;
    if (tab.squeezeSelection)
        p.drawImage(QRect(0, 0, tab.rect.width(), 54), selection, QRect(0, 0, 67, 54));
    else
        p.drawImage(QPoint(0, 0), selection);
}
