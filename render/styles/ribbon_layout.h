// The ribbon style 22 as an area scene (render/styles/area_shapes.h): three
// translucent ribbons whose edges follow the spectrum sampled far more densely
// than the bar layout and wave with the frame time. Pure.
#pragma once

#include "render/styles/area_shapes.h"

// Sample count: 2 w within 180..540.
unsigned RibbonSampleCount(int width);

// Ribbon k (0, 1, 2) has its baseline, amplitude and wave phase.
struct RibbonParams {
    float base = 0.0f;
    float amp = 0.0f;
    float phase = 0.0f;
};
RibbonParams RibbonParamsFor(const SpectrumFrameData& frame, int k);
PointF RibbonPoint(const SpectrumFrameData& frame, unsigned i, unsigned m, float base, float amp, float phase);
// Every 18th edge sample (18, 36, ...) carries a knot.
constexpr unsigned kRibbonKnotSpacing = 18;
// The scene forms reuse the scene's lists (AreaScene::Clear).
void LayoutRibbonStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutRibbonStyle(const SpectrumFrameData& frame);
