// Neon waveform and layered line styles (styles 10, 23-26).
#pragma once

#include <vector>

#include "render/styles/line_shapes.h"
#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterNeonLineStyles(StyleTable& table);

// Draws the shapes in order with the frame brush, recoloured for each shape
// unless it keeps the previous colour; stops when there is no brush for a
// colour (the frame itself goes on).
void DrawLineStyleShapes(SpectrumFrame& frame, const std::vector<LineStyleShape>& shapes);
