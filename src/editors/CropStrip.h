#pragma once
// The strip above the crop editor's canvas: the four labels (Pos X over Pos Y, Width over Height)
// and the Keep Aspect Ratio box. From the designed width on they stand where designed, in a strip
// 50 pixels high; narrower, they close up, the box goes on a row of its own under the labels where
// the labels leave it no room, and each pair of labels under the other where even the labels do
// not fit side by side. Every text stays whole at every width from minimumWidth() on. Pure values;
// any thread.

#include "editors/EditorPlacement.h"

#include <QRect>

#include <array>

namespace editors {

// What the texts need: the widest label text and the box with its whole caption.
struct CropStripSizes {
    int label = 123;
    int box = 184;
};

struct CropStripLayout {
    std::array<QRect, 4> labels; // Label6 .. Label9: Pos X, Pos Y, Width, Height
    QRect keepRatio;
    int height = 50;
};

CropStripLayout cropStrip(int width, const CropStripSizes& sizes);
// The narrowest window that shows every text whole.
int cropStripMinimumWidth(const CropStripSizes& sizes);
// The strip as the editor's size and placement rules take it.
Strip cropStripOf(const CropStripSizes& sizes);

} // namespace editors
