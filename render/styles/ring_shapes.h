// The primitives of the ring-centred styles (radial, particle, ripple, network
// and nebula styles) as plain records in drawing order, and the helpers these
// families share. Pure: their *_layout.cpp files append the shapes;
// DrawRingShapes (ring_shape_drawing.h) draws them with the frame brush, one
// SetBrushColor per colour change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/spectrum_levels.h"
#include "ui/draw_geometry.h"

enum class RingShapeKind : std::uint8_t {
    Line,          // p[0] to p[1], stroke width, flat caps
    Disc,          // filled ellipse at p[0], radii radius
    Circle,        // stroked ellipse at p[0], radii radius, stroke width
    Quad,          // closed filled figure p[0] p[1] p[2] p[3]
    GradientDisc,  // disc at p[0] filled by the six-stop centre gradient (CentreDiskStops)
};

struct RingShape {
    RingShapeKind kind = RingShapeKind::Disc;
    // Line only: after setting the colour, drawn with the frame's default brush.
    bool defaultBrush = false;
    std::array<PointF, 4> p{};
    float radius = 0.0f;
    float width = 0.0f;
    ColorF color;  // unused by GradientDisc
};

using RingShapes = std::vector<RingShape>;

// Single-precision constants of the ring styles.
constexpr float kRingPi = 3.1415927f;
constexpr float kRingTwoPi = 6.2831855f;
constexpr float kRingTop = -1.5707964f;  // -pi/2: straight up, y points down

inline void AddLine(RingShapes& out, PointF a, PointF b, float width, const ColorF& color, bool defaultBrush = false) {
    RingShape s;
    s.kind = RingShapeKind::Line;
    s.defaultBrush = defaultBrush;
    s.p[0] = a;
    s.p[1] = b;
    s.width = width;
    s.color = color;
    out.push_back(s);
}

inline void AddDisc(RingShapes& out, PointF centre, float radius, const ColorF& color) {
    RingShape s;
    s.kind = RingShapeKind::Disc;
    s.p[0] = centre;
    s.radius = radius;
    s.color = color;
    out.push_back(s);
}

inline void AddCircle(RingShapes& out, PointF centre, float radius, float width, const ColorF& color) {
    RingShape s;
    s.kind = RingShapeKind::Circle;
    s.p[0] = centre;
    s.radius = radius;
    s.width = width;
    s.color = color;
    out.push_back(s);
}

// Colour positions 0, 0.2 ... 1 and their palette colours at full alpha.
struct CentreStop {
    float position = 0.0f;
    ColorF color;
};
std::array<CentreStop, 6> CentreDiskStops();

// Segment i (0..95) of a segment ring of radius r around the ring centre:
// from angle -pi/2 + 2pi i/96 to -pi/2 + 2pi (i+1)/96.
void SegmentEnds(const SpectrumFrameData& frame, int i, float r, PointF& a, PointF& b);
// All 96 segments of radius r, segment i in GradientColorAt(i/96, alpha).
void AddSegmentRing(const SpectrumFrameData& frame, float r, float alpha, float width, RingShapes& out);

// Energy of styles 13, 17 and 19: (Level01(0) + Level01(n - 1) + Level01(n / 2)) / 3,
// summed in that order.
float RingEnergy(const SpectrumFrameData& frame);

// Pseudo-random fraction of a sine: fmod(sin(x) * 43758.547, 1), between -1
// and 1 (fmod keeps the sign).
float SineHash(float x);
