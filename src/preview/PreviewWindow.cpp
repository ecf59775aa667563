#include "preview/PreviewWindow.h"

#include "core/AppHooks.h"
#include "core/Translations.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewSnapshot.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDStyle.h"
#include "widgets/SingleWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <stdexcept>

namespace {

const QColor kPanel(38, 38, 40);
constexpr int kPadding = 6;

using Single = widgets::SingleWindow<PreviewWindow>;
QPointer<PreviewWindow>& current() {
    return Single::current();
}

} // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("out"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PreviewCanvas::setPicture(const QImage& picture, const QString& message) {
    picture_ = picture;
    message_ = message;
    update();
}

QRect PreviewCanvas::pictureRect() const {
    return preview::fittedRect(picture_.size(), size());
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPanel);
    if (!picture_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), picture_);
    }
    if (message_.isEmpty()) return;
    p.setFont(hud::font(11));
    const QRect box = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    QRect text = p.boundingRect(box, flags | Qt::AlignBottom, message_);
    if (picture_.isNull()) {
        // Nothing to show: the reason alone, in the middle.
        text.moveCenter(rect().center());
    } else {
        // Over the picture's lower edge, on a dark band that keeps it readable on any picture.
        text.moveBottom(box.bottom());
        p.fillRect(QRect(0, text.top() - kPadding, width(), height() - text.top() + kPadding),
                   QColor(0, 0, 0, 180));
    }
    p.setPen(hud::captionColor(true));
    p.drawText(text, flags, message_);
}

PreviewWindow* PreviewWindow::instance() {
    return Single::get("the preview window is used on the GUI thread only", [] { return new PreviewWindow; });
}

PreviewWindow* PreviewWindow::existing() {
    return current();
}

void PreviewWindow::destroyInstance() {
    Single::destroy();
}

PreviewWindow::PreviewWindow() : QWidget(nullptr) {
    Layout();
    out_ = new PreviewCanvas(this);
    out_->setGeometry(rect());
    scheduler_ = new preview::PreviewScheduler(this);
    connect(scheduler_, &preview::PreviewScheduler::rendered, this, &PreviewWindow::showPicture);
}

PreviewWindow::~PreviewWindow() {
    // The render in work finishes before the window's pictures go.
    delete scheduler_;
}

void PreviewWindow::Layout() {
    setWindowTitle(Translations::_Preview());
    // A floating utility panel: title, close, minimise and maximise buttons, resizable.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    resize(600, 424);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setVisible(false);
}

void PreviewWindow::open() {
    const bool wasHidden = !isVisible();
    setVisible(true);
    initialise();
    show();
    raise();
    if (wasHidden) {
        placeBesideSettings();
        // Again once the picture has sized the window.
        placeWithNextPicture_ = true;
    }
}

void PreviewWindow::initialise() {
    const QString path = settings::firstSelectedImagePath();
    if (path.isEmpty()) return;
    path_ = path;
    scheduler_->request(preview::currentRequest(path_), true);
}

void PreviewWindow::Update() {
    if (path_.isEmpty()) return;
    scheduler_->request(preview::currentRequest(path_), false);
}

bool PreviewWindow::togglePreview() {
    return settings::PreviewToggle::instance().togglePreview();
}

QImage PreviewWindow::previewImage() const {
    return out_->picture();
}

QString PreviewWindow::message() const {
    return out_->message();
}

void PreviewWindow::showPicture(const preview::PreviewPicture& picture) {
    last_ = picture;
    // An unreadable file clears the picture before: the canvas then says why.
    out_->setPicture(picture.image, picture.message);
    if (!picture.image.isNull() && (picture.image.size() != shownSize_ || placeWithNextPicture_)) {
        // Only a new size resizes: a window the user sized stays so while sliders move.
        shownSize_ = picture.image.size();
        sizeToPicture(shownSize_);
    }
    if (placeWithNextPicture_) {
        placeWithNextPicture_ = false;
        placeBesideSettings();
    }
    Q_EMIT pictureShown();
}

QRect PreviewWindow::availableArea() const {
    const SettingsWindow* settings = SettingsWindow::existing();
    const QScreen* s = settings && settings->isVisible() ? settings->screen() : screen();
    return s ? s->availableGeometry() : QRect(0, 0, 1600, 1000);
}

void PreviewWindow::sizeToPicture(QSize picture) {
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    resize(preview::windowSizeFor(picture, availableArea().size() - frame));
}

void PreviewWindow::placeBesideSettings() {
    const SettingsWindow* settings = SettingsWindow::existing();
    if (!settings || !settings->isVisible()) return;
    const QSize frame = frameGeometry().size().expandedTo(size());
    move(preview::placeBeside(settings->frameGeometry(), frame, availableArea()));
}

bool PreviewWindow::Event_CancelClose(bool appQuitting) {
    setVisible(false);
    return !appQuitting;
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(Single::quitting() || AppHooks::isQuitting() || QCoreApplication::closingDown()))
        event->ignore();
    else
        event->accept();
}

void PreviewWindow::resizeEvent(QResizeEvent*) {
    // The canvas is the window's whole inside, never wider or taller.
    out_->setGeometry(rect());
}
