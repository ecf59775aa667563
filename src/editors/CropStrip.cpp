#include "editors/CropStrip.h"

#include <algorithm>

namespace editors {

namespace {

// The designed places, at the editor's designed width.
constexpr QRect kLabels[4] = {{20, 2, 123, 21}, {20, 25, 123, 21}, {170, 2, 140, 21}, {170, 25, 140, 21}};
constexpr QRect kBox(352, 5, 184, 24);
constexpr int kDesignedHeight = 50;
// Closed up: a margin at either side, a gap between columns, rows as designed.
constexpr int kMargin = 8, kGap = 10, kRow = 23, kLabelHeight = 21, kBoxHeight = 24;

} // namespace

CropStripLayout cropStrip(int width, const CropStripSizes& sizes) {
    CropStripLayout l;
    const bool designedFits =
        sizes.label <= kLabels[0].width() && sizes.label <= kLabels[2].width() && sizes.box <= kBox.width();
    if (designedFits && width >= kBox.right() + 1) {
        for (int i = 0; i < 4; ++i)
            l.labels[i] = kLabels[i];
        l.keepRatio = kBox;
        l.height = kDesignedHeight;
        return l;
    }
    const int label = sizes.label, right = width - kMargin;
    const int second = kMargin + label + kGap;
    const bool pairsSideBySide = second + label <= right;
    const bool boxBeside = pairsSideBySide && second + label + kGap + sizes.box <= right;
    // Each pair of labels is a column of two rows; the columns go side by side where they fit.
    const QPoint pairs[2] = {{kMargin, 2},
                             pairsSideBySide ? QPoint(second, 2) : QPoint(kMargin, 2 + 2 * kRow)};
    for (int p = 0; p < 2; ++p) {
        // Label6 and Label7 (Pos X, Pos Y), then Label8 and Label9 (Width, Height).
        l.labels[p] = QRect(pairs[0].x(), pairs[0].y() + p * kRow, label, kLabelHeight);
        l.labels[2 + p] = QRect(pairs[1].x(), pairs[1].y() + p * kRow, label, kLabelHeight);
    }
    const int labelsBottom = l.labels[3].bottom() + 1;
    if (boxBeside) {
        l.keepRatio = QRect(second + label + kGap, kBox.top(), sizes.box, kBoxHeight);
        l.height = kDesignedHeight;
    } else {
        l.keepRatio = QRect(kMargin, labelsBottom + 2, sizes.box, kBoxHeight);
        l.height = l.keepRatio.bottom() + 1 + 2;
    }
    return l;
}

int cropStripMinimumWidth(const CropStripSizes& sizes) {
    return kMargin + std::max(sizes.label, sizes.box) + kMargin;
}

Strip cropStripOf(const CropStripSizes& sizes) {
    return {[sizes](int width) { return cropStrip(width, sizes).height; }, cropStripMinimumWidth(sizes)};
}

} // namespace editors
