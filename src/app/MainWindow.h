#pragma once
// The main window: the toolbar, a top bar with the file count, a two-page panel (page 0 the
// drop zone, page 1 the image browser's host), and a bottom bar with the thumbnail zoom slider.
// It owns the file list and the four timers the batch start, the batch progress, the drop scan
// and the image-info popup run on. Closing it quits the program; it refuses while a batch runs.
//
// One window per run, reached through instance() (created, opened and shown on first use).
// GUI thread only. The engine reaches the files through files(), never through a widget.
//
// Frame: Left/Top are the window's position on the screen (its frame's, as move() takes it),
// Width/Height the content area under the toolbar (the area the controls are laid out in,
// 846 x 472 as designed), so the stored frame means the same whatever the toolbar's height.

#include <QAbstractItemView>
#include <QMainWindow>
#include <QPointer>

#include "batch/MainWindowLink.h"
#include "core/FileList.h"

class DropScan;
class NSToolbarMain;
class QMimeData;
class QLabel;
class QSlider;
class QStackedWidget;
class QTimer;
class QuickLookPanel;
class MainWindowContent;

class MainWindow : public QMainWindow, public batch::MainWindowLink {
    Q_OBJECT
public:
    // The window; built, opened (Event_Open) and shown when none exists yet.
    static MainWindow* instance();
    // The window when it exists, else null; never creates one.
    static MainWindow* existing();
    ~MainWindow() override;

    // Properties.
    NSToolbarMain* MainToolbar() const { return MainToolbar_; }
    // The image browser, once its host has one (null until then).
    QAbstractItemView* Imagebrowser() const { return Imagebrowser_; }
    // Places the browser view into MyCocoaControl, filling it; the window does not take
    // ownership of the view's model. Space in the view opens and closes Quick Look. The view
    // takes the zoom through a Q_PROPERTY named "zoomValue" (double, 0..1) when it has one.
    void setImagebrowser(QAbstractItemView* view);
    // The file list shown by the browser and read by the engine; lives as long as the window.
    FileList* files() const override { return files_; }

    // Controls, named like the designed ones.
    QSlider* ZoomSlider() const { return ZoomSlider_; }
    QWidget* TopBar() const { return TopBar_; }
    QLabel* filecountLabel() const override { return filecountLabel_; }
    // 125 ms, one-shot: started by Convert; cancels a running batch or opens the output sheet.
    QTimer* startBatchTimer() const { return startBatchTimer_; }
    // 250 ms: started repeating by the batch start; stops itself when the engine is done.
    QTimer* timerProgressUpdate() const override { return timerProgressUpdate_; }
    // 3000 ms, one-shot: started when the image-info popup opens; closes it.
    QTimer* PopupTimer() const { return PopupTimer_; }
    QWidget* Canvas1() const { return Canvas1_; }
    QWidget* Canvas2() const { return Canvas2_; }
    // Page 0: DragCanvas (the drop zone); page 1: DragCanvas1 holding MyCocoaControl.
    QStackedWidget* CodecPanel() const override { return CodecPanel_; }
    QWidget* DragCanvas() const { return DragCanvas_; }
    QWidget* DragCanvas1() const { return DragCanvas1_; }
    // The browser's host: takes the keyboard focus for the browser after a drop.
    QWidget* MyCocoaControl() const { return MyCocoaControl_; }
    void focusBrowser() override;
    // 500 ms: runs while the drop scan collects files.
    QTimer* dragndropTimer() const { return dragndropTimer_; }
    QuickLookPanel* quickLook() const { return quickLook_; }

    // The frame as the preference file keeps it.
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void setLeft(int left) override;
    void setTop(int top) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    // Keeps a restored frame on the screens present: the window goes on the screen that holds
    // most of it, no larger than that screen's available area and wholly on it; a frame on no
    // screen (a monitor unplugged) is centred on the primary screen.
    void fitToScreens() override;

    // Selected rows of the browser in ascending order; empty without a browser.
    QVector<int> selectionIndexes() const;
    int selectionCount() const override { return int(selectionIndexes().size()); }
    QWidget* widget() override { return this; }
    // The file-list entries of the selected rows, in row order. A row's entry is the one whose
    // id the model gives under Qt::UserRole, else the entry at the row's index.
    QVector<FileList::Entry> selectedEntries() const;
    // Redraws the browser from the file list: its slot reloadData() when it has one.
    void reloadData();

    // Handlers.
    // Builds the image browser over files() and hosts it (at construction).
    void MyCocoaControl_GetView();
    // Makes the window the drop target for files and folders (at construction).
    void dropshield_Open();
    // A drop of data on the window: files and folders are scanned off the GUI thread into the
    // file list. False when the drop is refused (a batch runs, the output sheet shows, a scan
    // runs, the first item has no file or is a bundle).
    bool dropshield_DropObject(const QMimeData* data);
    // The scan of the last drop (never null). Files it finds while the output sheet shows or a
    // batch runs wait (heldDrop()) until the sheet has gone, then join the list.
    DropScan* dropScan();
    const QStringList& heldDrop() const { return heldDrop_; }
    // Adds the waiting files when no batch is on its way (after the sheet has gone).
    void addHeldDrop();
    void ZoomSlider_ValueChanged();
    void startBatchTimer_Action();
    void timerProgressUpdate_Action();
    void PopupTimer_Action();
    void dragndropTimer_Action();

    // Window events.
    void Event_Open();
    // True refuses the close (a batch runs); otherwise the preferences are saved.
    bool Event_CancelClose();
    void Event_Close();
    void Event_MouseMove(int x, int y);

    static constexpr int kDesignWidth = 846;
    static constexpr int kDesignHeight = 472;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MainWindow();
    void CreateControls();
    int chromeHeight() const;
    void centreOnScreen();

    NSToolbarMain* MainToolbar_ = nullptr;
    QPointer<QAbstractItemView> Imagebrowser_;
    FileList* files_ = nullptr;

    MainWindowContent* content_ = nullptr;
    QSlider* ZoomSlider_ = nullptr;
    QWidget* TopBar_ = nullptr;
    QLabel* filecountLabel_ = nullptr;
    QTimer* startBatchTimer_ = nullptr;
    QTimer* timerProgressUpdate_ = nullptr;
    QTimer* PopupTimer_ = nullptr;
    QWidget* Canvas1_ = nullptr;
    QWidget* Canvas2_ = nullptr;
    QStackedWidget* CodecPanel_ = nullptr;
    QWidget* DragCanvas_ = nullptr;
    QWidget* DragCanvas1_ = nullptr;
    QWidget* MyCocoaControl_ = nullptr;
    QTimer* dragndropTimer_ = nullptr;
    QuickLookPanel* quickLook_ = nullptr;
    DropScan* dropScan_ = nullptr;
    QStringList heldDrop_;
    bool closing_ = false;
};
