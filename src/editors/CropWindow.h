#pragma once
// CropWindow: the crop editor. A floating HUD window that shows the picture the crop will cut (the
// first selected image upright, turned and mirrored as the engine does before its crop) over its
// canvas with the crop rectangle over it; the user moves the rectangle or drags a corner,
// optionally keeping the picture's aspect ratio, and while the resize mode is Crop the rectangle is
// written into the settings window's four crop fields in the chosen unit, as the values the engine
// reads back as that rectangle. The rectangle lives in canvas pixels in GlobalProperties::croprecX,
// croprecY, croprecwidth and croprecheight, which outlive the window.
//
// The canvas keeps the picture's proportions under the strip of labels and check box, and the
// window's frame fits the screen's available area; at its first picture it opens clear of the
// settings window and, where the screen has room, of the live preview. The strip closes up on a
// narrow window and grows a row where its controls would not show whole (CropStrip.h); the window
// is never narrower than they need. Each drag step asks the preview for a pass.
//
// The picture is decoded and reduced off the GUI thread (EditorPictureJob); InitialiseCropping
// shows the window at once and sets it up when the picture arrives (ready()). A picture that cannot
// be read is reported in a message box and the editor closes, changing no field.
//
// While it is shown the editor follows the settings that shape its picture (resize, turn,
// mirrors): a change sets it up again as InitialiseCropping does, without bringing it to the
// front; a change during a drag waits for the release.
//
// One instance at a time: instance() makes it, shown; closing it destroys it. GUI thread only.

#include "editors/CropGeometry.h"
#include "editors/CropStrip.h"
#include "editors/EditorPictureJob.h"
#include "editors/EditorPlacement.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

class Canvas;
class HUDCheckbox;
class QLabel;
class QPainter;

namespace editors {
class SettingsFollower;
}

class CropWindow : public QWidget {
    Q_OBJECT
public:
    // The single instance; made when there is none, shown at 556 x 320 clear of the settings
    // window (centred on the screen when that is not shown).
    static CropWindow* instance();
    // The instance or null; never makes one.
    static CropWindow* existing();
    ~CropWindow() override;

    // Loads the first selected image, sizes the window 600 wide (less where the screen asks) and as
    // high as the picture's ratio asks plus the label strip, places the rectangle from the crop fields
    // (resize mode Crop only), fills the labels and brings the window to the front. Called at every press of
    // Edit Cropping.
    void InitialiseCropping();
    // A picture is being loaded, or a settings change is about to load one; presses are ignored
    // meanwhile.
    bool loading() const;

    Canvas* Canvas1() const { return canvas_; }
    QLabel* Label6() const { return labels_[0]; }
    QLabel* Label7() const { return labels_[1]; }
    QLabel* Label8() const { return labels_[2]; }
    QLabel* Label9() const { return labels_[3]; }
    HUDCheckbox* RecKeepAspectRatio() const { return keepRatio_; }

    void Canvas1_Paint(QPainter& g);
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void Canvas1_MouseUp(int x, int y);
    void RecKeepAspectRatio_Action();
    void Event_Resizing();

    // The rectangle, the canvas and the picture's size as the editor maps them now.
    editors::CropRect rectangle() const;
    editors::EditorGeometry geometry() const;
    // The strip above the canvas at each width of the window.
    editors::Strip strip() const;

    // What the current press grabbed (cropmove, croprecDrag, croprecscaleTL ... and its memory).
    editors::CropPress press;
    double pictureAspectRatio = 0;
    QImage CropImage;  // the shown picture, reduced; null until loaded
    QSize pictureSize; // the engine's picture it shows, at full size: upright, turned and mirrored
    int cropDPI = 0;   // the DPI the inch, mm and cm values stand for

    // Before it is first shown: placed clear of the settings window at its present size, so that
    // it never shows over it while its picture loads. (A move while it is being mapped may reach
    // the window manager too late, which then places it itself.)
    void setVisible(bool visible) override;

Q_SIGNALS:
    // The picture of the last InitialiseCropping is shown and the rectangle placed.
    void ready();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CropWindow();
    void Layout();
    void CreateControls();
    // Loads the first selected image shaped by the settings as they are now.
    void requestPicture();
    void pictureLoaded(const editors::EditorPicture& result);
    // A settings control changed: set up again when the picture's shape is another now.
    void settingsChanged();
    // The DPI for inch, mm and cm by the engine's rule: the new DPI when the DPI popup is on Change,
    // else the picture's own.
    int currentDpi() const;
    void setRectangle(const editors::CropRect& r);
    // The rectangle in picture pixels; the kept canvas rectangle follows it.
    void setPictureRect(const QRect& px);
    void storeRectangle(const editors::CropRect& r);
    // The labels and the box where the strip puts them at the window's width.
    void layOutStrip();
    // The labels and, in resize mode Crop, the crop fields from the rectangle as it is now.
    void writeBack();

    Canvas* canvas_ = nullptr;
    QLabel* labels_[4] = {};
    HUDCheckbox* keepRatio_ = nullptr;
    editors::CropStripSizes stripSizes_;
    editors::EditorPictureJob* job_ = nullptr;
    editors::SettingsFollower* follower_ = nullptr;
    engine::EngineSettings requested_; // the settings of the last picture asked for
    bool bringToFront_ = false;        // the picture asked for comes from Edit Cropping
    bool dragging_ = false;            // a press grabbed the rectangle and is not released yet
    bool changedInDrag_ = false;       // settings changed during that drag
    int imageDpi_ = 72;
    // The rectangle in picture pixels, the crop the fields are written from: a resize of the
    // window maps it onto the new canvas, so it keeps covering the same part of the picture.
    QRect pictureRect_;
    bool sizing_ = false; // InitialiseCropping sizes the window: the rectangle is placed after it
    bool placed_ = false; // placed on the screen at its first picture
    QPixmap scaled_;      // CropImage at the canvas's size
};
