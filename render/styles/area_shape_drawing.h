// Draws an area scene (render/styles/area_shapes.h) into the frame's render
// target: one path geometry per figure, gradient or striped fills, strokes,
// lines and dots, each colour through SetBrushColor (a layer whose colour has
// no brush is left out). Every geometry, stop collection and gradient brush
// lives for this call only. Shared by the area styles 4, 5 (area_styles.cpp),
// 21 (jagged_styles.cpp) and 22 (ribbon_styles.cpp).
#pragma once

#include "render/spectrum_frame.h"
#include "render/styles/area_shapes.h"

void DrawAreaScene(SpectrumFrame& frame, const AreaScene& scene);
