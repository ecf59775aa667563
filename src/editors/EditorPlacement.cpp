/*
 * Computes an editor's size and opening position from plain rectangles, without touching a window.
 * placeEditor cuts the screen area into free parts with freeParts, fits a client size into each
 * through fittedClientSize and widthWithin, and picks the largest. Sizes are fitted as client
 * sizes, so the frame margins come off a part before fitting and go back on for positioning. If no
 * part gives a useful width, the whole area is used.
 */
#include "editors/EditorPlacement.h"

#include "editors/EditorGeometry.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace editors {

namespace {

constexpr int kMinimumCanvas = 64;
// Between the editor and a window it keeps off: their frames do not touch.
constexpr int kGap = 8;

// The largest rectangles of `area` that meet none of the obstacles (each kept kGap away).
QList<QRect> freeParts(const QRect& area, std::initializer_list<QRect> obstacles) {
    // Each obstacle splits every part it meets into up to four strips that run the part's full
    // height or width. The strips may overlap, so that each is as large as possible.
    QList<QRect> parts{area};
    for (QRect o : obstacles) {
        // A null rectangle stands for a window that is not shown and cuts nothing.
        if (o.isNull()) continue;
        o.adjust(-kGap, -kGap, kGap, kGap);
        QList<QRect> next;
        for (const QRect& r : parts) {
            if (!r.intersects(o)) {
                next << r;
                continue;
            }
            // QRect's right and bottom are the last pixels inside, hence the steps of 1: an
            // obstacle grown to x 292..507 in an area 0..999 leaves 0..291 and 508..999.
            if (o.left() > r.left()) next << QRect(r.topLeft(), QPoint(o.left() - 1, r.bottom()));
            if (o.right() < r.right()) next << QRect(QPoint(o.right() + 1, r.top()), r.bottomRight());
            if (o.top() > r.top()) next << QRect(r.topLeft(), QPoint(r.right(), o.top() - 1));
            if (o.bottom() < r.bottom()) next << QRect(QPoint(r.left(), o.bottom() + 1), r.bottomRight());
        }
        // Only the largest: a part inside another (or the same as an earlier one) goes.
        parts.clear();
        for (qsizetype i = 0; i < next.size(); ++i) {
            bool inside = false;
            // Of equal parts the first stays; without the index test they would remove each other.
            for (qsizetype j = 0; j < next.size() && !inside; ++j)
                inside = j != i && next[j].contains(next[i]) && (next[j] != next[i] || j < i);
            if (!inside) parts << next[i];
        }
    }
    return parts;
}

struct Choice {
    QRect part;
    QSize client;
};

int narrowest(const Strip& strip) {
    return std::max(kMinimumCanvas, strip.minimumWidth);
}

} // namespace

// The strip is measured at the same width, as its height may change with it. A ratio that is not
// positive gives height 0, without the strip.
QSize clientSizeAt(int width, double ratio, const Strip& strip) {
    return QSize(width, editorHeight(width, ratio, strip.at(width)));
}

QSize fittedClientSize(double ratio, const Strip& strip, int preferredWidth, QSize room) {
    if (!(ratio > 0) || room.isEmpty()) return {};
    const int w = widthWithin(std::min(preferredWidth, room.width()), ratio, strip, room);
    // widthWithin does not go below the narrowest width even where that overshoots the room, so
    // the result is checked again here. A canvas that rounds to no height, such as 400 wide at
    // ratio 1000, is refused too.
    if (w < narrowest(strip) || w > room.width()) return {};
    const QSize client = clientSizeAt(w, ratio, strip);
    if (client.height() > room.height() || client.height() - strip.at(w) < 1) return {};
    return client;
}

int widthWithin(int width, double ratio, const Strip& strip, QSize room) {
    if (!(ratio > 0) || room.isEmpty()) return width;
    const int least = narrowest(strip);
    // With width 1500, a room of 1200 x 800, ratio 1.5 and a strip of 50, w becomes 1200, then
    // (800 - 50) * 1.5 = 1125, whose height of 750 + 50 just fits.
    int w = std::min(width, room.width());
    // The height the ratio allows (a narrower window has at least this strip), then a pixel less
    // while the rounding or a higher strip still overshoots.
    w = std::min<double>(w, std::floor((room.height() - strip.at(w)) * ratio));
    while (w > least && clientSizeAt(w, ratio, strip).height() > room.height())
        --w;
    // A width asked for below the minimum is kept when it fits, not raised to it.
    return std::max(w, std::min(width, least));
}

QRect placeEditor(const EditorRoom& room) {
    const QSize margins(room.frame.left() + room.frame.right(), room.frame.top() + room.frame.bottom());
    auto best = [&](std::initializer_list<QRect> obstacles) -> std::optional<Choice> {
        std::optional<Choice> found;
        for (const QRect& part : freeParts(room.area, obstacles)) {
            const QSize client =
                fittedClientSize(room.ratio, room.strip, room.preferredWidth, part.size() - margins);
            if (!client.isValid()) continue;
            // The strict comparison keeps the earlier part when two give the same area.
            if (!found || client.width() * client.height() > found->client.width() * found->client.height())
                found = Choice{part, client};
        }
        return found;
    };
    const auto clearOfBoth = best({room.settings, room.preview});
    const auto clearOfSettings = best({room.settings});
    const int useful = std::min(room.preferredWidth, kUsefulCanvas);
    std::optional<Choice> chosen = clearOfSettings;
    // With a preferred width of 600, useful is 300: a 320 wide editor clear of both windows beats
    // a wider one that covers the preview, but a 280 wide one does not.
    if (clearOfBoth && (!clearOfSettings || clearOfBoth->client.width() >= useful)) chosen = clearOfBoth;

    if (chosen && chosen->client.width() < useful) chosen.reset();
    if (!chosen) {
        QSize client =
            fittedClientSize(room.ratio, room.strip, room.preferredWidth, room.area.size() - margins);
        // Not even the narrowest editor fits: that one, its canvas still in proportion.
        if (!client.isValid() && room.ratio > 0)
            client = clientSizeAt(narrowest(room.strip), room.ratio, room.strip);
        // Reached without a ratio: a canvas of minimum height under its strip.
        if (!client.isValid())
            client = QSize(narrowest(room.strip), kMinimumCanvas + room.strip.at(kMinimumCanvas));
        const QSize frame = client + margins;
        QPoint at = room.area.center() - QPoint(frame.width() / 2, frame.height() / 2);
        if (!room.settings.isNull()) {
            // Against the side of the area where the settings window leaves more room.
            const bool right =
                room.area.right() - room.settings.right() >= room.settings.left() - room.area.left();
            // In an area of x 0..1919 a frame 600 wide starts at 1320, so its last column is 1919.
            at.setX(right ? room.area.right() + 1 - frame.width() : room.area.left());
            at.setY(room.area.top());
        }
        return QRect(at + QPoint(room.frame.left(), room.frame.top()), client);
    }
    const QSize frame = chosen->client + margins;
    const QRect& part = chosen->part;
    QPoint at = part.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // Aims for the settings window's centre and top; the clamps then push it into the part. With
    // settings at x 200..799, a part from 808 and a frame 600 wide, 199 becomes 808.
    if (!room.settings.isNull())
        at = QPoint(room.settings.center().x() - frame.width() / 2, room.settings.top());
    // The frame was fitted to this part, so the upper bound is not below the lower one, as
    // std::clamp requires.
    at.setX(std::clamp(at.x(), part.left(), part.right() + 1 - frame.width()));
    at.setY(std::clamp(at.y(), part.top(), part.bottom() + 1 - frame.height()));
    return QRect(at + QPoint(room.frame.left(), room.frame.top()), chosen->client);
}

} // namespace editors
