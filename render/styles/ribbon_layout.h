// The jagged style 21 and the ribbon style 22 as area scenes
// (render/styles/area_layout.h): the spectrum sampled far more densely than
// the bar layout, areas of straight segments, movement by the frame time.
// Pure.
#pragma once

#include "render/styles/area_layout.h"

// Sample counts: 3 w within 240..720 (style 21), 2 w within 180..540 (style 22).
unsigned JaggedSampleCount(int width);
unsigned RibbonSampleCount(int width);
// x of sample i of m: the first at 0, the last at w.
float SampleX(const SpectrumFrameData& frame, unsigned i, unsigned m);

// Style 21: sample i of m, flickering with time, louder samples faster.
PointF JaggedPoint(const SpectrumFrameData& frame, unsigned i, unsigned m);
// Length of the vertical tooth that rises from JaggedPoint(i).
float JaggedToothLength(const SpectrumFrameData& frame, unsigned i, unsigned m);
// The scene forms reuse the scene's lists (AreaScene::Clear).
void LayoutJaggedStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutJaggedStyle(const SpectrumFrameData& frame);

// Style 22: ribbon k (0, 1, 2) has its baseline, amplitude and wave phase.
struct RibbonParams {
    float base = 0.0f;
    float amp = 0.0f;
    float phase = 0.0f;
};
RibbonParams RibbonParamsFor(const SpectrumFrameData& frame, int k);
PointF RibbonPoint(const SpectrumFrameData& frame, unsigned i, unsigned m, float base, float amp, float phase);
// Every 18th edge sample (18, 36, ...) carries a knot.
constexpr unsigned kRibbonKnotSpacing = 18;
void LayoutRibbonStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutRibbonStyle(const SpectrumFrameData& frame);
