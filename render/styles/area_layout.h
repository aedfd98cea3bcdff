// The curve styles 4 (one smooth hill over the whole width) and 5 (a smooth
// curve above a baseline and its faint reflection below) as area scenes
// (render/styles/area_shapes.h). Pure.
#pragma once

#include <vector>

#include "render/spectrum_levels.h"
#include "render/styles/area_shapes.h"

// Style 4: one point per bar, baseline 0.72 h; the end points lie on the
// baseline, inner points follow a 1-2-1 smoothing of the bar levels.
float HillX(const SpectrumFrameData& frame, unsigned i);
float HillY(const SpectrumFrameData& frame, unsigned i);
void LayoutHillStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutHillStyle(const SpectrumFrameData& frame);

// Style 5: one point per bar, baseline 0.68 h, a curve above it and its faint
// reflection below.
float CurvePointX(const SpectrumFrameData& frame, unsigned i);
float CurveHeight(const SpectrumFrameData& frame, unsigned i);
float UpperCurveY(const SpectrumFrameData& frame, unsigned i);
float ReflectionCurveY(const SpectrumFrameData& frame, unsigned i);
// The smooth curve through the upper / reflection points, from (0, baseline).
void AddBezierCurveAbove(const SpectrumFrameData& frame, std::vector<PathSegment>& out);
void AddBezierCurveBelow(const SpectrumFrameData& frame, std::vector<PathSegment>& out);
void LayoutCurveStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutCurveStyle(const SpectrumFrameData& frame);
