/*
 * Reads a picture's properties, turns them into lines of text and shows them in a box whose arrow
 * points at the mouse. ShowPOPUP1() drives it: readImageInfo() fills an ImageInfo, the text and
 * its height are worked out from the same optional fields, and AttachedWindow picks its side,
 * takes over the finished view and paints the outline. GlobalProperties::PopupShown blocks a
 * second popup, GlobalProperties::m holds the current one, and the main window's timer is started
 * last.
 */
#include "app/ImageInfoPopup.h"

#include "app/MainWindow.h"
#include "batch/GlobalFunctions.h"
#include "core/GlobalProperties.h"
#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

ImageInfo readImageInfo(const QString& path) {
    ImageInfo info;
    const QFileInfo file(path);
    info.extension = file.suffix();
    // A negative size would wrap to a huge number in the unsigned field, so it is raised to 0
    // first.
    info.fileSize = std::uint64_t(std::max<qint64>(0, file.size()));
    const imaging::ImageSource source(path);
    const platform::DictionaryRef props = source.isValid() ? source.propertiesAtIndex(0) : nullptr;
    // Without properties the result still carries the extension and size; the rest keeps its
    // defaults, so orientation 1 reads "Normal".
    if (!props) return info;
    using namespace imaging;
    bool ok = false;
    // The width decides for both sizes: if it cannot be converted, both stay 0.
    if (const int w = props->lookup(Key::PixelWidth).toInt(&ok); ok) {
        info.width = w;
        info.height = props->lookup(Key::PixelHeight).toInt();
    }
    // Only a density the file stores: the reader gives none for a file without one.
    if (const double dpi = props->lookup(Key::DPIWidth).toDouble(&ok); ok && dpi > 0)
        info.dpi = int(std::lround(dpi));
    info.colorModel = props->lookup(Key::ColorModel).toString();
    info.profileName = props->lookup(Key::ProfileName).toString();
    info.hasAlpha = props->lookup(Key::HasAlpha).toBool();
    if (const int o = props->lookup(Key::Orientation).toInt(&ok); ok) info.orientation = o;
    return info;
}

QString orientationText(int orientation) {
    switch (orientation) {
    case 2:
        return QStringLiteral("Image flipped");
    case 3:
        return QStringLiteral("Rotated 180°");
    case 4:
        return QStringLiteral("Image flipped, Rotated 180°");
    case 5:
        return QStringLiteral("Image flipped, Rotated CW 90°");
    case 6:
        return QStringLiteral("Rotated 90° CCW");
    case 7:
        return QStringLiteral("Image flipped, Rotated CCW 90°");
    case 8:
        return QStringLiteral("Rotated 90° CW");
    default:
        return QStringLiteral("Normal");
    }
}

// Six lines are always there and share the fixed 95 pixels of imageInfoTextHeight(); a further
// line here needs room added there, or the label cuts it off.
QString imageInfoText(const ImageInfo& info) {
    QStringList lines;
    lines << QStringLiteral("Kind: ") + info.extension.toUpper();
    lines << QStringLiteral("Dimensions: %1x%2").arg(info.width).arg(info.height);
    lines << QStringLiteral("Orientation: ") + orientationText(info.orientation);
    lines << QStringLiteral("Color space: ") + info.colorModel;
    if (!info.profileName.isEmpty()) lines << QStringLiteral("Color Profile: ") + info.profileName;
    if (info.dpi != 0) lines << QStringLiteral("Depth: %1 DPI").arg(info.dpi);
    lines << (info.hasAlpha ? QStringLiteral("Alpha Channel: Yes") : QStringLiteral("Alpha Channel: No"));
    lines << QStringLiteral("Filesize: ") + GlobalFunctions::ConvertToMB(info.fileSize);
    return lines.join(QLatin1Char('\n'));
}

int imageInfoTextHeight(const ImageInfo& info) {
    // A profile name may take two lines in the narrow field.
    return 95 + (info.dpi != 0 ? 20 : 0) + (info.profileName.isEmpty() ? 0 : 30);
}

// The box ------------------------------------------------------------------------------------

AttachedWindow::AttachedWindow(QWidget* view, QPoint anchor, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("ImageInfoPopup"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const int m = kViewMargin;
    const QSize box = view->size() + QSize(2 * m, 2 * m);
    const QSize room = parent ? parent->size() : QSize(box.width(), box.height() + kArrowHeight + kDistance);
    // The side is chosen by the room there is: below the point, else above it.
    below_ = anchor.y() + kDistance + kArrowHeight + box.height() <= room.height() ||
             anchor.y() - kDistance - kArrowHeight - box.height() < 0;
    // The inner max keeps the upper limit at 0 or more when the box is wider than the window,
    // since std::clamp needs ordered limits.
    const int left = std::clamp(anchor.x() - box.width() / 2, 0, std::max(0, room.width() - box.width()));
    // For a box 173 high, a point at y 400 and a window 480 high, below would end at 598, so the
    // box goes above with its top at 400 - 10 - 15 - 173 = 202.
    const int top = below_ ? anchor.y() + kDistance : anchor.y() - kDistance - kArrowHeight - box.height();
    setGeometry(left, top, box.width(), box.height() + kArrowHeight);
    // Keeps the arrow's base off the rounded corners: 8 + 20 / 2 = 18. A point at x 5 gives left 0
    // and a tip at x 18, not 5.
    const int reach = kCornerRadius + kArrowBaseWidth / 2;
    tip_ = QPoint(std::clamp(anchor.x() - left, reach, box.width() - reach), below_ ? 0 : height());
    view->setParent(this);
    view->move(m, m + (below_ ? kArrowHeight : 0));
    // The effect fades the box together with the view inside it; Qt's own window opacity acts only
    // on top-level windows.
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(kAlpha);
    setGraphicsEffect(effect_);
}

qreal AttachedWindow::opacity() const {
    return effect_->opacity();
}

void AttachedWindow::setOpacity(qreal opacity) {
    effect_->setOpacity(std::clamp<qreal>(opacity, 0, 1));
}

void AttachedWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half its width is kept free on each side or the widget's
    // edge would cut the border.
    const qreal b = kBorderWidth / 2.0;
    const QRectF box =
        QRectF(0, below_ ? kArrowHeight : 0, width(), height() - kArrowHeight).adjusted(b, b, -b, -b);
    QPainterPath path;
    path.addRoundedRect(box, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    // The arrow's base reaches one pixel into the box so that the two shapes overlap and unite
    // into one outline, with no line between them.
    const qreal baseY = below_ ? box.top() + 1 : box.bottom() - 1;
    const qreal tipY = below_ ? b : height() - b;
    arrow.moveTo(tip_.x() - kArrowBaseWidth / 2.0, baseY);
    arrow.lineTo(tip_.x(), tipY);
    arrow.lineTo(tip_.x() + kArrowBaseWidth / 2.0, baseY);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(Qt::white, kBorderWidth));
    p.setBrush(Qt::black);
    p.drawPath(path);
}

// Showing it ---------------------------------------------------------------------------------

namespace GlobalFunctions {

void ShowPOPUP1(int x, int y, const QString& file) {
    MainWindow* main = MainWindow::existing();
    if (!main || GlobalProperties::PopupShown) return;
    GlobalProperties::PopupShown = true;

    const ImageInfo info = readImageInfo(file);
    // A box left from before is forgotten and hidden at once, but deleted only when control is
    // back in the event loop.
    if (auto* old = qobject_cast<QWidget*>(GlobalProperties::m.data())) {
        GlobalProperties::m.clear();
        old->hide();
        old->deleteLater();
    }

    const int textHeight = imageInfoTextHeight(info);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ImageInfoView"));
    view->resize(190, textHeight + 20);
    auto* text = new QLabel(imageInfoText(info), view);
    text->setObjectName(QStringLiteral("ImageInfoText"));
    text->setGeometry(10, 10, 170, textHeight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    // A profile name comes from the file; as plain text, any markup in it is shown as written.
    text->setTextFormat(Qt::PlainText);
    text->setAutoFillBackground(true);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, Qt::black);
    text->setPalette(pal);
    QFont f = text->font();
    // The size is in pixels because the heights from imageInfoTextHeight() are pixels too.
    f.setPixelSize(12);
    text->setFont(f);

    auto* popup = new AttachedWindow(view, QPoint(x, y), main);
    GlobalProperties::m = popup;
    popup->show();
    popup->raise();

    QTimer* timer = main->PopupTimer();
    // start() uses the interval the main window gave the timer, and starts the count afresh if it
    // is already running.
    timer->setSingleShot(true);
    timer->start();
}

} // namespace GlobalFunctions
