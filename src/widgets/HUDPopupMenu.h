#pragma once
// HUDPopupMenu: the list choice of the dark HUD look, painted from six bundle pictures, showing the
// text of the selected row. The rows live in one text, InitialValue, separated by carriage returns.
//
// Change is raised on every accepted assignment to ListIndex (equal or not, in range or not) and
// after every choice in the menu a click opens (the same row again included); open(), AddRow and
// AddRows raise nothing. While a Change raised by an assignment runs, IsActionEvent is set and
// further assignments to ListIndex are ignored; it is cleared when the handler returns, also by an
// exception. A ListIndex outside the rows is kept as given: no text is shown and no row is marked.
// A menu choice takes the index of the chosen row (rows that differ only in case stay apart).
// A Change handler may delete the popup: nothing of it is touched after. The menu opens at the
// control as one column, scrolling when its rows do not fit below; rows show their text as it
// stands ("&" included). The pictures are drawn at the control's own height. GUI thread only.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMenu;

class HUDPopupMenu : public QWidget {
    Q_OBJECT
public:
    explicit HUDPopupMenu(QWidget* parent = nullptr);

    int ListIndex() const { return mListIndex; }
    void setListIndex(int v);
    QString Text() const { return ActiveName_; }
    int ListCount() const { return ListCount_; }
    void setListCount(int count) { ListCount_ = count; }

    // A plain assignment: the shown text and ListCount follow only at the next derive (see above).
    QString InitialValue() const { return InitialValue_; }
    void setInitialValue(const QString& rows) { InitialValue_ = rows; }
    QString ActiveName() const { return ActiveName_; }
    void setActiveName(const QString& name) { ActiveName_ = name; }
    bool Pushed() const { return mPushed; }
    void setPushed(bool pushed) { mPushed = pushed; }
    bool IsActionEvent() const { return IsActionEvent_; }
    void setIsActionEvent(bool flag) { IsActionEvent_ = flag; }

    void AddRow(const QString& row);
    void AddRows(const QStringList& rows);
    void DeleteAllRows();

    // The window calls this once after building its controls: derives the shown text and ListCount.
    void open();

    // Screen point where the menu opens: 2 right of and 6 below the control's top-left corner.
    QPoint menuPosition() const;
    // The tallest menu opened at screen point at: the room below it on its screen, at least
    // kMinMenuHeight (then the menu moves up), at most the screen. Rows beyond it scroll.
    static int menuHeightLimit(const QPoint& at);
    static constexpr int kMinMenuHeight = 240;

Q_SIGNALS:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int mListIndex = 0;
    bool mPushed = false;
    QString InitialValue_;
    QString ActiveName_;
    int ListCount_ = 0;
    bool IsActionEvent_ = false;
};
