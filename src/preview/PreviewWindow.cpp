#include "preview/PreviewWindow.h"

#include "batch/MainWindowLink.h"
#include "core/AppHooks.h"
#include "core/FileList.h"
#include "core/Translations.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewSnapshot.h"
#include "settings/EngineSources.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDStyle.h"
#include "widgets/SingleWindow.h"
#include "widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <stdexcept>

namespace {

const QColor kPanel(38, 38, 40);
constexpr int kPadding = 6;
// Transparency shows as the usual light checkerboard, which no photograph's dark corner matches.
constexpr int kChecker = 8;
const QColor kCheckerLight(204, 204, 204), kCheckerDark(153, 153, 153);
// Before a picture has sized the window: the window's first size.
const QSize kFirstSize(600, 424);

using Single = widgets::SingleWindow<PreviewWindow>;
QPointer<PreviewWindow>& current() {
    return Single::current();
}

void checkerboard(QPainter& p, const QRect& area) {
    p.save();
    p.setClipRect(area);
    p.fillRect(area, kCheckerLight);
    for (int y = area.top(); y <= area.bottom(); y += kChecker)
        for (int x = area.left() + (((y - area.top()) / kChecker) % 2) * kChecker; x <= area.right();
             x += 2 * kChecker)
            p.fillRect(QRect(x, y, kChecker, kChecker), kCheckerDark);
    p.restore();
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
        const QRect at = pictureRect();
        if (picture_.hasAlphaChannel()) checkerboard(p, at);
        // Only a picture not rendered for this canvas (a resize whose render is still in work)
        // is scaled here.
        if (at.size() != picture_.size()) p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(at, picture_);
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
    windowframe::onFramed(*this, [this] { fitFrame(); });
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
    asked_ = kFirstSize;
    resize(kFirstSize);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setVisible(false);
}

void PreviewWindow::floatOverMainWindow() {
    // Transient for the main window, as the settings window is: a click there does not bury it.
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    QWidget* top = main ? main->widget() : nullptr;
    if (!top || parentWidget() == top || isVisible()) return;
    setParent(top, windowFlags());
}

void PreviewWindow::open() {
    const bool wasHidden = !isVisible();
    if (wasHidden) {
        floatOverMainWindow();
        // A window opened again follows its picture again.
        userSized_ = false;
    }
    followSettings();
    followList();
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
    scheduler_->request(requestFor(path_), true);
}

void PreviewWindow::Update() {
    if (path_.isEmpty()) return;
    scheduler_->request(requestFor(path_), false);
}

preview::PreviewRequest PreviewWindow::requestFor(const QString& path) const {
    preview::PreviewRequest r = preview::currentRequest(path);
    r.followed = !userSized_;
    if (userSized_) {
        r.room = out_->size();
    } else {
        const QSize extra = frameExtra();
        const QSize wanted = (shownSize_.isValid() ? shownSize_ : kFirstSize) + extra;
        r.room = freeArea(wanted).size() - extra;
    }
    return r;
}

void PreviewWindow::followSettings() {
    SettingsWindow* w = SettingsWindow::existing();
    if (!w || followed_ == w) return;
    followed_ = w;
    // Every control the batch reads asks for a pass; the handlers' own requests for the same
    // picture are dropped by the scheduler.
    settings::followEngineSources(*w, this, [this] {
        if (isVisible()) Update();
    });
}

void PreviewWindow::followList() {
    batch::MainWindowLink* main = batch::MainWindowLink::current();
    FileList* files = main ? main->files() : nullptr;
    if (!files || list_ == files) return;
    if (list_) list_->disconnect(this);
    list_ = files;
    connect(files, &FileList::entriesRemoved, this, &PreviewWindow::entriesRemoved);
}

void PreviewWindow::entriesRemoved(const QVector<quint64>&) {
    if (path_.isEmpty() || !list_) return;
    for (const FileList::Entry& e : list_->entries())
        if (e.path == path_) return; // still in the list (added twice, one removed)
    // The photo shown is no longer one the batch converts: it goes, with any pass in work.
    scheduler_->cancel();
    path_.clear();
    last_ = preview::PreviewPicture();
    out_->setPicture(QImage(), QStringLiteral("No image file selected to preview"));
    Q_EMIT pictureShown();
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
    if (!picture.image.isNull() && !userSized_ &&
        (picture.image.size() != shownSize_ || size() != picture.image.size().expandedTo(minimumSize()) ||
         placeWithNextPicture_)) {
        shownSize_ = picture.image.size();
        sizeToPicture(shownSize_);
        if (!placeWithNextPicture_) keepBesideSettings();
    }
    if (placeWithNextPicture_) {
        placeWithNextPicture_ = false;
        placeBesideSettings();
    }
    Q_EMIT pictureShown();
}

QRect PreviewWindow::screenArea() const {
    const SettingsWindow* settings = SettingsWindow::existing();
    const QScreen* s = settings && settings->isVisible() ? settings->screen() : screen();
    return s ? s->availableGeometry() : QRect(0, 0, 1600, 1000);
}

QRect PreviewWindow::freeArea(QSize frame) const {
    const SettingsWindow* settings = SettingsWindow::existing();
    const QRect screen = screenArea();
    if (!settings || !settings->isVisible()) return screen;
    return preview::freeSide(windowframe::frame(*settings), frame, screen);
}

QSize PreviewWindow::frameExtra() const {
    // Before the window manager has framed it, the frame it gives the program's other windows.
    const QMargins m = windowframe::expected(*this);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void PreviewWindow::sizeToPicture(QSize picture) {
    const QSize extra = frameExtra();
    // The picture was rendered to fit the free side; the minimum size aside, the window is it.
    asked_ = preview::windowSizeFor(picture, freeArea(picture + extra).size() - extra);
    resize(asked_);
}

void PreviewWindow::placeBesideSettings() {
    const SettingsWindow* settings = SettingsWindow::existing();
    if (settings && settings->isVisible())
        move(preview::placeBeside(windowframe::frame(*settings), size() + frameExtra(), screenArea()));
    windowframe::keepInside(*this);
}

void PreviewWindow::keepBesideSettings() {
    // A window that grew with its picture over the settings window or off the screen goes back
    // beside it; one the user moved elsewhere stays, its frame on the screen.
    const SettingsWindow* settings = SettingsWindow::existing();
    const QRect frame = windowframe::expectedFrame(*this);
    if (settings && settings->isVisible() &&
        (frame.intersects(windowframe::frame(*settings)) || !screenArea().contains(frame)))
        placeBesideSettings();
    else
        windowframe::keepInside(*this);
}

void PreviewWindow::fitFrame() {
    // Sized and placed with the frame the program's other windows have: its own may be larger.
    if (!userSized_ && shownSize_.isValid()) {
        const QSize before = size();
        sizeToPicture(shownSize_);
        // Less room than the picture was rendered for: again for the window as it now is.
        if (size() != before) Update();
    }
    keepBesideSettings();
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
    if (size() == asked_) return;
    // Sized by the user (or the window manager): the picture is rendered for the canvas now.
    userSized_ = true;
    asked_ = size();
    if (isVisible()) Update();
}
