// What the area styles (ids 4, 5, 21, 22) share: their scenes of path
// figures, fills and the strokes drawn over them, in drawing order; the
// palette as gradient stops, the 96-stripe fill, the smooth curve through
// sample points and the samples of the dense outlines. Pure: the *_layout.cpp
// files of these styles build the scenes; DrawAreaScene (area_shape_drawing.h)
// draws them.
#pragma once

#include <cstddef>
#include <vector>

#include "core/app_settings.h"
#include "render/spectrum_levels.h"
#include "ui/draw_geometry.h"

// A gradient stop of an area fill: position 0..1, straight colour.
struct AreaStop {
    float position = 0.0f;
    ColorF color;
};
using AreaStops = std::vector<AreaStop>;

// The palette as stops of alpha `alpha`, padded with copies of its end colours
// at 0 and 1; an empty palette gives {0: f0, 1: f1}. transparentEnd makes the
// stop at position 1 transparent (only where the palette was not empty).
// The first form fills `out`, reusing its buffer.
void AreaStopList(const GradientStops& gradient, float alpha, const ColorF& f0, const ColorF& f1, bool transparentEnd,
                  AreaStops& out);
AreaStops AreaStopList(const GradientStops& gradient, float alpha, const ColorF& f0, const ColorF& f1,
                       bool transparentEnd);

// The striped fill paints an area as 96 horizontal stripes, each clipped to it.
constexpr int kAreaStripeCount = 96;
// Stripe i of a w x h window: height h / 96, one pixel of overlap with the
// next; the last one reaches h exactly.
RectF AreaStripeRect(int i, float w, float h);
// Palette position of stripe i: the palette's end at the top, its start at the bottom.
float AreaStripePosition(int i);

// One segment of a figure: a straight line to `end`, or a cubic Bezier with
// control points c1, c2.
struct PathSegment {
    bool bezier = false;
    PointF c1;
    PointF c2;
    PointF end;
};

// One figure of a path geometry, begun at `start`.
struct PathFigure {
    PointF start;
    bool filled = true;  // D2D1_FIGURE_BEGIN_FILLED, else hollow
    bool closed = true;  // D2D1_FIGURE_END_CLOSED, else open
    std::vector<PathSegment> segments;
};

// Beziers through points[1..] starting at the current point points[0]: each
// control point lies 0.34 of the segment's width beside its end, so every
// point has a horizontal tangent. Fewer than two points add nothing.
void AppendSmoothCurve(const std::vector<PointF>& points, std::vector<PathSegment>& out);
void AppendLine(std::vector<PathSegment>& out, PointF to);

// How an area is filled: a linear gradient of `stops` from start to end, or
// (striped) stripe i in stripeColors[i].
struct AreaFill {
    bool striped = false;
    AreaStops stops;
    PointF start;
    PointF end;
    std::vector<ColorF> stripeColors;  // kAreaStripeCount entries when striped
};

// One drawing call of a scene.
struct AreaLayer {
    enum Kind {
        kFill,     // fills[fill] over figures[figure]
        kStroke,   // DrawGeometry of figures[figure], `width` wide
        kLine,     // DrawLine from a to b, `width` wide
        kEllipse,  // FillEllipse centred on a with radii `width`
    };
    Kind kind = kFill;
    std::size_t figure = 0;
    std::size_t fill = 0;
    ColorF color;
    // false: draw with the brush as it is (the previous layer's colour).
    bool setColor = true;
    float width = 0.0f;
    PointF a;
    PointF b;
};

// Each figure becomes one path geometry; a layer whose geometry cannot be
// made is left out, the others are still drawn.
//
// A scene laid out again (the LayoutXxxStyle forms that take one) is cleared
// first and reuses the lists of its figures and fills: built through
// NewFigure and NewFill, the same style's next frame allocates nothing.
struct AreaScene {
    std::vector<PathFigure> figures;
    std::vector<AreaFill> fills;
    std::vector<AreaLayer> layers;

    // Empties the scene and keeps the lists of its figures and fills for the next frame.
    void Clear();
    // A figure or fill whose lists are kept ones, emptied (new ones while none is kept).
    PathFigure NewFigure();
    AreaFill NewFill();

    std::size_t AddFigure(PathFigure figure);
    void AddFillLayer(std::size_t figure, AreaFill fill);
    void AddStrokeLayer(std::size_t figure, const ColorF& color, float width);
    void AddLineLayer(PointF a, PointF b, const ColorF& color, float width, bool setColor = true);
    void AddEllipseLayer(PointF centre, float radius, const ColorF& color);

private:
    // Kept in the reverse order of their figures and fills, so that each goes
    // back to the figure or fill of the same place.
    std::vector<std::vector<PathSegment>> spareSegments_;
    std::vector<AreaStops> spareStops_;
    std::vector<std::vector<ColorF>> spareStripeColors_;
};

// Stripe colours GradientColorAt(AreaStripePosition(i), 1) with the given
// alpha; the first form fills `out`, reusing its buffer.
void AreaStripeColors(float alpha, std::vector<ColorF>& out);
std::vector<ColorF> AreaStripeColors(float alpha);
// Only the horizontal colour mode fills along a gradient line given by the
// style; the vertical, radial and unknown modes fill otherwise.
bool AreaHorizontalMode();

// The points of an area's outline as a layout computes them, kept for their
// buffer: one list per thread, used by one layout at a time.
std::vector<PointF>& AreaPointScratch();

// The densely sampled areas (styles 21 and 22): perPixel samples per pixel of
// the width (none for a width below 1), within least..most.
unsigned AreaSampleCount(int width, unsigned perPixel, unsigned least, unsigned most);
// x of sample i of m: the first at 0, the last at w.
float SampleX(const SpectrumFrameData& frame, unsigned i, unsigned m);
