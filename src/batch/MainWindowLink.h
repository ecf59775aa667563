#pragma once
// What batch control asks of the program's main window: its file list and progress timer, its
// two pages, the browser's host and the file-count label, and its frame as the preference file
// keeps it. The main window is one of these: the program installs it once it is made, and it
// leaves when it goes; without one, current() is null and each caller does nothing.
// GUI thread only.

class FileList;
class QLabel;
class QStackedWidget;
class QTimer;
class QWidget;

namespace batch {

class MainWindowLink {
public:
    // The main window, or null.
    static MainWindowLink* current();
    static void install(MainWindowLink* window);

    // The window itself (a parent for dialogs).
    virtual QWidget* widget() = 0;
    virtual FileList* files() const = 0;
    virtual QTimer* timerProgressUpdate() const = 0;
    // Page 0 the drop zone, page 1 the browser's host.
    virtual QStackedWidget* CodecPanel() const = 0;
    // Gives the image browser the keyboard focus.
    virtual void focusBrowser() = 0;
    virtual QLabel* filecountLabel() const = 0;
    virtual int selectionCount() const = 0;

    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    // Keeps a restored frame on the screens present.
    virtual void fitToScreens() = 0;

protected:
    MainWindowLink() = default;
    virtual ~MainWindowLink();
    MainWindowLink(const MainWindowLink&) = delete;
    MainWindowLink& operator=(const MainWindowLink&) = delete;
};

} // namespace batch
