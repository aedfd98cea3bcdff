/*
 * Samples the spectrum into one jagged outline, fills the area beneath it and then stands a line
 * on each sample. The outline points are computed once into a borrowed scratch list, which both
 * the fill path and the teeth read, so the teeth start exactly on the outline.
 */
#include "render/styles/jagged_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/spectrum_colors.h"

unsigned JaggedSampleCount(int width) { return AreaSampleCount(width, 3u, 240u, 720u); }

// The factor s swings between 0.72 and 1 and scales the whole height, so the outline moves even at
// silence. At a peak of 1 and s of 1 the point stands 0.92 h above the bottom.
PointF JaggedPoint(const SpectrumFrameData& frame, unsigned i, unsigned m) {
    const float h = static_cast<float>(frame.height);
    const float pk = PeakMax(frame, i, m);
    const float s =
        0.72f + 0.28f * std::fabs(std::sin(2.41f * static_cast<float>(i) + frame.time * (2.4f + 3.0f * pk)));
    return PointF{SampleX(frame, i, m), h - h * (0.12f + 0.8f * std::pow(pk, 0.58f)) * s};
}

// Ranges from 2 px at silence to 32 px at a peak of 1 with s2 at 1.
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
    std::vector<PointF>& points = AreaPointScratch();
    points.clear();
    for (unsigned i = 0; i < m; ++i) points.push_back(JaggedPoint(frame, i, m));

    scene.Clear();
    scene.layers.reserve(m + 1);
    PathFigure area = scene.NewFigure();
    area.start = PointF{0.0f, h};
    // The m sampled points plus the bottom right corner, from a start at the bottom left.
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
        // Gradient place of the tooth: by index in horizontal mode, else by height, where y = 0.25
        // h gives 0.75.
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
