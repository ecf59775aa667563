#include "editors/CropWindow.h"

#include "editors/EditorPanel.h"
#include "editors/EditorSettings.h"
#include "editors/SettingsFollower.h"

#include "core/GlobalProperties.h"
#include "core/Translations.h"
#include "settings/Canvas.h"
#include "settings/ControlKinds.h"
#include "settings/ImagePage.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"
#include "widgets/WindowFrame.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

using namespace editors;

namespace {

QPointer<CropWindow>& current() {
    static QPointer<CropWindow> w;
    return w;
}

constexpr int kHandle = 10;

std::array<HUDTextField*, 4> cropFields(SettingsWindow& s) {
    return {s.encodeCropPosX(), s.encodeCropPosY(), s.encodeCropWidth(), s.encodeCropHeight()};
}

bool cropMode(SettingsWindow& s) {
    return s.encodeResolution()->ListIndex() == 2;
}

} // namespace

CropWindow* CropWindow::instance() {
    if (!current()) {
        current() = new CropWindow;
        current()->show();
    }
    return current();
}

CropWindow* CropWindow::existing() {
    return current();
}

CropWindow::CropWindow() {
    Layout();
    CreateControls();
    job_ = new EditorPictureJob(this);
    connect(job_, &EditorPictureJob::finished, this, &CropWindow::pictureLoaded);
    // Placed before the window manager framed it: its real frame may need less room, or more.
    windowframe::onFramed(*this, [this] { keepOnScreen(*this, pictureAspectRatio, strip()); });
    follower_ = new SettingsFollower(this, [this] { settingsChanged(); });
}

bool CropWindow::loading() const {
    return job_->busy() || follower_->pending();
}

CropWindow::~CropWindow() {
    if (current() == this) current() = nullptr;
}

void CropWindow::Layout() {
    // Placed when shown (setVisible): centred on the screen unless the settings window is shown.
    setUpPanel(*this, Translations::_Crop(), QSize(556, 320));
}

void CropWindow::CreateControls() {
    canvas_ = new Canvas(this);
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->Paint = [this](Canvas&, QPainter& g) { Canvas1_Paint(g); };
    canvas_->MouseDown = [this](Canvas&, int x, int y) { return Canvas1_MouseDown(x, y); };
    canvas_->MouseDrag = [this](Canvas&, int x, int y) { Canvas1_MouseDrag(x, y); };
    canvas_->MouseUp = [this](Canvas&, int x, int y) { Canvas1_MouseUp(x, y); };

    const char* names[4] = {"Label6", "Label7", "Label8", "Label9"};
    const char* texts[4] = {"Real posX:", "Real posY:", "Real Width:", "Real Height:"};
    int labelWidth = 0;
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(texts[i]), this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setTextFormat(Qt::PlainText);
        l->setFont(settings::labelFont(settings::LabelFont::System));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        labels_[i] = l;
        // Room for the widest a label gets: its designer text, or a size of five digits.
        const QFontMetrics m(l->font());
        for (const char* text : {texts[i], "Pos X: -00000", "Pos Y: -00000", "Width: 00000", "Height: 00000"})
            labelWidth = std::max(labelWidth, m.horizontalAdvance(QString::fromLatin1(text)) + 2);
    }

    keepRatio_ = new HUDCheckbox(this);
    keepRatio_->setObjectName(QStringLiteral("RecKeepAspectRatio"));
    keepRatio_->setCaption(Translations::_KeepAspectRatio());
    keepRatio_->setValue(false);
    // The box draws its caption from x 20 and condenses it beyond its width less 57.
    stripSizes_ = {labelWidth,
                   QFontMetrics(keepRatio_->font()).horizontalAdvance(keepRatio_->Caption()) + 57};
    setMinimumWidth(cropStripMinimumWidth(stripSizes_));
    layOutStrip();
    connect(keepRatio_, &HUDCheckbox::Action, this, &CropWindow::RecKeepAspectRatio_Action);
    keepRatio_->open();
}

Strip CropWindow::strip() const {
    return cropStripOf(stripSizes_);
}

void CropWindow::layOutStrip() {
    const CropStripLayout l = cropStrip(width(), stripSizes_);
    for (int i = 0; i < 4; ++i)
        labels_[i]->setGeometry(l.labels[i]);
    keepRatio_->setGeometry(l.keepRatio);
}

void CropWindow::paintEvent(QPaintEvent*) {
    paintPanel(*this);
}

EditorGeometry CropWindow::geometry() const {
    return {canvas_->size(), pictureSize};
}

CropRect CropWindow::rectangle() const {
    return {GlobalProperties::croprecX, GlobalProperties::croprecY, GlobalProperties::croprecwidth,
            GlobalProperties::croprecheight};
}

void CropWindow::storeRectangle(const CropRect& r) {
    GlobalProperties::croprecX = r.X;
    GlobalProperties::croprecY = r.Y;
    GlobalProperties::croprecwidth = r.W;
    GlobalProperties::croprecheight = r.H;
}

void CropWindow::setRectangle(const CropRect& r) {
    storeRectangle(r);
    pictureRect_ = picturePixels(geometry(), r);
}

void CropWindow::setPictureRect(const QRect& px) {
    pictureRect_ = px;
    storeRectangle(canvasRect(geometry(), px));
}

int CropWindow::currentDpi() const {
    SettingsWindow* s = SettingsWindow::instance();
    return usableDpi(s->encodedpi()->ListIndex() == 1 ? settings::newDPI(*s) : imageDpi_);
}

void CropWindow::InitialiseCropping() {
    bringToFront_ = true;
    requestPicture();
    show();
    raise();
    activateWindow();
}

void CropWindow::requestPicture() {
    follower_->follow();
    EditorRequest request;
    request.path = settings::firstSelectedImagePath();
    // The picture the engine crops: upright, then turned and mirrored as the settings ask.
    request.settings = windowSettings(*SettingsWindow::instance());
    requested_ = request.settings;
    job_->request(request);
}

void CropWindow::settingsChanged() {
    if (!isVisible()) return;
    // The rectangle under the mouse keeps its picture until the button is released.
    if (dragging_) {
        changedInDrag_ = true;
        return;
    }
    if (sameShape(windowSettings(*SettingsWindow::instance()), requested_)) return;
    requestPicture();
}

void CropWindow::pictureLoaded(const EditorPicture& result) {
    if (!result.pictureLoaded) {
        reportPicture(result.path, QStringLiteral("cropping"), result.error);
        close();
        return;
    }
    CropImage = result.shown;
    pictureSize = result.size;
    imageDpi_ = result.dpi;
    cropDPI = currentDpi();
    pictureAspectRatio = double(pictureSize.width()) / pictureSize.height();
    scaled_ = QPixmap();

    // Sized for the new picture, 600 wide where the screen has room; the rectangle is placed
    // afterwards, not carried over.
    sizing_ = true;
    const EditorRoom room = roomAround(*this, pictureAspectRatio, strip(), 600);
    if (!placed_) {
        setGeometry(placeEditor(room));
        placed_ = true;
    } else {
        resize(clientSizeAt(widthWithin(600, pictureAspectRatio, strip(), clientRoom(room)),
                            pictureAspectRatio, strip()));
        keepOnScreen(*this, pictureAspectRatio, strip());
    }
    Event_Resizing();
    sizing_ = false;

    SettingsWindow* s = SettingsWindow::instance();
    bool fromFields = false;
    if (cropMode(*s)) {
        std::array<QString, 4> texts;
        const auto fields = cropFields(*s);
        for (int i = 0; i < 4; ++i)
            texts[i] = fields[i]->text();
        if (auto px = cropPixelsFromFields(pictureSize, texts, s->encodeUnit()->ListIndex(), cropDPI)) {
            setPictureRect(*px);
            fromFields = true;
        }
    }
    // Not read from the fields: the part of the picture the rectangle covers on this canvas.
    if (!fromFields) pictureRect_ = picturePixels(geometry(), rectangle());
    canvas_->update();
    const auto shown = cropLabels(pictureRect_);
    for (int i = 0; i < 4; ++i)
        labels_[i]->setText(shown[i]);
    show();
    // A settings change sets the editor up where it stands: the settings window keeps the front.
    if (bringToFront_) raise();
    bringToFront_ = false;
    Q_EMIT ready();
}

void CropWindow::setVisible(bool visible) {
    if (visible && !isVisible() && !placed_ && height() > strip().at(width()))
        setGeometry(firstPlacement(*this, pictureAspectRatio, strip()));
    QWidget::setVisible(visible);
}

void CropWindow::resizeEvent(QResizeEvent*) {
    Event_Resizing();
}

void CropWindow::Event_Resizing() {
    layOutStrip();
    const int top = strip().at(width());
    canvas_->setGeometry(0, top, width(), std::max(0, height() - top));
    scaled_ = QPixmap();
    if (!(pictureAspectRatio > 0)) return;
    // As wide as the user asks while the height the ratio gives still fits the screen.
    const QSize kept = keptProportions(*this, pictureAspectRatio, strip());
    if (kept != size()) {
        resize(kept); // comes back here with the size the picture asks for
        return;
    }
    // The rectangle keeps the part of the picture it covered; the fields still describe it.
    if (!sizing_) storeRectangle(canvasRect(geometry(), pictureRect_));
}

void CropWindow::Canvas1_Paint(QPainter& g) {
    if (CropImage.isNull()) return;
    const int cw = canvas_->width(), ch = canvas_->height();
    g.drawPixmap(0, 0, stretched(scaled_, CropImage, canvas_->size()));

    const CropRect r = rectangle();
    // The outside dimmed evenly: four bands that do not overlap.
    g.setPen(Qt::NoPen);
    g.setOpacity(0.5);
    g.fillRect(QRect(0, 0, cw, r.Y), Qt::black);
    g.fillRect(QRect(0, r.Y, r.X, ch), Qt::black);
    g.fillRect(QRect(r.X + r.W, r.Y, cw, ch), Qt::black);
    g.fillRect(QRect(r.X, r.Y + r.H, r.W, ch), Qt::black);

    const QPoint corners[4] = {{r.X, r.Y},
                               {r.X + r.W - kHandle, r.Y},
                               {r.X, r.Y + r.H - kHandle},
                               {r.X + r.W - kHandle, r.Y + r.H - kHandle}};
    g.setOpacity(0.1);
    for (const QPoint& c : corners)
        g.fillRect(QRect(c, QSize(kHandle, kHandle)), Qt::black);
    g.setOpacity(0.8);
    g.setPen(QPen(Qt::white, 1));
    g.setBrush(Qt::NoBrush);
    for (const QPoint& c : corners)
        g.drawRect(QRect(c, QSize(kHandle - 1, kHandle - 1)));
}

bool CropWindow::Canvas1_MouseDown(int x, int y) {
    if (CropImage.isNull() || loading()) return false;
    dragging_ = cropPress(press, rectangle(), x, y);
    return dragging_;
}

void CropWindow::Canvas1_MouseDrag(int x, int y) {
    if (auto r = cropDragStep(press, rectangle(), x, y, keepRatio_->Value(), pictureAspectRatio,
                              canvas_->size())) {
        setRectangle(*r);
        canvas_->update();
    }
    writeBack();
    // Every step the preview can follow: it shows the crop as the fields now hold it.
    settings::refreshPreview();
}

void CropWindow::Canvas1_MouseUp(int, int) {
    dragging_ = false;
    writeBack();
    if (changedInDrag_) {
        changedInDrag_ = false;
        settingsChanged();
    }
}

void CropWindow::RecKeepAspectRatio_Action() {
    if (!keepRatio_->Value() || CropImage.isNull()) return;
    // In picture pixels, where the ratio is the picture's own; the canvas then shows it.
    setPictureRect(keptAspect(pictureRect_, pictureAspectRatio));
    canvas_->update();
    writeBack();
    settings::refreshPreview();
}

void CropWindow::writeBack() {
    const EditorGeometry g = geometry();
    if (!g.valid()) return;
    SettingsWindow* s = SettingsWindow::instance();
    QRect shown = pictureRect_;
    if (cropMode(*s)) {
        cropDPI = currentDpi();
        const int unit = s->encodeUnit()->ListIndex();
        if (const auto texts = cropFieldTexts(pictureSize, pictureRect_, unit, cropDPI)) {
            const auto fields = cropFields(*s);
            for (int i = 0; i < 4; ++i) {
                // Points, never commas, so the fields' comma handler has nothing to do.
                const QSignalBlocker quiet(fields[i]);
                fields[i]->setText((*texts)[i]);
            }
            // The labels give what the engine will cut: the unit may not reach every pixel.
            if (auto written = cropPixelsFromFields(pictureSize, *texts, unit, cropDPI)) shown = *written;
        }
    }
    const auto labels = cropLabels(shown);
    for (int i = 0; i < 4; ++i)
        labels_[i]->setText(labels[i]);
}
