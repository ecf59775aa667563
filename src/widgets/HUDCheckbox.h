#pragma once
// HUDCheckbox: the on/off box of the dark HUD look, painted from four bundle pictures with its caption
// to the right.
//
// Raises Action when opened (open()), after every click (at mouse-up; the state toggles at mouse-down
// after a 35 ms press flash) and on every accepted assignment to Value, equal or not. While an Action
// raised by an assignment runs, IsActionEvent is set and further assignments to this box are ignored;
// that stops handlers that set each other's boxes from looping. The flag is cleared when the handler
// returns, also by an exception. GUI thread only; the owner parents it.

#include <QString>
#include <QWidget>

class HUDCheckbox : public QWidget {
    Q_OBJECT
public:
    explicit HUDCheckbox(QWidget* parent = nullptr);

    bool Value() const { return mValue; }
    void setValue(bool v);

    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption) { mCaption = caption; } // no repaint, as an owner expects

    bool Pushed() const { return mPushed; }
    void setPushed(bool pushed) { mPushed = pushed; }

    // The window calls this once after building its controls: raises Action once.
    void open();

Q_SIGNALS:
    void Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mValue = false;
    QString mCaption;
    bool mPushed = false;
    bool IsActionEvent = false;
    bool mPressed = false; // a press of ours awaits its release
};
