#pragma once
// WatermarkWindow: the watermark-position editor. A floating HUD window that shows the picture the
// watermark will be stamped on (the first selected image upright, resized and turned as the
// engine does before it stamps) over the whole window, its proportions kept, and on it the
// watermark the engine would stamp with the current settings (the engine's own choice between the
// Exif date, the picture file and the text, and its own builders) at the size the engine draws it
// on that picture. Dragging the watermark writes its top-left corner into the settings window's
// WatermarkPosLeft and WatermarkPosTop as the percent texts the engine reads as that place.
// Without a watermark (no file, no text) only the picture is drawn and presses are ignored.
//
// The window fits the screen's available area; when first shown it opens clear of the settings
// window and, where the screen has room, of the live preview. Each drag step asks the preview
// for a pass.
//
// Pictures are made off the GUI thread (EditorPictureJob): initialiaseWatermarkPos asks for them
// and the editor is rebuilt when they arrive (ready()); the picture of a file already shown in
// the same shape is kept, so a watermark setting change only builds the watermark again. A picture
// that cannot be read is reported in a message box and the editor closes.
//
// While it is shown the editor follows the settings that change what it shows: those that shape
// the picture (resize, turn, mirrors) and those the watermark is made of (its kind, text, font,
// size, colour, file and turn); a rebuild asked for during a drag waits for the release.
//
// One instance at a time: instance() makes it hidden; closing it destroys it. GUI thread only.

#include "editors/EditorGeometry.h"
#include "editors/EditorPictureJob.h"

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class Canvas;
class QPainter;

namespace editors {
class SettingsFollower;
}

class WatermarkWindow : public QWidget {
    Q_OBJECT
public:
    // The single instance; made hidden (628 x 374) when there is none.
    static WatermarkWindow* instance();
    // The instance or null; never makes one.
    static WatermarkWindow* existing();
    ~WatermarkWindow() override;

    // Rebuilds the editor from the current settings and the first selected image: the picture,
    // the watermark, the window's height by the picture's ratio, and the watermark's place from
    // the two position fields. Does not show the window. Asked during a drag, it waits for the
    // release.
    void initialiaseWatermarkPos();
    // A rebuild is in work, or a settings change is about to ask for one.
    bool loading() const;

    Canvas* Canvas1() const { return canvas_; }

    void Canvas1_Paint(QPainter& g);
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void Canvas1_MouseUp(int x, int y);
    void Event_Resizing();

    editors::EditorGeometry geometry() const;
    // Why the watermark could not be made at the last rebuild; empty when it was, or none applies.
    QString watermarkProblem() const { return watermarkProblem_; }

    int logoPosX = 0, logoPosY = 0; // the watermark's top-left corner on the canvas
    bool isLogoDragging = false;
    int mousePosX = 0, mousePosY = 0; // the grip: corner less press
    QImage PositionwaterparkPic;      // the watermark as shown; null when there is none
    double xProcent = 0, yProcent = 0;
    QImage PositionBackgroundPic; // the shown picture, reduced; null until loaded
    double pictureAspectRatio = 0;

    // Before it is first shown: placed clear of the settings window at its present size, so that
    // it never shows over it while its picture loads. (A move while it is being mapped may reach
    // the window manager too late, which then places it itself.)
    void setVisible(bool visible) override;

Q_SIGNALS:
    void ready();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WatermarkWindow();
    void Layout();
    void CreateControls();
    void rebuilt(const editors::EditorPicture& result);
    // A settings control changed: rebuild when the picture's shape or the watermark is another now.
    void settingsChanged();
    // The watermark's place and shown size from the percentages, on the canvas as it is now.
    void place();

    Canvas* canvas_ = nullptr;
    editors::EditorPictureJob* job_ = nullptr;
    editors::SettingsFollower* follower_ = nullptr;
    bool changedInDrag_ = false;                          // a rebuild was asked for during the drag in hand
    QString loadedPath_;                                  // the file PositionBackgroundPic shows
    QDateTime loadedModified_;                            // and its modification time then
    QSize pictureSize_;                                   // the engine's picture it shows, at full size
    engine::EngineSettings loadedShape_, requestedShape_; // the settings that shaped it, last asked
    long long pictureLeft_ = 0, pictureTop_ = 0;          // the watermark's corner on the engine's picture
    QString exifDate_;
    QImage builtWatermark_; // as the engine builds it, before it is scaled for the canvas
    QString watermarkProblem_;
    QPixmap scaled_; // PositionBackgroundPic at the canvas's size
    bool sizing_ = false;
    bool placed_ = false; // placed on the screen when first shown with a picture
};
