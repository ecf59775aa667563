/*
 * Shows one picture of a list at a time and decodes it on a worker thread, with at most one decode
 * running. showIndex clears the old picture, raises generation_ and calls load, which either
 * starts a decode or marks one as pending. When a decode finishes, its result is kept only if its
 * generation is still the current one, and then a pending request starts. Painting uses just
 * picture_ and error_, which the GUI thread alone writes.
 */
#include "app/QuickLookPanel.h"

#include "imaging/UprightDecode.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QtConcurrent>

namespace {
const QColor kBackground(30, 30, 32);
// Height of the name strip; load and paintEvent both subtract it, so the decode size matches the
// area painted.
constexpr int kFooter = 28;
} // namespace

QuickLookPanel::QuickLookPanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("QuickLookPanel"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    // Used only without a screen; otherwise the panel takes 70 % of the free area, so 1920 x 1040
    // gives 1344 x 728.
    QSize size(900, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = (QSizeF(screen->availableGeometry().size()) * 0.7).toSize();
    resize(size);
    watcher_ = new QFutureWatcher<std::pair<quint64, Result>>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
        const auto [generation, result] = watcher_->result();
        // Stepping from the first picture to the third during a decode moves the generation from 1
        // to 3: result 1 is dropped, and the pending load goes straight to the third.
        if (generation == generation_) {
            picture_ = result.image;
            error_ = result.error;
            update();
            Q_EMIT pictureShown();
        }
        // The newest request waits while one is in work; start it now.
        if (pending_) {
            pending_ = false;
            load();
        }
    });
}

QuickLookPanel::~QuickLookPanel() {
    // Disconnect before waiting, so the finished handler cannot run on a panel being destroyed.
    // The wait lasts until a running decode ends.
    watcher_->disconnect(this);
    watcher_->waitForFinished();
}

void QuickLookPanel::toggle(const QStringList& paths) {
    if (isVisible())
        hide();
    else
        open(paths);
}

void QuickLookPanel::open(const QStringList& paths) {
    if (paths.isEmpty()) return;
    paths_ = paths;
    show();
    raise();
    activateWindow();
    showIndex(0);
}

void QuickLookPanel::showIndex(int index) {
    // Stepping past either end does nothing; there is no wrap-around.
    if (index < 0 || index >= paths_.size()) return;
    current_ = index;
    setWindowTitle(paths_.size() > 1 ? QStringLiteral("%1 (%2 of %3)")
                                           .arg(QFileInfo(paths_[index]).fileName())
                                           .arg(index + 1)
                                           .arg(paths_.size())
                                     : QFileInfo(paths_[index]).fileName());
    picture_ = QImage();
    error_.clear();
    ++generation_;
    update();
    load();
}

void QuickLookPanel::load() {
    if (watcher_->isRunning()) {
        pending_ = true;
        return;
    }
    // Everything the worker needs is copied here, so it touches no member. The box is in device
    // pixels: a 1344 x 728 panel at ratio 2 asks for 2688 x 1400.
    const quint64 generation = generation_;
    const QString path = paths_.value(current_);
    const qreal dpr = devicePixelRatioF();
    const QSize box = (QSizeF(width(), height() - kFooter) * dpr).toSize();
    watcher_->setFuture(QtConcurrent::run(
        [generation, path, box] { return std::make_pair(generation, loadPreview(path, box)); }));
}

QuickLookPanel::Result QuickLookPanel::loadPreview(const QString& path, QSize box) {
    Result r;
    if (box.isEmpty()) return r;
    // The engine's own decode: upright, reduced on load, and contained against faulty decoders.
    if (const auto pic = imaging::loadUpright(path, box, &r.error)) {
        const QImage shown = imaging::screenImage(pic->image, &r.error);
        if (!shown.isNull())
            r.image = shown.width() > box.width() || shown.height() > box.height()
                          ? shown.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : shown;
    }
    // Gives a failure without a message of its own some text, since paintEvent shows nothing for
    // an empty error.
    if (r.image.isNull() && r.error.isEmpty()) r.error = QStringLiteral("The picture cannot be shown.");
    return r;
}

void QuickLookPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRect area(0, 0, width(), height() - kFooter);
    if (!picture_.isNull()) {
        // Never drawn larger than one picture pixel per screen pixel: 1000 x 500 at ratio 2
        // becomes 500 x 250, centred above the footer.
        const QSizeF s =
            QSizeF(picture_.size())
                .scaled(QSizeF(area.size()).boundedTo(QSizeF(picture_.size()) / devicePixelRatioF()),
                        Qt::KeepAspectRatio);
        const QRectF at(area.left() + (area.width() - s.width()) / 2,
                        area.top() + (area.height() - s.height()) / 2, s.width(), s.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(at, picture_);
    } else if (!error_.isEmpty()) {
        p.setPen(QColor(200, 200, 200));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, error_);
    }
    p.setPen(QColor(200, 200, 200));
    p.drawText(QRect(10, height() - kFooter, width() - 20, kFooter), Qt::AlignVCenter | Qt::AlignHCenter,
               QFileInfo(paths_.value(current_)).fileName());
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Left:
        showIndex(current_ - 1);
        return;
    case Qt::Key_Right:
        showIndex(current_ + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
