// The shape lists of all style families in one record, laid out by style id.
// Pure: each family's Direct2D routine draws its own list. The lists keep
// their buffers from one frame to the next, so that after its first frames a
// style lays out a frame without a heap allocation.
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/area_shapes.h"
#include "render/styles/bar_shapes.h"
#include "render/styles/led_layout.h"
#include "render/styles/line_shapes.h"
#include "render/styles/ring_shapes.h"

struct StyleShapes {
    int style = -1;                     // the style laid out last
    std::vector<LedShape> led;          // 0-3
    std::vector<BarShape> bars;         // 9, 15, 16, 18, 20, 27-36
    RingShapes rings;                   // 6-8, 11-14, 17, 19
    std::vector<LineStyleShape> lines;  // 10, 23-26, 37-49
    AreaScene area;                     // 4, 5, 21, 22
};

// Lays out style 0..49 into its family's list, emptied first (other ids lay
// out nothing). A style other than the last one laid out first lets go of
// every list's buffers, so that only the current style's stay allocated.
// Only styles 0-3, 20 and 27-36 read the blocks.
void LayoutStyleShapes(int style, const SpectrumFrameData& frame, const LedBlocks& blocks, StyleShapes& shapes);
