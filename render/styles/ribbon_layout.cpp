/*
 * Turns one spectrum frame into three overlapping translucent ribbons. For each ribbon the
 * parameters are worked out first, then the edge points are sampled into a scratch list that the
 * ribbons share, and that list feeds both the filled figure and the stroked edge with its knots.
 * Layers are added in order, so a ribbon's edge follows its own fill and ribbon 0 comes before the
 * others.
 */
#include "render/styles/ribbon_layout.h"

#include <cmath>
#include <utility>

#include "render/spectrum_colors.h"

unsigned RibbonSampleCount(int width) { return AreaSampleCount(width, 2u, 180u, 540u); }

// At height 400, ribbon 0 gets base 400 - 72 = 328 and amp 80, ribbon 2 gets base 400 - 184 = 216
// and amp 56: later ribbons sit higher, swing less and wave faster.
RibbonParams RibbonParamsFor(const SpectrumFrameData& frame, int k) {
    const float h = static_cast<float>(frame.height);
    const float fk = static_cast<float>(k);
    return RibbonParams{h - h * (0.18f + 0.14f * fk), h * (0.2f - 0.03f * fk),
                        frame.time * (1.3f + 0.22f * fk) + 1.7f * fk};
}

PointF RibbonPoint(const SpectrumFrameData& frame, unsigned i, unsigned m, float base, float amp, float phase) {
    const float pk = PeakMax(frame, i, m);
    // s stays within 0.58..1, so the wave scales the lift and never turns it over; a zero peak
    // still lifts the edge by at least 0.18 * 0.58, about 0.10 of amp.
    const float s = 0.58f + 0.42f * std::fabs(std::sin(1.71f * static_cast<float>(i) + phase));
    return PointF{SampleX(frame, i, m), base - amp * (0.18f + 0.82f * std::pow(pk, 0.64f)) * s};
}

void LayoutRibbonStyle(const SpectrumFrameData& frame, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const unsigned m = RibbonSampleCount(frame.width);
    const bool horizontal = AreaHorizontalMode();
    scene.Clear();
    // Room for one fill, m - 1 edge lines and two ellipses per knot in each ribbon: m = 540
    // reserves 601 and needs 1 + 539 + 58 = 598.
    scene.layers.reserve(3 * (m + m / kRibbonKnotSpacing * 2 + 1));
    std::vector<PointF>& points = AreaPointScratch();
    points.resize(m);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        const RibbonParams r = RibbonParamsFor(frame, k);
        for (unsigned i = 0; i < m; ++i) points[i] = RibbonPoint(frame, i, m, r.base, r.amp, r.phase);

        PathFigure area = scene.NewFigure();
        area.start = PointF{0.0f, r.base};
        area.segments.reserve(m + 1);
        for (const PointF& p : points) AppendLine(area.segments, p);
        AppendLine(area.segments, PointF{w, r.base});
        const std::size_t figure = scene.AddFigure(std::move(area));

        AreaFill fill = scene.NewFill();
        AreaStopList(GetSettings().spectrumGradient, 0.16f + 0.07f * fk, ColorAtPoint(frame, 0.0f, r.base, 0.22f),
                     ColorAtPoint(frame, w, 0.0f, 0.78f), false, fill.stops);
        // Position 0 on the ribbon's baseline, 1 at the top edge.
        fill.start = horizontal ? PointF{0.0f, 0.0f} : PointF{0.0f, r.base};
        fill.end = horizontal ? PointF{w, 0.0f} : PointF{0.0f, 0.0f};
        scene.AddFillLayer(figure, std::move(fill));

        const float edgeAlpha = 0.92f - 0.14f * fk;
        const float edgeWidth = 1.8f - 0.25f * fk;
        for (unsigned i = 1; i < m; ++i) {
            const PointF a = points[i - 1];
            const PointF b = points[i];
            scene.AddLineLayer(a, b, ColorAtPoint(frame, (a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, edgeAlpha), edgeWidth);
            if (i % kRibbonKnotSpacing == 0) {
                const PointF knot{b.x, b.y - 2.0f};
                scene.AddEllipseLayer(knot, 4.8f - fk, ColorAtPoint(frame, knot.x, knot.y, 0.26f));
                scene.AddEllipseLayer(knot, 1.2f, ColorAtPoint(frame, knot.x, knot.y, 0.94f));
            }
        }
    }
}

AreaScene LayoutRibbonStyle(const SpectrumFrameData& frame) {
    AreaScene scene;
    LayoutRibbonStyle(frame, scene);
    return scene;
}
