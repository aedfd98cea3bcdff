// Geometry and colours of the ripple style 13: ripple rings, core and spray.
// Pure; ripple_styles.cpp draws them.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 13 (other ids append nothing).
void LayoutRippleStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Distance d (0..300) of ripple k of bar i at time t.
float RippleDistance(float t, int k, unsigned i);
// Fixed hash factor m = 0.22 + 0.78 g of spray particle k (g in -1..1).
float SprayFactor(int k);
