/*
 * Converts a crop rectangle between field texts, picture pixels and canvas coordinates, and moves
 * or resizes it under the mouse. Field texts are read by the engine's own crop code, and texts
 * written here are tested against that same reading, so editor and engine agree on the pixels. For
 * dragging, cropPress() must come first: it records in CropPress which part was grabbed and the
 * starting sizes, and cropDragStep() works out each new rectangle from that record. Sums are taken
 * in 64 bits and saturated on the way back to int.
 */
#include "editors/CropGeometry.h"

#include "engine/FilterChain.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace editors {

using platform::Round;
using platform::Str;
using platform::Val;

namespace {

// Sums of field values that may be huge are taken in 64 bits and stored back saturated.
using Wide = long long;
int narrow(Wide v) {
    return int(std::clamp<Wide>(v, INT_MIN, INT_MAX));
}

// A value written with two decimals.
QString twoDecimals(double v) {
    return Str(Round(v * 100) / 100);
}

// The rectangle in 64 bits while a drag step works on it.
struct Rect64 {
    Wide X, Y, W, H;
    explicit Rect64(const CropRect& r) : X(r.X), Y(r.Y), W(r.W), H(r.H) {}
    // Each field saturates separately, so X + W of the result may still exceed an int; add them as
    // Wide.
    CropRect rect() const { return {narrow(X), narrow(Y), narrow(W), narrow(H)}; }
};

// The ratio is width over height and must be positive, which callers check first. A width of 300
// at ratio 1.5 gives 200.
Wide heightFor(Wide width, double ratio) {
    return Int(double(width) / ratio);
}

} // namespace

int usableDpi(int dpi) {
    return dpi > 0 ? dpi : 72;
}

namespace {

// The engine's own reading of crop fields: its crop rectangle for these texts.
engine::CropRequest engineCrop(QSize picture, const std::array<QString, 4>& fields, int unit, int dpi) {
    // The fields come in the order left, top, width, height, which is also the index order of
    // component().
    engine::EngineSettings s;
    s.encodeResolution = 2;
    s.encodeUnit = unit;
    s.encodedpi = 0; // the DPI is the one given, whichever the settings chose
    s.encodeCropPosX = fields[0];
    s.encodeCropPosY = fields[1];
    s.encodeCropWidth = fields[2];
    s.encodeCropHeight = fields[3];
    engine::FileWork work;
    work.dpi = usableDpi(dpi);
    return engine::cropRequest(s, work, picture.width(), picture.height());
}

long long component(const engine::CropRequest& r, int i) {
    const long long v[4] = {r.left, r.top, r.width, r.height};
    return v[i];
}

} // namespace

// Gives nullopt for a unit outside the enumerated range and when the engine reports that no crop
// applies.
std::optional<QRect> cropPixelsFromFields(QSize picture, const std::array<QString, 4>& fields, int unit,
                                          int dpi) {
    if (unit < Pixels || unit > Centimetre) return std::nullopt;
    const engine::CropRequest r = engineCrop(picture, fields, unit, dpi);
    if (!r.applies) return std::nullopt;
    return QRect(narrow(r.left), narrow(r.top), narrow(r.width), narrow(r.height));
}

std::optional<std::array<QString, 4>> cropFieldTexts(QSize picture, const QRect& px, int unit, int dpi) {
    if (unit < Pixels || unit > Centimetre) return std::nullopt;
    const double D = usableDpi(dpi);
    const int wanted[4] = {px.x(), px.y(), px.width(), px.height()};
    std::array<QString, 4> out;
    for (int i = 0; i < 4; ++i) {
        const int v = wanted[i];
        if (unit == Pixels) {
            out[i] = Str(v);
            continue;
        }
        // Even indexes are X and width, measured against the picture's width; odd ones are Y and
        // height. With a width of 800, 200 pixels become 25 percent.
        const double P = (i % 2 == 0) ? picture.width() : picture.height();
        // At 72 dpi, 144 pixels give 2 inches or 50.8 mm. In cm the value is (14 + 0.5) × 25.4 /
        // 72, about 5.115; both 5.11 and 5.12 read back as 14 tens, so 140 pixels.
        double exact = 0;
        if (unit == Percent)
            exact = P > 0 ? v / P * 100 : 0;
        else if (unit == Inch)
            exact = v / D;
        else if (unit == Millimetre)
            exact = v / D * 25.4;
        else
            // The engine's cm falls on multiples of 10 pixels (its whole number of v × D / 25.4,
            // times 10): aim at the middle of the values it reads as the nearest one.
            exact = (std::round(v / 10.0) + 0.5) * 25.4 / D;
        // The engine reads one of the two-decimal values around the exact one as this pixel, or
        // the nearest pixel it can.
        out[i] = textReadAs(v, exact, twoDecimals, [&](const QString& text) {
            // Only field i carries the candidate text, and only its component is compared; whether
            // the crop applies is not asked.
            std::array<QString, 4> probe{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                         QStringLiteral("0")};
            probe[i] = text;
            return component(engineCrop(picture, probe, unit, dpi), i);
        });
    }
    return out;
}

CropRect canvasRect(const EditorGeometry& g, const QRect& px) {
    if (!g.valid()) return {};
    const double sx = g.sx(), sy = g.sy();
    const long long left = px.x(), top = px.y();
    // Both edges are scaled and the size is their difference, so the far edge lands where its own
    // pixel maps, without adding two separate conversion errors.
    const int X = Int(left / sx), Y = Int(top / sy);
    return {X, Y, Int((left + px.width()) / sx) - X, Int((top + px.height()) / sy) - Y};
}

// Reverses canvasRect(), though not always exactly: at a scale of 4, picture pixel 101 maps to
// canvas 25 and returns as 100.
QRect picturePixels(const EditorGeometry& g, const CropRect& r) {
    if (!g.valid()) return {};
    const double sx = g.sx(), sy = g.sy();
    const int left = Int(r.X * sx), top = Int(r.Y * sy);
    return QRect(left, top, Int((Wide(r.X) + r.W) * sx) - left, Int((Wide(r.Y) + r.H) * sy) - top);
}

std::array<QString, 4> cropLabels(const QRect& px) {
    return {QStringLiteral("Pos X: ") + Str(px.x()), QStringLiteral("Pos Y: ") + Str(px.y()),
            QStringLiteral("Width: ") + Str(px.width()), QStringLiteral("Height: ") + Str(px.height())};
}

// The comparisons are strict. For X = 0 and W = 100 the corner handles cover x from 1 to 9 and 91
// to 99, and the moving area 11 to 89. Edge strips between corners return false, with the mode
// flags already cleared, so a miss also ends any earlier drag.
bool cropPress(CropPress& p, const CropRect& rect, int x, int y) {
    p.cropmove = p.croprecDrag = p.croprecscaleBL = p.croprecscaleBR = p.croprecscaleTL = p.croprecscaleTR =
        false;
    const Rect64 r(rect);
    const Wide right = r.X + r.W, bottom = r.Y + r.H;
    const bool left = r.X < x && x < r.X + 10, top = r.Y < y && y < r.Y + 10;
    const bool rightSide = right - 10 < x && x < right, bottomSide = bottom - 10 < y && y < bottom;
    if (left && top) {
        p.croprecDrag = p.croprecscaleTL = true;
        p.mouse_X = x;
        p.mouse_y = y;
        p.pivotX = p.recLeft = narrow(x - r.X);
        p.recTop = rect.Y;
        p.pivotY = narrow(y - r.Y);
    } else if ((rightSide && bottomSide) || (rightSide && top)) {
        // Bottom-right is tested before top-right, so it wins where small handles overlap.
        (bottomSide ? p.croprecscaleBR : p.croprecscaleTR) = true;
        p.croprecDrag = true;
        p.mouse_X = x;
        p.mouse_y = y;
        p.recLeft = narrow(x - r.X);
        p.recTop = rect.Y;
    } else if (left && bottomSide) {
        p.croprecDrag = p.croprecscaleBL = true;
        p.mouse_X = x;
        p.mouse_y = y;
        p.pivotX = narrow(x - r.X);
        p.pivotY = narrow(y - r.Y);
    } else if (r.X + 10 < x && x < right - 10 && r.Y + 10 < y && y < bottom - 10) {
        p.croprecDrag = p.cropmove = true;
        // For a move, recLeft and recTop are the grab offsets inside the rectangle. In the corner
        // branches that set it, recTop is the top edge itself.
        p.recLeft = narrow(x - r.X);
        p.recTop = narrow(y - r.Y);
    } else {
        return false;
    }
    p.recwidth = rect.W;
    p.recHeight = rect.H;
    return true;
}

std::optional<CropRect> cropDragStep(const CropPress& p, const CropRect& rect, int x, int y, bool keepRatio,
                                     double ratio, QSize canvas) {
    if (!p.croprecDrag) return std::nullopt;
    Rect64 r(rect);
    const Wide cw = canvas.width(), ch = canvas.height();
    // Total travel since the press, applied to the sizes stored then, so steps do not accumulate
    // errors. A move does not use it, and its press leaves mouse_X and mouse_y unset.
    const Wide dx = Wide(x) - p.mouse_X, dy = Wide(y) - p.mouse_y;
    const bool ratioOn = keepRatio && ratio > 0;
    // A resize step is taken only while the mouse is 15 pixels beyond the opposite edges.
    const bool leftOk = x <= r.X + r.W - 15, topOk = y <= r.Y + r.H - 15;
    const bool rightOk = x >= r.X + 15, bottomOk = y >= r.Y + 15;

    if (p.cropmove) {
        r.X = Wide(x) - p.recLeft;
        r.Y = Wide(y) - p.recTop;
        r.W = p.recwidth;
        r.H = p.recHeight;
        // The far edges are checked before the near ones, so a rectangle larger than the canvas
        // ends at 0 and not at a negative position.
        if (r.X + r.W > cw) r.X = cw - r.W;
        if (r.Y + r.H > ch) r.Y = ch - r.H;
        if (r.X < 1) r.X = 0;
        if (r.Y < 1) r.Y = 0;
    } else if (p.croprecscaleTL) {
        if (!leftOk || !topOk) return std::nullopt;
        r.X = Wide(x) - p.pivotX;
        // X and W change by opposite amounts, which holds the right edge. With X = 100, W = 200
        // and a press at 105, moving to 285 gives X = 280 and W = 20.
        r.W = p.recwidth - dx;
        if (ratioOn) {
            r.H = heightFor(r.W, ratio);
            // The height must be known first, as the top is measured up from the bottom edge at
            // the press. From top 50 and height 100, a new height of 80 gives Y = 70.
            r.Y = Wide(p.recTop) + p.recHeight - r.H;
        } else {
            r.Y = Wide(y) - p.pivotY;
            r.H = p.recHeight - dy;
        }
        if (r.X < 1) r.X = 0;
        if (r.Y < 1) r.Y = 0;
        if (r.Y + r.H > ch) r.Y = 0, r.H = ch;
        if (r.X + r.W > cw) r.X = 0, r.W = cw;
    } else if (p.croprecscaleBR) {
        if (!rightOk || !bottomOk) return std::nullopt;
        r.W = p.recwidth + dx;
        r.H = ratioOn ? heightFor(r.W, ratio) : p.recHeight + dy;
        // Shift back first, then cap. On a canvas 300 high, Y = 250 with H = 100 moves to 200; H =
        // 350 gives Y = -50, which the cap turns into 0 with H = 300.
        if (r.Y + r.H > ch) r.Y = ch - r.H;
        if (r.X + r.W > cw) r.X = cw - r.W;
        if (r.H > ch) r.Y = 0, r.H = ch;
        if (r.W > cw) r.X = 0, r.W = cw;
    } else if (p.croprecscaleTR) {
        if (!rightOk || !topOk) return std::nullopt;
        r.W = p.recwidth + dx;
        if (ratioOn) {
            r.H = heightFor(r.W, ratio);
            r.Y = Wide(p.recTop) + p.recHeight - r.H;
        } else {
            r.H = p.recHeight - dy;
            // The top moves by dy as the height shrinks by dy, so the bottom edge stays put.
            r.Y = p.recTop + dy;
        }
        if (r.Y < 1) r.Y = 0;
        if (r.X + r.W > cw) r.X = cw - r.W;
        if (r.W > cw) r.X = 0, r.W = cw;
        if (r.H > ch) r.Y = 0, r.H = ch;
    } else if (p.croprecscaleBL) {
        if (!leftOk || !bottomOk) return std::nullopt;
        r.X = Wide(x) - p.pivotX;
        r.W = p.recwidth - dx;
        r.H = ratioOn ? heightFor(r.W, ratio) : p.recHeight + dy;
        if (r.X < 1) r.X = 0;
        if (r.Y + r.H > ch) r.Y = ch - r.H;
        if (r.W > cw) r.X = 0, r.W = cw;
        if (r.H > ch) r.Y = 0, r.H = ch;
    } else {
        return std::nullopt;
    }
    return r.rect();
}

QRect keptAspect(const QRect& px, double ratio) {
    // Written as a negation so that NaN, like zero or a negative ratio, returns the rectangle
    // unchanged.
    if (!(ratio > 0)) return px;
    QRect out = px;
    // The width decides, and setHeight() moves only the bottom edge.
    out.setHeight(narrow(heightFor(px.width(), ratio)));
    return out;
}

} // namespace editors
