// Geometry and colours of the particle and field styles: 8 (pulsing dots at
// fixed places), 11 (star field, particle ring, portal rings) and 12 (star
// field, petal rings, core, sparkles). Pure; particle_styles.cpp draws them.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 8, 11 or 12 (other ids append nothing).
void LayoutParticleStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Place of star k of the star field of styles 11 and 12.
PointF StarPlace(const SpectrumFrameData& frame, int k);
// Place of dot k (0..47) of style 8: depends only on k and the window size.
PointF DotPlace(const SpectrumFrameData& frame, int k);
// The petal p of a ring of m petals that sparks at time t (style 12).
int SparkingPetal(float t, int m);
