// The jagged style 21 as an area scene (render/styles/area_shapes.h): the
// spectrum sampled far more densely than the bar layout, an area of straight
// segments that flickers with the frame time, a tooth on every sample. Pure.
#pragma once

#include "render/styles/area_shapes.h"

// Sample count: 3 w within 240..720.
unsigned JaggedSampleCount(int width);

// Sample i of m, flickering with time, louder samples faster.
PointF JaggedPoint(const SpectrumFrameData& frame, unsigned i, unsigned m);
// Length of the vertical tooth that rises from JaggedPoint(i).
float JaggedToothLength(const SpectrumFrameData& frame, unsigned i, unsigned m);
// The scene forms reuse the scene's lists (AreaScene::Clear).
void LayoutJaggedStyle(const SpectrumFrameData& frame, AreaScene& scene);
AreaScene LayoutJaggedStyle(const SpectrumFrameData& frame);
