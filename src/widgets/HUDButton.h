#pragma once
// HUDButton: the push button of the dark HUD look, painted from three bundle pictures (left cap,
// repeated middle, right cap) drawn at the button's own height, with a centred caption. A mouse-down shows
// the pushed look for 10 ms; Action is raised at the matching mouse-up, wherever the pointer is then. Nothing
// else raises it. No disabled look (Qt delivers no clicks to a disabled button). GUI thread only.

#include <QString>
#include <QWidget>

class HUDButton : public QWidget {
    Q_OBJECT
public:
    explicit HUDButton(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption) { mCaption = caption; } // no repaint, as an owner expects
    bool Pushed() const { return mPushed; }
    void setPushed(bool pushed) { mPushed = pushed; }

Q_SIGNALS:
    void Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mPushed = false;
    QString mCaption;
    bool mPressed = false;
};
