// Radial styles (styles 6, 7, 17), and the drawing of the ring-shape lists
// that the radial, particle and ripple families lay out.
#pragma once

#include "render/styles/ring_shapes.h"
#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterRadialStyles(StyleTable& table);

// Draws the shapes in order. A shape whose brush, gradient or geometry cannot
// be made is skipped, never drawn with the previous colour.
void DrawRingShapes(SpectrumFrame& frame, const RingShapes& shapes);
