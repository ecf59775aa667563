#pragma once
// The live preview: a floating dark panel beside the settings window that shows the first
// selected image as the batch writes it with the current settings (preview/PreviewRender.h).
//
// One instance, created hidden on first use by instance(); existing() never creates it. Closing
// only hides it (it keeps its picture and file) unless the program quits; destroyInstance()
// really closes it. The Preview button calls open(); the settings handlers call Update() while
// the window is shown (preview/PreviewLinks.h fills the settings window's hooks), and so does
// every change of a settings control the batch reads. When the file list loses the file shown,
// the picture goes.
//
// Placement: floating over the main window (transient for it), beside the settings window in
// the free side of its screen, sized to fit there with its frame; it follows the picture's size
// until the user sizes it, and the picture is then rendered for the canvas. After every resize it
// makes and once the window manager has framed it, its frame lies inside the screen's available
// area.
//
// GUI thread only. Loading and every pass run off the GUI thread: open(), initialise() and
// Update() return at once; pictureShown() follows when the newest picture (or the reason there is
// none) is on the canvas.

#include "preview/PreviewRender.h"

#include "widgets/SingleWindow.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class FileList;
class SettingsWindow;

namespace preview {
class PreviewScheduler;
}

// The window's one control: paints the picture as large as it fits, keeping its aspect (at its
// own size when it was rendered for the canvas), transparency over a checkerboard, and the reason
// when the batch would leave something out or the file cannot be read.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent);
    void setPicture(const QImage& picture, const QString& message);
    const QImage& picture() const { return picture_; }
    const QString& message() const { return message_; }
    // Where the picture is drawn, in the canvas's coordinates (empty without one).
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QString message_;
};

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    static PreviewWindow* instance();
    static PreviewWindow* existing();
    static void destroyInstance();

    // The Preview button: makes the window visible, loads the first selected image and brings
    // the window to the front; a window that was hidden goes beside the settings window.
    void open();
    // Loads the first selected image and renders it; nothing without a selection.
    void initialise();
    // Renders the loaded image with the settings as they stand; nothing before a load.
    void Update();

    // The switch's state: true shows the image without watermark, levels and filters.
    static bool togglePreview();

    // The file shown (empty before the first load) and what the canvas holds.
    const QString& shownPath() const { return path_; }
    QImage previewImage() const;
    QString message() const;
    PreviewCanvas* out() const { return out_; }
    // The last picture as it came from the renderer.
    const preview::PreviewPicture& lastPicture() const { return last_; }
    preview::PreviewScheduler& scheduler() const { return *scheduler_; }

    // CancelClose: hides the window; true (keep it) unless the program quits.
    bool Event_CancelClose(bool appQuitting);

Q_SIGNALS:
    void pictureShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct widgets::SingleWindow<PreviewWindow>;
    PreviewWindow();
    ~PreviewWindow() override;

    void Layout();
    preview::PreviewRequest requestFor(const QString& path) const;
    void showPicture(const preview::PreviewPicture& picture);
    void sizeToPicture(QSize picture);
    void placeBesideSettings();
    void keepBesideSettings();
    // Once the window manager has framed it: its frame inside the screen's available area.
    void fitFrame();
    // The settings window's screen's free area, and its free side beside the settings window
    // for a frame of that size; the window's frame less its inside.
    QRect screenArea() const;
    QRect freeArea(QSize frame) const;
    QSize frameExtra() const;
    // Follows every settings control the batch reads, and the file list.
    void followSettings();
    void followList();
    void entriesRemoved(const QVector<quint64>& ids);
    void floatOverMainWindow();

    PreviewCanvas* out_ = nullptr;
    preview::PreviewScheduler* scheduler_ = nullptr;
    QString path_;
    preview::PreviewPicture last_;
    QSize shownSize_;
    // The inner size the window last gave itself; any other comes from the user.
    QSize asked_;
    bool userSized_ = false;
    bool placeWithNextPicture_ = false;
    QPointer<SettingsWindow> followed_;
    QPointer<FileList> list_;
};
