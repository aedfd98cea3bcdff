#include "render/styles/ribbon_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/spectrum_colors.h"

namespace {

unsigned Width(int width) { return width > 0 ? static_cast<unsigned>(width) : 0u; }

// The sample points of a frame, kept for their buffer.
std::vector<PointF>& PointScratch() {
    thread_local std::vector<PointF> points;
    return points;
}

}  // namespace

unsigned JaggedSampleCount(int width) { return std::min(720u, std::max(240u, 3u * Width(width))); }

unsigned RibbonSampleCount(int width) { return std::min(540u, std::max(180u, 2u * Width(width))); }

float SampleX(const SpectrumFrameData& frame, unsigned i, unsigned m) {
    return static_cast<float>(i) * static_cast<float>(frame.width) / static_cast<float>(std::max(1u, m - 1));
}

// ---- style 21: the jagged area with its teeth

PointF JaggedPoint(const SpectrumFrameData& frame, unsigned i, unsigned m) {
    const float h = static_cast<float>(frame.height);
    const float pk = PeakMax(frame, i, m);
    const float s = 0.72f + 0.28f * std::fabs(std::sin(2.41f * static_cast<float>(i) + frame.time * (2.4f + 3.0f * pk)));
    return PointF{SampleX(frame, i, m), h - h * (0.12f + 0.8f * std::pow(pk, 0.58f)) * s};
}

float JaggedToothLength(const SpectrumFrameData& frame, unsigned i, unsigned m) {
    const float pk = PeakMax(frame, i, m);
    const float s2 =
        0.55f + 0.45f * std::fabs(std::sin(3.17f * static_cast<float>(i) + frame.time * (1.8f + 2.2f * pk)));
    return 2.0f + pk * (8.0f + 22.0f * s2);
}

void LayoutJaggedStyle(const SpectrumFrameData& frame, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    const unsigned m = JaggedSampleCount(frame.width);
    const bool horizontal = AreaHorizontalMode();
    std::vector<PointF>& points = PointScratch();
    points.clear();
    for (unsigned i = 0; i < m; ++i) points.push_back(JaggedPoint(frame, i, m));

    scene.Clear();
    scene.layers.reserve(m + 1);
    PathFigure area = scene.NewFigure();
    area.start = PointF{0.0f, h};
    area.segments.reserve(m + 1);
    for (const PointF& p : points) AppendLine(area.segments, p);
    AppendLine(area.segments, PointF{w, h});
    const std::size_t figure = scene.AddFigure(std::move(area));

    const float stopAlpha = 232.0f / 255.0f;
    AreaFill fill = scene.NewFill();
    AreaStopList(GetSettings().spectrumGradient, stopAlpha, ColorAtPoint(frame, 0.0f, h, 240.0f / 255.0f),
                 ColorAtPoint(frame, w, 0.0f, 210.0f / 255.0f), false, fill.stops);
    if (horizontal) {
        fill.end = PointF{w, 0.0f};
    } else {
        fill.striped = true;
        AreaStripeColors(stopAlpha, fill.stripeColors);
    }
    scene.AddFillLayer(figure, std::move(fill));

    for (unsigned i = 0; i < m; ++i) {
        const PointF p = points[i];
        const float pk = PeakMax(frame, i, m);
        const float q = horizontal ? static_cast<float>(i) / static_cast<float>(std::max(1u, m - 1))
                                   : std::clamp((h - p.y) / h, 0.0f, 1.0f);
        scene.AddLineLayer(PointF{p.x, p.y - JaggedToothLength(frame, i, m)}, p,
                           GradientColorAt(q, (138.0f + 117.0f * pk) / 255.0f), 0.85f);
    }
}

AreaScene LayoutJaggedStyle(const SpectrumFrameData& frame) {
    AreaScene scene;
    LayoutJaggedStyle(frame, scene);
    return scene;
}

// ---- style 22: three woven ribbons

RibbonParams RibbonParamsFor(const SpectrumFrameData& frame, int k) {
    const float h = static_cast<float>(frame.height);
    const float fk = static_cast<float>(k);
    return RibbonParams{h - h * (0.18f + 0.14f * fk), h * (0.2f - 0.03f * fk), frame.time * (1.3f + 0.22f * fk) + 1.7f * fk};
}

PointF RibbonPoint(const SpectrumFrameData& frame, unsigned i, unsigned m, float base, float amp, float phase) {
    const float pk = PeakMax(frame, i, m);
    const float s = 0.58f + 0.42f * std::fabs(std::sin(1.71f * static_cast<float>(i) + phase));
    return PointF{SampleX(frame, i, m), base - amp * (0.18f + 0.82f * std::pow(pk, 0.64f)) * s};
}

void LayoutRibbonStyle(const SpectrumFrameData& frame, AreaScene& scene) {
    const float w = static_cast<float>(frame.width);
    const unsigned m = RibbonSampleCount(frame.width);
    const bool horizontal = AreaHorizontalMode();
    scene.Clear();
    scene.layers.reserve(3 * (m + m / kRibbonKnotSpacing * 2 + 1));
    std::vector<PointF>& points = PointScratch();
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
            scene.AddLineLayer(a, b, ColorAtPoint(frame, (a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, edgeAlpha),
                               edgeWidth);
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
