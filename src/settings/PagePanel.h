#pragma once
// PagePanel: a stack of pages of which one shows, selected by Value (pages counted from 0). The pages
// are plain transparent widgets that hold their controls; the panel draws nothing itself.
// A Value outside the pages is ignored (the panel keeps its page). GUI thread only.

#include <QStackedWidget>

class PagePanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit PagePanel(QWidget* parent = nullptr);

    int Value() const { return currentIndex(); }
    void setValue(int page);
    int PanelCount() const { return count(); }
    // Adds or removes trailing pages until there are count.
    void setPanelCount(int count);
    // The page widget, or null outside the pages.
    QWidget* page(int index) const { return widget(index); }

protected:
    // Every page covers the whole panel from the start, before any layout pass.
    void resizeEvent(QResizeEvent* event) override;
};
