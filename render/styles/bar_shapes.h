// The shapes of the bar styles (the gradient and effect bars, the simple and
// stage bars) as plain records in drawing order, and the block settings that
// the LED and bar styles read. Pure: the *_layout.cpp files of these families
// append the shapes; DrawBarShapes (bar_shape_drawing.h) draws them.
#pragma once

#include <array>

#include "core/app_settings.h"
#include "ui/draw_geometry.h"

// Block settings as floats (AppSettings::barBlockHeight, ...VerticalGap,
// ...Width, ...HorizontalGap).
struct LedBlocks {
    float height = 7.0f;
    float verticalGap = 4.0f;
    float width = 34.0f;
    float horizontalGap = 7.0f;
};

LedBlocks LedBlocksFromSettings(const AppSettings& settings);

// Place of bar i across a row of n: 0 for the first, 1 for the last, 0.5 for
// a bar alone.
inline float BarFraction(unsigned i, unsigned n) {
    return n < 2 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
}

enum class BarShapeKind : unsigned char {
    FillRect,           // box
    FillRoundedRect,    // box, corner radii radiusX / radiusY
    FillEllipse,        // centre, radii
    DrawEllipse,        // centre, radii, strokeWidth
    DrawLine,           // centre to end, strokeWidth
    BarGradientRect,    // box; FillBarGradient(box, barX, barLevel, color.a)
    LinearRoundedRect,  // box, corner radii; stops from (0, gradientStart) to (0, gradientEnd)
    RadialEllipse,      // centre, radii; stops from the centre out to the radii
};

struct BarGradientStop {
    float position = 0.0f;
    ColorF color;
};

// Solid shapes are drawn in color through the frame brush; gradient shapes
// use their stops (gamma 2.2, clamp).
struct BarShape {
    BarShapeKind kind = BarShapeKind::FillRect;
    RectF box;
    PointF center;
    PointF end;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    float strokeWidth = 0.0f;
    ColorF color;
    float barX = 0.0f;
    float barLevel = 0.0f;
    float gradientStart = 0.0f;
    float gradientEnd = 0.0f;
    int stopCount = 0;
    std::array<BarGradientStop, 3> stops{};
};

// Builders of the shapes above.
inline BarShape FillRectShape(const RectF& box, const ColorF& color) {
    BarShape s;
    s.box = box;
    s.color = color;
    return s;
}
inline BarShape FillRoundedShape(const RectF& box, float radius, const ColorF& color) {
    BarShape s = FillRectShape(box, color);
    s.kind = BarShapeKind::FillRoundedRect;
    s.radiusX = radius;
    s.radiusY = radius;
    return s;
}
inline BarShape FillEllipseShape(PointF center, float rx, float ry, const ColorF& color) {
    BarShape s;
    s.kind = BarShapeKind::FillEllipse;
    s.center = center;
    s.radiusX = rx;
    s.radiusY = ry;
    s.color = color;
    return s;
}
inline BarShape DrawEllipseShape(PointF center, float rx, float ry, float strokeWidth, const ColorF& color) {
    BarShape s = FillEllipseShape(center, rx, ry, color);
    s.kind = BarShapeKind::DrawEllipse;
    s.strokeWidth = strokeWidth;
    return s;
}
inline BarShape LineShape(PointF from, PointF to, float strokeWidth, const ColorF& color) {
    BarShape s;
    s.kind = BarShapeKind::DrawLine;
    s.center = from;
    s.end = to;
    s.strokeWidth = strokeWidth;
    s.color = color;
    return s;
}
// FillBarGradient(box, x, level, alpha).
inline BarShape BarGradientShape(const RectF& box, float x, float level, float alpha) {
    BarShape s;
    s.kind = BarShapeKind::BarGradientRect;
    s.box = box;
    s.barX = x;
    s.barLevel = level;
    s.color.a = alpha;
    return s;
}
