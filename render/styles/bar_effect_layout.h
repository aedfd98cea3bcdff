// Where the gradient and effect bar styles (ids 9, 15, 16, 18, 20) put their
// shapes and in which colours, as a list in drawing order. Pure: the Direct2D
// routines in bar_effect_styles.cpp only draw the list. The shape record is
// shared with the simple and stage bar styles (stage_bar_layout.h).
#pragma once

#include <array>
#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/led_layout.h"
#include "ui/draw_geometry.h"

enum class BarShapeKind : unsigned char {
  FillRect,          // box
  FillRoundedRect,   // box, corner radii radiusX / radiusY
  FillEllipse,       // centre, radii
  DrawEllipse,       // centre, radii, strokeWidth
  DrawLine,          // centre to end, strokeWidth
  BarGradientRect,   // box; FillBarGradient(box, barX, barLevel, color.a)
  LinearRoundedRect, // box, corner radii; stops from (0, gradientStart) to (0,
                     // gradientEnd)
  RadialEllipse,     // centre, radii; stops from the centre out to the radii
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
inline BarShape FillRectShape(const RectF &box, const ColorF &color) {
  BarShape s;
  s.box = box;
  s.color = color;
  return s;
}
inline BarShape FillRoundedShape(const RectF &box, float radius,
                                 const ColorF &color) {
  BarShape s = FillRectShape(box, color);
  s.kind = BarShapeKind::FillRoundedRect;
  s.radiusX = radius;
  s.radiusY = radius;
  return s;
}
inline BarShape FillEllipseShape(PointF center, float rx, float ry,
                                 const ColorF &color) {
  BarShape s;
  s.kind = BarShapeKind::FillEllipse;
  s.center = center;
  s.radiusX = rx;
  s.radiusY = ry;
  s.color = color;
  return s;
}
inline BarShape DrawEllipseShape(PointF center, float rx, float ry,
                                 float strokeWidth, const ColorF &color) {
  BarShape s = FillEllipseShape(center, rx, ry, color);
  s.kind = BarShapeKind::DrawEllipse;
  s.strokeWidth = strokeWidth;
  return s;
}
inline BarShape LineShape(PointF from, PointF to, float strokeWidth,
                          const ColorF &color) {
  BarShape s;
  s.kind = BarShapeKind::DrawLine;
  s.center = from;
  s.end = to;
  s.strokeWidth = strokeWidth;
  s.color = color;
  return s;
}
// FillBarGradient(box, x, level, alpha).
inline BarShape BarGradientShape(const RectF &box, float x, float level,
                                 float alpha) {
  BarShape s;
  s.kind = BarShapeKind::BarGradientRect;
  s.box = box;
  s.barX = x;
  s.barLevel = level;
  s.color.a = alpha;
  return s;
}

// Appends the shapes of style 9, 15, 16, 18 or 20 (other ids append nothing).
// Only style 20 reads the blocks (height and vertical gap).
void LayoutBarEffectStyle(int style, const SpectrumFrameData &frame,
                          const LedBlocks &blocks, std::vector<BarShape> &out);

// Style 20: slots per column, clamp(trunc(0.78 h / pitch), 3, 32), with the
// pitch max(2, blockHeight + verticalGap).
int ParticleSlotCount(float height, float blockHeight, float verticalGap);
// Style 20: particles of a column, lv S rounded to the nearest, 0..S.
int ParticleCount(float level, int slots);
