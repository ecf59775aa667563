#include "editors/CropGeometry.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <climits>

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
    CropRect rect() const { return {narrow(X), narrow(Y), narrow(W), narrow(H)}; }
};

Wide heightFor(Wide width, double ratio) {
    return Int(double(width) / ratio);
}

} // namespace

int usableDpi(int dpi) {
    return dpi > 0 ? dpi : 72;
}

std::optional<CropRect> cropRectFromFields(const EditorGeometry& g, const std::array<QString, 4>& fields,
                                           int unit, int dpi) {
    if (!g.valid() || unit < Pixels || unit > Centimetre) return std::nullopt;
    const double D = usableDpi(dpi);
    // Left and width run across the canvas, top and height down it.
    auto convert = [&](const QString& text, bool across) {
        const double v = Val(text);
        const double C = across ? g.canvas.width() : g.canvas.height();
        const double P = across ? g.picture.width() : g.picture.height();
        switch (unit) {
        case Pixels:
            return Int(C / (P / v));
        case Percent:
            return Int((C / 100) * v);
        case Inch:
            return Int(C / (P / (v * D)));
        case Millimetre:
            return Int(C / (P / (v / 25.4 * D)));
        default: // Centimetre
            return Int(C / (P / (v * 10 / 25.4 * D)));
        }
    };
    return CropRect{convert(fields[0], true), convert(fields[1], false), convert(fields[2], true),
                    convert(fields[3], false)};
}

std::optional<std::array<QString, 4>> cropFieldTexts(const EditorGeometry& g, const CropRect& r, int unit,
                                                     int dpi) {
    if (unit < Pixels || unit > Centimetre) return std::nullopt;
    const double D = usableDpi(dpi);
    auto text = [&](int v, bool across) {
        const double s = across ? g.sx() : g.sy();
        const double P = across ? g.picture.width() : g.picture.height();
        const double i = s * (v / D);
        switch (unit) {
        case Pixels:
            return Str(Round(s * v));
        case Percent:
            return twoDecimals(P > 0 ? (s * v) / P * 100 : 0);
        case Inch:
            return twoDecimals(i);
        case Millimetre:
            return twoDecimals(i * 25.4);
        default: // Centimetre
            return twoDecimals(i * 25.4 / 10);
        }
    };
    return std::array<QString, 4>{text(r.X, true), text(r.Y, false), text(r.W, true), text(r.H, false)};
}

std::array<QString, 4> openingLabels(const EditorGeometry& g, const CropRect& r) {
    return {QStringLiteral("Pos X: ") + Str(g.sx() * r.X), QStringLiteral("Pos Y: ") + Str(g.sy() * r.Y),
            QStringLiteral("Width: ") + Str(g.sx() * r.W), QStringLiteral("Height: ") + Str(g.sy() * r.H)};
}

std::array<QString, 4> editingLabels(const EditorGeometry& g, const CropRect& r) {
    return {QStringLiteral("Pos X: ") + Str(Int(g.sx() * r.X)),
            QStringLiteral("Pos Y: ") + Str(Int(g.sy() * r.Y)),
            QStringLiteral("Width: ") + Str(Int(g.sx() * r.W)),
            QStringLiteral("Height: ") + Str(Int(g.sy() * r.H))};
}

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
        if (r.X + r.W > cw) r.X = cw - r.W;
        if (r.Y + r.H > ch) r.Y = ch - r.H;
        if (r.X < 1) r.X = 0;
        if (r.Y < 1) r.Y = 0;
    } else if (p.croprecscaleTL) {
        if (!leftOk || !topOk) return std::nullopt;
        r.X = Wide(x) - p.pivotX;
        r.W = p.recwidth - dx;
        if (ratioOn) {
            r.H = heightFor(r.W, ratio);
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

CropRect keptAspect(const CropRect& r, double ratio) {
    if (!(ratio > 0)) return r;
    CropRect out = r;
    out.H = narrow(heightFor(r.W, ratio));
    return out;
}

} // namespace editors
