/*
 * Shows the picture with its watermark and turns drags into position texts.
 * initialiaseWatermarkPos sends a request to the picture job, rebuilt takes the answer, sizes the
 * window and reads the position fields, and place derives what is painted. The corner is held in
 * picture pixels (pictureLeft_, pictureTop_); logoPosX and logoPosY are its canvas counterpart,
 * recomputed after a resize and moved directly by a drag. A rebuild asked for during a drag is
 * only noted in changedInDrag_ and starts at the release.
 */
#include "editors/WatermarkWindow.h"

#include "editors/EditorPanel.h"
#include "editors/EditorSettings.h"
#include "editors/SettingsFollower.h"
#include "editors/WatermarkGeometry.h"
#include "platform/Numbers.h"
#include "settings/Canvas.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDTextField.h"
#include "widgets/WindowFrame.h"

#include <QFileInfo>
#include <QPainter>
#include <QSignalBlocker>

using namespace editors;

namespace {

// A QPointer turns null by itself when the window is destroyed, so instance() can then make a new
// one.
QPointer<WatermarkWindow>& current() {
    static QPointer<WatermarkWindow> w;
    return w;
}

} // namespace

WatermarkWindow* WatermarkWindow::instance() {
    if (!current()) current() = new WatermarkWindow;
    return current();
}

WatermarkWindow* WatermarkWindow::existing() {
    return current();
}

// The panel is set up before the controls because the canvas takes its first geometry from rect().
WatermarkWindow::WatermarkWindow() {
    Layout();
    CreateControls();
    job_ = new EditorPictureJob(this);
    connect(job_, &EditorPictureJob::finished, this, &WatermarkWindow::rebuilt);
    // Placed before the window manager framed it: its real frame may need less room, or more.
    windowframe::onFramed(*this, [this] { keepOnScreen(*this, pictureAspectRatio, Strip::none()); });
    follower_ = new SettingsFollower(this, [this] { settingsChanged(); });
}

// The follower's waiting call counts too: between a control's change and the timer's call the job
// may still be idle, yet the watermark shown is already out of date. Canvas1_MouseDown refuses
// presses for that whole time.
bool WatermarkWindow::loading() const {
    return job_->busy() || follower_->pending();
}

WatermarkWindow::~WatermarkWindow() {
    if (current() == this) current() = nullptr;
}

void WatermarkWindow::Layout() {
    setUpPanel(*this, QStringLiteral("Watermark Position"), QSize(628, 374));
    setVisible(false);
}

void WatermarkWindow::CreateControls() {
    canvas_ = new Canvas(this);
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setGeometry(rect());
    canvas_->Paint = [this](Canvas&, QPainter& g) { Canvas1_Paint(g); };
    canvas_->MouseDown = [this](Canvas&, int x, int y) { return Canvas1_MouseDown(x, y); };
    canvas_->MouseDrag = [this](Canvas&, int x, int y) { Canvas1_MouseDrag(x, y); };
    canvas_->MouseUp = [this](Canvas&, int x, int y) { Canvas1_MouseUp(x, y); };
}

void WatermarkWindow::paintEvent(QPaintEvent*) {
    paintPanel(*this);
}

// Pairs the canvas with the engine's full picture size, not with the reduced
// PositionBackgroundPic, since positions and watermark size are reckoned in the engine's pixels.
EditorGeometry WatermarkWindow::geometry() const {
    return {canvas_->size(), pictureSize_};
}

void WatermarkWindow::initialiaseWatermarkPos() {
    // The watermark under the mouse keeps its picture until the button is released.
    if (isLogoDragging) {
        changedInDrag_ = true;
        return;
    }
    // Asked on each rebuild, since the settings window may have been made, or made anew, since the
    // last one.
    follower_->follow();
    const QString path = settings::firstSelectedImagePath();
    const QDateTime modified = QFileInfo(path).lastModified();
    EditorRequest request;
    request.path = path;
    // The picture the watermark is stamped on: upright, resized and turned as the engine does.
    request.settings = windowSettings(*SettingsWindow::instance());
    // The picture already shown is kept: a settings change builds only the watermark.
    request.loadPicture = PositionBackgroundPic.isNull() || path != loadedPath_ ||
                          modified != loadedModified_ || !sameShape(request.settings, loadedShape_);
    // A request that keeps the picture carries the date found at the last load.
    request.exifDate = exifDate_;
    request.watermark = true;
    // Later changes are compared with what was last asked for, not with what is shown. If a
    // setting goes from A to B and back to A while B is being built, comparing with the shown A
    // would find no change and leave B on screen.
    requestedShape_ = request.settings;
    job_->request(request);
}

void WatermarkWindow::settingsChanged() {
    if (!isVisible()) return;
    if (isLogoDragging) {
        changedInDrag_ = true;
        return;
    }
    const engine::EngineSettings now = windowSettings(*SettingsWindow::instance());
    if (sameShape(now, requestedShape_) && sameWatermark(now, requestedShape_)) return;
    initialiaseWatermarkPos();
}

// Three outcomes: a new picture replaces everything remembered about the old one; no picture and
// no error means the one shown was kept; an error closes the editor and skips the rest, ready()
// included.
void WatermarkWindow::rebuilt(const EditorPicture& result) {
    if (result.pictureLoaded) {
        PositionBackgroundPic = result.shown;
        pictureSize_ = result.size;
        exifDate_ = result.exifDate;
        loadedPath_ = result.path;
        loadedModified_ = QFileInfo(result.path).lastModified();
        loadedShape_ = requestedShape_; // only the newest request reports
        pictureAspectRatio = double(pictureSize_.width()) / pictureSize_.height();
        // The cached pixmap was scaled from the previous picture.
        scaled_ = QPixmap();
    } else if (!result.error.isEmpty()) {
        reportPicture(result.path, QStringLiteral("placing the watermark"), result.error);
        close();
        return;
    }
    builtWatermark_ = result.watermark;
    watermarkProblem_ = result.watermarkError;

    // The canvas keeps the picture's proportions and fits the screen; placed once, when first shown.
    sizing_ = true;
    // After the first placement the present width is kept, so a rebuild does not undo the user's
    // resizing.
    const EditorRoom room = roomAround(*this, pictureAspectRatio, Strip::none(), placed_ ? width() : 628);
    if (!placed_ && isVisible()) {
        setGeometry(placeEditor(room));
        placed_ = true;
    } else {
        resize(clientSizeAt(widthWithin(width(), pictureAspectRatio, Strip::none(), clientRoom(room)),
                            pictureAspectRatio, Strip::none()));
        if (isVisible()) keepOnScreen(*this, pictureAspectRatio, Strip::none());
    }
    // Called directly as well, because resize() to the size already held sends no event, and a
    // hidden window gets its event only later. With sizing_ set it does not call place(), whose
    // picture corner is still the old one until the fields are read below.
    Event_Resizing();
    sizing_ = false;
    // The place the engine reads from the fields, shown on the canvas as it now is.
    SettingsWindow* s = SettingsWindow::instance();
    // Read when the result arrives, not when it was asked for, so a position typed in the meantime
    // counts.
    xProcent = platform::Val(s->WatermarkPosLeft()->text());
    yProcent = platform::Val(s->WatermarkPosTop()->text());
    pictureLeft_ = edgeFromText(s->WatermarkPosLeft()->text(), pictureSize_.width());
    pictureTop_ = edgeFromText(s->WatermarkPosTop()->text(), pictureSize_.height());
    place();
    canvas_->update();
    Q_EMIT ready();
}

// Works from the picture corner and the unscaled watermark, never from the previous canvas values,
// so repeated resizing adds up neither rounding nor blur.
void WatermarkWindow::place() {
    const EditorGeometry g = geometry();
    const QSize shown = shownWatermarkSize(builtWatermark_.size(), g);
    PositionwaterparkPic =
        shown.isEmpty() ? QImage()
                        : builtWatermark_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSize own = builtWatermark_.size();
    logoPosX = canvasEdge(pictureLeft_, g.canvas.width(), shown.width(), g.picture.width(), own.width());
    logoPosY = canvasEdge(pictureTop_, g.canvas.height(), shown.height(), g.picture.height(), own.height());
}

// Leaves placed_ false: this place is provisional, and the first rebuilt() while visible sets the
// final one from the picture's proportions.
void WatermarkWindow::setVisible(bool visible) {
    if (visible && !isVisible() && !placed_ && height() > 0)
        setGeometry(firstPlacement(*this, pictureAspectRatio, Strip::none()));
    QWidget::setVisible(visible);
}

void WatermarkWindow::resizeEvent(QResizeEvent*) {
    Event_Resizing();
}

void WatermarkWindow::Event_Resizing() {
    canvas_->setGeometry(rect());
    scaled_ = QPixmap();
    // No ratio is known until a picture has been loaded.
    if (!(pictureAspectRatio > 0)) return;
    const QSize kept = keptProportions(*this, pictureAspectRatio, Strip::none());
    if (kept != size()) {
        // The new size brings another resizeEvent, and that pass, finding the proportions right,
        // places the watermark; hence the return.
        resize(kept);
        return;
    }
    // The watermark stays on the same part of the picture, scaled with it.
    if (!sizing_) place();
}

void WatermarkWindow::Canvas1_Paint(QPainter& g) {
    if (PositionBackgroundPic.isNull()) return;
    g.drawPixmap(0, 0, stretched(scaled_, PositionBackgroundPic, canvas_->size()));
    if (!PositionwaterparkPic.isNull()) g.drawImage(logoPosX, logoPosY, PositionwaterparkPic);
}

bool WatermarkWindow::Canvas1_MouseDown(int x, int y) {
    if (PositionwaterparkPic.isNull() || loading()) return false;
    if (!watermarkHit({logoPosX, logoPosY}, PositionwaterparkPic.size(), x, y)) return false;
    // The grip is constant for the whole drag: corner 100 pressed at 130 gives -30, so moving to
    // 200 puts the corner at 170.
    mousePosX = logoPosX - x;
    mousePosY = logoPosY - y;
    isLogoDragging = true;
    return true;
}

void WatermarkWindow::Canvas1_MouseDrag(int x, int y) {
    if (!isLogoDragging) return;
    const auto corner = watermarkDragTo({mousePosX, mousePosY}, x, y, canvas_->width());
    // A refused step leaves the corner, the fields and the preview as the last accepted step set
    // them.
    if (!corner) return;
    logoPosX = corner->x();
    logoPosY = corner->y();
    // Where the engine will stamp it on its picture, and the field texts it reads as that place.
    const EditorGeometry g = geometry();
    const QSize shown = PositionwaterparkPic.size(), own = builtWatermark_.size();
    // The drag updates the picture corner as well, so a later resize keeps the dragged place.
    pictureLeft_ = pictureEdge(logoPosX, g.canvas.width(), shown.width(), g.picture.width(), own.width());
    pictureTop_ = pictureEdge(logoPosY, g.canvas.height(), shown.height(), g.picture.height(), own.height());
    // The texts are chosen to read back as this same edge where two decimals allow, so a rebuild
    // after the release finds the watermark where it was dropped.
    const QString left = textForEdge(pictureLeft_, g.picture.width());
    const QString top = textForEdge(pictureTop_, g.picture.height());
    xProcent = platform::Val(left);
    yProcent = platform::Val(top);
    SettingsWindow* s = SettingsWindow::instance();
    for (auto [field, text] : {std::pair{s->WatermarkPosLeft(), left}, {s->WatermarkPosTop(), top}}) {
        const QSignalBlocker quiet(field); // the position fields refresh nothing
        field->setText(text);
    }
    canvas_->update();
    // Each step the preview can follow.
    settings::refreshPreview();
}

void WatermarkWindow::Canvas1_MouseUp(int, int) {
    // Cleared before the postponed rebuild, which would otherwise take the drag as still going on
    // and put itself off again.
    isLogoDragging = false;
    if (changedInDrag_) {
        changedInDrag_ = false;
        initialiaseWatermarkPos();
    }
}
