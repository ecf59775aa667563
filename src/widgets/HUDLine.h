#pragma once
// HUDLine: the separator of the dark HUD look: a black row at y = trunc(H/2 - 1) and a grey (90, 90,
// 90) row at y = trunc(H/2) across the whole width, everything else transparent. Same look when
// disabled; a zero-sized line draws nothing. GUI thread only.

#include <QWidget>

class HUDLine : public QWidget {
    Q_OBJECT
public:
    explicit HUDLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
