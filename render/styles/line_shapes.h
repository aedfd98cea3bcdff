// One drawing call of the line styles (neon and wave-line families), as the
// pure layouts list them in drawing order. Pure: no Windows header;
// DrawLineStyleShapes (line_shape_drawing.h) draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/draw_geometry.h"

enum class LineStyleShapeKind : std::uint8_t {
    Line,     // DrawLine from p0 to p1, stroke width `size`
    Ellipse,  // FillEllipse centred on p0, both radii `size`
    Rect,     // FillRectangle from p0 (top left) to p1 (bottom right)
};

struct LineStyleShape {
    LineStyleShapeKind kind = LineStyleShapeKind::Line;
    // Drawn with the brush as the shape before it left it (color repeats it): no recolouring.
    bool sameBrush = false;
    PointF p0;
    PointF p1;
    float size = 0.0f;
    ColorF color;
};

inline void AddLine(std::vector<LineStyleShape>& out, PointF a, PointF b, float width, const ColorF& color,
                    bool sameBrush = false) {
    LineStyleShape s;
    s.kind = LineStyleShapeKind::Line;
    s.sameBrush = sameBrush;
    s.p0 = a;
    s.p1 = b;
    s.size = width;
    s.color = color;
    out.push_back(s);
}

inline void AddDot(std::vector<LineStyleShape>& out, PointF centre, float radius, const ColorF& color,
                   bool sameBrush = false) {
    LineStyleShape s;
    s.kind = LineStyleShapeKind::Ellipse;
    s.sameBrush = sameBrush;
    s.p0 = centre;
    s.size = radius;
    s.color = color;
    out.push_back(s);
}
