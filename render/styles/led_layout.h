// Where the LED block styles (ids 0-3) put their blocks and lines and in which
// colours, as a list of shapes in drawing order. Pure: the Direct2D routines
// in led_styles.cpp only draw the list.
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/bar_shapes.h"
#include "ui/draw_geometry.h"

// A block is a rounded rectangle (corner radius kLedCornerRadius); a line
// runs from (box.left, box.top) to (box.right, box.bottom).
struct LedShape {
    bool line = false;
    RectF box;
    float strokeWidth = 0.0f;
    ColorF color;
};

constexpr float kLedCornerRadius = 2.0f;

// Appends the shapes of style 0, 1, 2 or 3 to out (other ids append nothing).
void LayoutLedStyle(int style, const SpectrumFrameData& frame, const LedBlocks& blocks, std::vector<LedShape>& out);

// The block count of a stack of styles 0 and 1: max(1, h lv^0.82) / pitch,
// truncated, 0..32.
int LedStackCount(float height, float level, float pitch);
