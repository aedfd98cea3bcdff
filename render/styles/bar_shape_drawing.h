// Draws the bar shape lists (bar_shapes.h) of the gradient and effect bars and
// of the simple and stage bars.
#pragma once

#include <vector>

#include "render/spectrum_frame.h"
#include "render/styles/bar_shapes.h"

// Draws a shape list in order: solid shapes through SetBrushColor and the
// frame brush, gradient shapes with a stop collection and brush made for that
// shape alone. A gradient or colour whose brush cannot be made leaves its shape out.
void DrawBarShapes(SpectrumFrame& frame, const std::vector<BarShape>& shapes);
