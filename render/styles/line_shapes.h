// One drawing call of the line styles (neon and wave-line families), as the
// pure layouts list them in drawing order. Pure: no Windows header.
#pragma once

#include <cstdint>

#include "ui/draw_geometry.h"

enum class LineStyleShapeKind : std::uint8_t {
    Line,     // DrawLine from p0 to p1, stroke width `size`
    Ellipse,  // FillEllipse centred on p0, both radii `size`
    Rect,     // FillRectangle from p0 (top left) to p1 (bottom right)
};

struct LineStyleShape {
    LineStyleShapeKind kind = LineStyleShapeKind::Line;
    // Drawn with the brush of the shape before it (color repeats it): no new brush.
    bool sameBrush = false;
    PointF p0;
    PointF p1;
    float size = 0.0f;
    ColorF color;
};
