#include "editors/CropWindow.h"

#include "editors/EditorPanel.h"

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

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>

using namespace editors;

namespace {

QPointer<CropWindow>& current() {
    static QPointer<CropWindow> w;
    return w;
}

// The label strip above the canvas: the canvas is the window less these 50 pixels, both where the
// fields are turned into the rectangle and where it is painted and written back.
constexpr int kStrip = kHeightAllowance;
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
}

CropWindow::~CropWindow() {
    if (current() == this) current() = nullptr;
}

void CropWindow::Layout() {
    setUpPanel(*this, Translations::_Crop(), QSize(556, 320));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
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
    const QRect places[4] = {{20, 2, 123, 21}, {20, 25, 123, 21}, {170, 2, 140, 21}, {170, 25, 140, 21}};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(texts[i]), this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setTextFormat(Qt::PlainText);
        l->setFont(settings::labelFont(settings::LabelFont::System));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        l->setGeometry(places[i]);
        labels_[i] = l;
    }

    keepRatio_ = new HUDCheckbox(this);
    keepRatio_->setObjectName(QStringLiteral("RecKeepAspectRatio"));
    keepRatio_->setCaption(Translations::_KeepAspectRatio());
    keepRatio_->setValue(false);
    keepRatio_->setGeometry(352, 5, 184, 24);
    connect(keepRatio_, &HUDCheckbox::Action, this, &CropWindow::RecKeepAspectRatio_Action);
    keepRatio_->open();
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

void CropWindow::setRectangle(const CropRect& r) {
    GlobalProperties::croprecX = r.X;
    GlobalProperties::croprecY = r.Y;
    GlobalProperties::croprecwidth = r.W;
    GlobalProperties::croprecheight = r.H;
    const EditorGeometry g = geometry();
    pictureRect_ = QRectF(r.X * g.sx(), r.Y * g.sy(), r.W * g.sx(), r.H * g.sy());
}

int CropWindow::currentDpi() const {
    SettingsWindow* s = SettingsWindow::instance();
    return usableDpi(s->encodedpi()->ListIndex() == 1 ? settings::newDPI(*s) : imageDpi_);
}

void CropWindow::InitialiseCropping() {
    EditorRequest request;
    request.path = settings::firstSelectedImagePath();
    job_->request(request);
    show();
    raise();
    activateWindow();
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

    // Sized for the new picture; the rectangle is placed afterwards, not carried over.
    sizing_ = true;
    resize(600, height());
    resize(width(), editorHeight(width(), pictureAspectRatio));
    sizing_ = false;

    SettingsWindow* s = SettingsWindow::instance();
    if (cropMode(*s)) {
        std::array<QString, 4> texts;
        const auto fields = cropFields(*s);
        for (int i = 0; i < 4; ++i)
            texts[i] = fields[i]->text();
        if (auto r = cropRectFromFields(geometry(), texts, s->encodeUnit()->ListIndex(), cropDPI))
            setRectangle(*r);
    }
    setRectangle(rectangle()); // the part of the picture it covers, also when the fields were not read
    canvas_->update();
    const auto shown = openingLabels(geometry(), rectangle());
    for (int i = 0; i < 4; ++i)
        labels_[i]->setText(shown[i]);
    show();
    raise();
    Q_EMIT ready();
}

void CropWindow::resizeEvent(QResizeEvent*) {
    Event_Resizing();
}

void CropWindow::Event_Resizing() {
    canvas_->setGeometry(0, kStrip, width(), std::max(0, height() - kStrip));
    scaled_ = QPixmap();
    if (pictureAspectRatio > 0) {
        const int h = editorHeight(width(), pictureAspectRatio);
        if (h != height()) {
            resize(width(), h); // comes back here with the height the picture asks for
            return;
        }
        // The rectangle keeps the part of the picture it covered; the fields still describe it.
        const EditorGeometry g = geometry();
        if (g.valid() && !sizing_) {
            GlobalProperties::croprecX = Int(pictureRect_.x() / g.sx());
            GlobalProperties::croprecY = Int(pictureRect_.y() / g.sy());
            GlobalProperties::croprecwidth = Int(pictureRect_.width() / g.sx());
            GlobalProperties::croprecheight = Int(pictureRect_.height() / g.sy());
        }
    }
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
    return cropPress(press, rectangle(), x, y);
}

void CropWindow::Canvas1_MouseDrag(int x, int y) {
    if (auto r = cropDragStep(press, rectangle(), x, y, keepRatio_->Value(), pictureAspectRatio,
                              canvas_->size())) {
        setRectangle(*r);
        canvas_->update();
    }
    writeBack();
}

void CropWindow::Canvas1_MouseUp(int, int) {
    writeBack();
}

void CropWindow::RecKeepAspectRatio_Action() {
    if (!keepRatio_->Value() || CropImage.isNull()) return;
    setRectangle(keptAspect(rectangle(), pictureAspectRatio));
    canvas_->update();
    writeBack();
}

void CropWindow::writeBack() {
    const EditorGeometry g = geometry();
    if (!g.valid()) return;
    const CropRect r = rectangle();
    const auto shown = editingLabels(g, r);
    for (int i = 0; i < 4; ++i)
        labels_[i]->setText(shown[i]);
    SettingsWindow* s = SettingsWindow::instance();
    if (!cropMode(*s)) return;
    cropDPI = currentDpi();
    const auto texts = cropFieldTexts(g, r, s->encodeUnit()->ListIndex(), cropDPI);
    if (!texts) return;
    const auto fields = cropFields(*s);
    for (int i = 0; i < 4; ++i) {
        // Points, never commas, so the fields' comma handler has nothing to do.
        const QSignalBlocker quiet(fields[i]);
        fields[i]->setText((*texts)[i]);
    }
}
