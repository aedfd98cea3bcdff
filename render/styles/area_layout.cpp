/*
 * Turns a frame's bar levels into vector scenes: figures, plus fill and stroke layers that refer
 * to them by index, plus separate line layers. Each layout takes one point per bar, runs a smooth
 * curve through the points and uses it for filled areas and for open outlines. The points live in
 * the shared buffer from AreaPointScratch, so one curve must be consumed before the next is
 * gathered. The end points sit on a fixed baseline whatever the levels are.
 */
#include "render/styles/area_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/spectrum_colors.h"

namespace {

// x of point i of n spread over the width: both ends on the window's edges,
// a single point in the middle.
float SpreadX(const SpectrumFrameData& f, unsigned i) {
    // With 5 points and width 800 they fall at 0, 200, 400, 600 and 800. The early return also
    // avoids dividing by zero for one bar.
    const float w = static_cast<float>(f.width);
    if (f.barCount < 2) return 0.5f * w;
    return static_cast<float>(i) * w / static_cast<float>(f.barCount - 1);
}

// Inner points have a neighbour on each side, which is why HillY may read i - 1. Adding to i
// rather than subtracting from the count avoids unsigned wrap-around.
bool IsEndPoint(const SpectrumFrameData& f, unsigned i) { return i == 0 || i + 1 >= f.barCount; }

}  // namespace

// ---- style 4: the hill

float HillX(const SpectrumFrameData& frame, unsigned i) { return SpreadX(frame, i); }

float HillY(const SpectrumFrameData& frame, unsigned i) {
    const float h = static_cast<float>(frame.height);
    if (IsEndPoint(frame, i)) return 0.72f * h;
    const unsigned k = std::min(frame.barCount - 1, i + 1);
    const int sum = BarLevel(frame, i - 1) + 2 * BarLevel(frame, i) + BarLevel(frame, k);
    // Levels 100, 200, 100 sum to 600 with the doubled middle, so v is 150 / 255 = 0.588 and y
    // about 0.44 h. Silence gives 0.92 h and full level 0.10 h, so quiet inner points dip below
    // the 0.72 h ends.
    const float v = static_cast<float>(sum) * 0.25f / 255.0f;
    return h - h * (0.08f + 0.82f * v);
}

void LayoutHillStyle(const SpectrumFrameData& frame, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    const float yB = 0.72f * h;
    // The points serve both the area and the outline, so the buffer must not be refilled before
    // the second AppendSmoothCurve. front() relies on barCount being at least 1.
    std::vector<PointF>& points = AreaPointScratch();
    points.clear();
    for (unsigned i = 0; i < frame.barCount; ++i) points.push_back(PointF{HillX(frame, i), HillY(frame, i)});

    scene.Clear();
    PathFigure area = scene.NewFigure();
    area.start = PointF{0.0f, h};
    AppendLine(area.segments, points.front());
    AppendSmoothCurve(points, area.segments);
    AppendLine(area.segments, PointF{w, h});
    const std::size_t areaFigure = scene.AddFigure(std::move(area));

    AreaFill fill = scene.NewFill();
    AreaStopList(GetSettings().spectrumGradient, 1.0f, ColorAtPoint(frame, 0.0f, h, 1.0f),
                 ColorAtPoint(frame, w, 0.0f, 1.0f), false, fill.stops);
    // The stops are filled either way; outside the horizontal mode the fill is marked striped and
    // gets stripe colours as well.
    if (AreaHorizontalMode()) {
        fill.end = PointF{w, 0.0f};
    } else {
        fill.striped = true;
        AreaStripeColors(1.0f, fill.stripeColors);
    }
    scene.AddFillLayer(areaFigure, std::move(fill));

    PathFigure outline = scene.NewFigure();
    outline.start = points.front();
    outline.filled = false;
    outline.closed = false;
    AppendSmoothCurve(points, outline.segments);
    const std::size_t outlineFigure = scene.AddFigure(std::move(outline));
    const ColorF line = GradientColorAt(0.5f, 220.0f / 255.0f);
    scene.AddStrokeLayer(outlineFigure, GradientColorAt(0.5f, 105.0f / 255.0f), 7.0f);  // soft glow
    scene.AddStrokeLayer(outlineFigure, line, 2.2f);
    // Side edges in the outline's brush; half of each falls outside the window.
    scene.AddLineLayer(PointF{0.0f, h}, PointF{0.0f, yB}, line, 2.6f, false);
    scene.AddLineLayer(PointF{w, h}, PointF{w, yB}, line, 2.6f, false);
}

AreaScene LayoutHillStyle(const SpectrumFrameData& frame) {
    AreaScene scene;
    LayoutHillStyle(frame, scene);
    return scene;
}

// ---- style 5: the curve and its reflection

float CurvePointX(const SpectrumFrameData& frame, unsigned i) { return SpreadX(frame, i); }

float CurveHeight(const SpectrumFrameData& frame, unsigned i) {
    const float h = static_cast<float>(frame.height);
    // The lift grows from 1 at the first bar to 2.1 at the last, and the power below raises low
    // levels most in proportion. Index 8 of 17 bars at level 64 gives 0.35 * 1.55 = 0.54 h.
    const float lift = 1.0f + 1.1f * static_cast<float>(i) / static_cast<float>(std::max(1u, frame.barCount - 1));
    const float level = static_cast<float>(BarLevel(frame, i)) / 255.0f;
    return h * std::min(0.92f, std::pow(level, 0.76f) * lift);
}

float UpperCurveY(const SpectrumFrameData& frame, unsigned i) {
    const float yB = 0.68f * static_cast<float>(frame.height);
    // At the 0.92 h cap of CurveHeight a point climbs 0.386 h, to 0.294 h from the top.
    return IsEndPoint(frame, i) ? yB : yB - 0.42f * CurveHeight(frame, i);
}

float ReflectionCurveY(const SpectrumFrameData& frame, unsigned i) {
    const float yB = 0.68f * static_cast<float>(frame.height);
    // The same heights at about a quarter of the upper scale, growing downwards: at most 0.68 h +
    // 0.101 h = 0.781 h.
    return IsEndPoint(frame, i) ? yB : yB + 0.11f * CurveHeight(frame, i);
}

namespace {

// Appends to out without clearing it or setting a start point; the caller's figure has to supply
// the start.
void AddCurveThrough(const SpectrumFrameData& frame, float (*curveY)(const SpectrumFrameData&, unsigned),
                     std::vector<PathSegment>& out) {
    std::vector<PointF>& points = AreaPointScratch();
    points.clear();
    for (unsigned i = 0; i < frame.barCount; ++i) points.push_back(PointF{CurvePointX(frame, i), curveY(frame, i)});
    AppendSmoothCurve(points, out);
}

// A figure from (0, yB) along one of the two curves; closed back along the
// baseline when filled.
PathFigure CurveFigure(const SpectrumFrameData& frame, bool above, bool filled, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const float yB = 0.68f * static_cast<float>(frame.height);
    PathFigure figure = scene.NewFigure();
    figure.start = PointF{0.0f, yB};
    figure.filled = filled;
    figure.closed = filled;
    if (above)
        AddBezierCurveAbove(frame, figure.segments);
    else
        AddBezierCurveBelow(frame, figure.segments);
    // With two or more bars the last point is already (w, yB); the line matters for a single bar,
    // whose point lies in the middle.
    if (filled) AppendLine(figure.segments, PointF{w, yB});
    return figure;
}

}  // namespace

void AddBezierCurveAbove(const SpectrumFrameData& frame, std::vector<PathSegment>& out) {
    AddCurveThrough(frame, UpperCurveY, out);
}

void AddBezierCurveBelow(const SpectrumFrameData& frame, std::vector<PathSegment>& out) {
    AddCurveThrough(frame, ReflectionCurveY, out);
}

void LayoutCurveStyle(const SpectrumFrameData& frame, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    const float yB = 0.68f * h;
    const bool horizontal = AreaHorizontalMode();
    const GradientStops& gradient = GetSettings().spectrumGradient;
    scene.Clear();
    // A linear fill of the palette from start to end.
    auto gradientFill = [&](float alpha, const ColorF& f0, const ColorF& f1, bool transparentEnd, PointF start,
                            PointF end) {
        AreaFill fill = scene.NewFill();
        AreaStopList(gradient, alpha, f0, f1, transparentEnd, fill.stops);
        fill.start = start;
        fill.end = end;
        return fill;
    };

    const std::size_t upper = scene.AddFigure(CurveFigure(frame, true, true, scene));
    // In the horizontal mode the gradient crosses the window; otherwise it rises from the baseline
    // to the top edge, so higher parts of the curve get later stops.
    scene.AddFillLayer(upper, gradientFill(168.0f / 255.0f, ColorAtPoint(frame, 0.0f, yB, 150.0f / 255.0f),
                                           ColorAtPoint(frame, w, 0.0f, 190.0f / 255.0f), false,
                                           horizontal ? PointF{0.0f, 0.0f} : PointF{0.0f, yB},
                                           horizontal ? PointF{w, 0.0f} : PointF{0.0f, 0.0f}));
    const std::size_t upperLine = scene.AddFigure(CurveFigure(frame, true, false, scene));
    scene.AddStrokeLayer(upperLine, ColorAtPoint(frame, 0.5f * w, 0.2f * h, 150.0f / 255.0f), 5.0f);
    scene.AddStrokeLayer(upperLine, ColorAtPoint(frame, 0.5f * w, 0.18f * h, 245.0f / 255.0f), 1.25f);

    const std::size_t reflection = scene.AddFigure(CurveFigure(frame, false, true, scene));
    // The end colour has alpha 0. Outside the horizontal mode the gradient runs down to h, but the
    // points end at 0.781 h, so the reflection covers only about its first third.
    scene.AddFillLayer(reflection, gradientFill(72.0f / 255.0f, ColorAtPoint(frame, 0.0f, yB, 78.0f / 255.0f),
                                                ColorAtPoint(frame, w, h, 0.0f), true, PointF{0.0f, yB},
                                                horizontal ? PointF{w, yB} : PointF{0.0f, h}));
    const std::size_t reflectionLine = scene.AddFigure(CurveFigure(frame, false, false, scene));
    scene.AddStrokeLayer(reflectionLine, ColorAtPoint(frame, 0.5f * w, 0.95f * h, 70.0f / 255.0f), 1.2f);

    // Each side edge takes the colour at its own foot, so in the horizontal mode they get palette
    // positions 0 and 1; the hill's two edges share one colour.
    scene.AddLineLayer(PointF{0.0f, h}, PointF{0.0f, yB}, ColorAtPoint(frame, 0.0f, yB, 230.0f / 255.0f), 2.0f);
    scene.AddLineLayer(PointF{w, h}, PointF{w, yB}, ColorAtPoint(frame, w, yB, 230.0f / 255.0f), 2.0f);
}

AreaScene LayoutCurveStyle(const SpectrumFrameData& frame) {
    AreaScene scene;
    LayoutCurveStyle(frame, scene);
    return scene;
}
