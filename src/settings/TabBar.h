#pragma once
// The painted tab bars of the settings window: a dark translucent band with one canvas per tab.
// A tab draws its icon, its label centred under it (baseline 50) and, while its flag is set, the
// selection picture over both. A press anywhere in a tab's canvas is kept and its release, wherever
// it lands, acts as a click on that tab (released()). The bar raises no events: the subclasses act
// on the settings window's single instance. Flags are counted from 1, like activeToolbar1.
// GUI thread only.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class Canvas;
class QPainter;

class TabBar : public QWidget {
    Q_OBJECT
public:
    bool activeToolbar(int n) const;
    // Stores the flag; the tab repaints when it is next invalidated.
    void setActiveToolbar(int n, bool on);
    int tabCount() const { return int(tabs_.size()); }
    // The canvas of tab n (named "Canvas<n>"), or null.
    Canvas* tabCanvas(int n) const;

    // The bar's Open event: the first tab becomes the active one.
    void open();

protected:
    struct Tab {
        QRect rect; // in the bar
        std::function<const QImage&()> icon;
        QPoint iconAt;
        std::function<QString()> label;
        bool squeezeSelection = false; // the selection's 67 x 54 area drawn into the tab's width
    };
    TabBar(QWidget* parent, std::vector<Tab> tabs);

    // The release of a press on tab n.
    virtual void released(int n) = 0;
    // Has the canvases of these tabs repainted.
    void invalidate(std::initializer_list<int> tabs);
    void invalidateAll();
    // Sets flag n and clears every other.
    void makeActive(int n);

    void paintEvent(QPaintEvent* event) override;

private:
    void paintTab(int n, QPainter& painter) const;

    std::vector<Tab> tabs_;
    std::vector<bool> active_;
    std::vector<Canvas*> canvases_;
};
