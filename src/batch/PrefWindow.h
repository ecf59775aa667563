#pragma once
// The preferences window: four switches, kept for the whole run. One instance, created hidden
// on first use; closing it only hides it, so the switches stay readable by the batch start, the
// end of a batch and the preference writer. GUI thread only.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QStackedWidget;

class PrefWindow : public QWidget {
    Q_OBJECT
public:
    // The one instance, created (hidden) on first use.
    static PrefWindow* instance();
    // Whether the instance exists yet (for checks that must not create it).
    static bool exists();

    // Shows and raises it; the first showing centres it over the active window.
    void showWindow();

    QStackedWidget* PagePanel1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* PrefSoundWhenFinished = nullptr;
    QCheckBox* PrefOpenInFinder = nullptr;
    QCheckBox* PrefMovetotrash = nullptr;
    QFrame* Separator1 = nullptr;
    QCheckBox* PrefKeepOriginalData = nullptr;

    void PrefKeepOriginalData_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PrefWindow();
    bool placed_ = false;
};
