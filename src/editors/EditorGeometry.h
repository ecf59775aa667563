#pragma once
// The geometry both editors share: a canvas that shows the picture stretched over it, and the
// mapping between canvas pixels and the picture's own pixels (its upright size in the file, which
// the crop fields and the watermark percentages refer to). Pure values and functions; any thread.

#include <QSize>
#include <QString>

#include <functional>

namespace editors {

// A real stored as a whole number, as the editors do it everywhere: the nearest whole number,
// halves away from zero; NaN gives 0, values beyond the Int32 range saturate. Rounding (not
// dropping the fraction) lets a field written from the rectangle bring back the same rectangle.
int Int(double x);

// The text a field is written with so that the engine reads it back as wanted: of the
// two-decimal values around exact (each made into text by format), the one that read takes as
// wanted, else the one it takes as the nearest value; ties go to the value closest to exact.
QString textReadAs(long long wanted, double exact, const std::function<QString(double)>& format,
                   const std::function<long long(const QString&)>& read);

// The editors keep their height at Int(width / ratio) + strip while the user sizes them, so the
// canvas keeps the picture's proportions: the crop editor's strip is its 50-pixel label strip
// above the canvas, the watermark-position editor has none. A ratio that is not positive (no
// picture yet) gives 0: no rule.
constexpr int kHeightAllowance = 50;
int editorHeight(int width, double pictureAspectRatio, int strip = kHeightAllowance);

struct EditorGeometry {
    QSize canvas;  // the canvas in pixels
    QSize picture; // the picture's upright size in its file

    bool valid() const { return !canvas.isEmpty() && !picture.isEmpty(); }
    // Picture pixels per canvas pixel, across and down.
    double sx() const { return canvas.width() > 0 ? double(picture.width()) / canvas.width() : 0; }
    double sy() const { return canvas.height() > 0 ? double(picture.height()) / canvas.height() : 0; }
    double aspectRatio() const {
        return picture.height() > 0 ? double(picture.width()) / picture.height() : 0;
    }
};

} // namespace editors
