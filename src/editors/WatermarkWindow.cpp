#include "editors/WatermarkWindow.h"

#include "editors/EditorPanel.h"
#include "editors/EditorSettings.h"
#include "editors/WatermarkGeometry.h"
#include "platform/Numbers.h"
#include "settings/Canvas.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDTextField.h"

#include <QFileInfo>
#include <QPainter>
#include <QSignalBlocker>

using namespace editors;

namespace {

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

WatermarkWindow::WatermarkWindow() {
    Layout();
    CreateControls();
    job_ = new EditorPictureJob(this);
    connect(job_, &EditorPictureJob::finished, this, &WatermarkWindow::rebuilt);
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

EditorGeometry WatermarkWindow::geometry() const {
    return {canvas_->size(), pictureSize_};
}

void WatermarkWindow::initialiaseWatermarkPos() {
    const QString path = settings::firstSelectedImagePath();
    const QDateTime modified = QFileInfo(path).lastModified();
    EditorRequest request;
    request.path = path;
    // The picture already shown is kept: a settings change builds only the watermark.
    request.loadPicture =
        PositionBackgroundPic.isNull() || path != loadedPath_ || modified != loadedModified_;
    request.exifDate = exifDate_;
    request.watermark = windowSettings(*SettingsWindow::instance());
    job_->request(request);
}

void WatermarkWindow::rebuilt(const EditorPicture& result) {
    if (result.pictureLoaded) {
        PositionBackgroundPic = result.shown;
        pictureSize_ = result.size;
        exifDate_ = result.exifDate;
        loadedPath_ = result.path;
        loadedModified_ = QFileInfo(result.path).lastModified();
        pictureAspectRatio = double(pictureSize_.width()) / pictureSize_.height();
        scaled_ = QPixmap();
    } else if (!result.error.isEmpty()) {
        reportPicture(result.path, QStringLiteral("placing the watermark"), result.error);
        close();
        return;
    }
    builtWatermark_ = result.watermark;
    watermarkProblem_ = result.watermarkError;

    sizing_ = true;
    resize(width(), editorHeight(width(), pictureAspectRatio));
    sizing_ = false;
    // The place from the fields against the canvas as it now is.
    SettingsWindow* s = SettingsWindow::instance();
    xProcent = platform::Val(s->WatermarkPosLeft()->text());
    yProcent = platform::Val(s->WatermarkPosTop()->text());
    place();
    canvas_->update();
    Q_EMIT ready();
}

void WatermarkWindow::place() {
    const EditorGeometry g = geometry();
    logoPosX = positionFromPercent(xProcent, g.canvas.width());
    logoPosY = positionFromPercent(yProcent, g.canvas.height());
    const QSize shown = shownWatermarkSize(builtWatermark_.size(), g);
    PositionwaterparkPic =
        shown.isEmpty() ? QImage()
                        : builtWatermark_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void WatermarkWindow::resizeEvent(QResizeEvent*) {
    Event_Resizing();
}

void WatermarkWindow::Event_Resizing() {
    canvas_->setGeometry(rect());
    scaled_ = QPixmap();
    if (!(pictureAspectRatio > 0)) return;
    const int h = editorHeight(width(), pictureAspectRatio);
    if (h != height()) {
        resize(width(), h);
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
    mousePosX = logoPosX - x;
    mousePosY = logoPosY - y;
    isLogoDragging = true;
    return true;
}

void WatermarkWindow::Canvas1_MouseDrag(int x, int y) {
    if (!isLogoDragging) return;
    const auto corner = watermarkDragTo({mousePosX, mousePosY}, x, y, canvas_->width());
    if (!corner) return;
    logoPosX = corner->x();
    logoPosY = corner->y();
    xProcent = percentOf(logoPosX, canvas_->width());
    yProcent = percentOf(logoPosY, canvas_->height());
    SettingsWindow* s = SettingsWindow::instance();
    for (auto [field, percent] :
         {std::pair{s->WatermarkPosLeft(), xProcent}, {s->WatermarkPosTop(), yProcent}}) {
        const QSignalBlocker quiet(field); // the position fields refresh nothing
        field->setText(percentText(percent));
    }
    canvas_->update();
}

void WatermarkWindow::Canvas1_MouseUp(int, int) {
    isLogoDragging = false;
}
