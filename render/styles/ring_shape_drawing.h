// Draws the ring shape lists (ring_shapes.h) of the radial, particle, ripple,
// network and nebula styles.
#pragma once

#include "render/spectrum_frame.h"
#include "render/styles/ring_shapes.h"

// Draws the shapes in order. A shape whose brush, gradient or geometry cannot
// be made is skipped, never drawn with the previous colour.
void DrawRingShapes(SpectrumFrame& frame, const RingShapes& shapes);
