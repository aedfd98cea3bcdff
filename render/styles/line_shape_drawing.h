// Draws the line shape lists (line_shapes.h) of the neon and wave-line styles.
#pragma once

#include <vector>

#include "render/spectrum_frame.h"
#include "render/styles/line_shapes.h"

// Draws the shapes in order with the frame brush, recoloured for each shape
// unless it keeps the previous colour; stops when there is no brush for a
// colour (the frame itself goes on).
void DrawLineStyleShapes(SpectrumFrame& frame, const std::vector<LineStyleShape>& shapes);
