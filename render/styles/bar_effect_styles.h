// Gradient and effect bars (styles 9, 15, 16, 18, 20).
#pragma once

#include <vector>

#include "render/styles/bar_effect_layout.h"
#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterBarEffectStyles(StyleTable &table);

// Draws a shape list in order: solid shapes through SetBrushColor and the
// frame brush, gradient shapes with a stop collection and brush made for that
// shape alone. A gradient or colour whose brush cannot be made leaves its shape out.
void DrawBarShapes(SpectrumFrame &frame, const std::vector<BarShape> &shapes);
