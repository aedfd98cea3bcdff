// Geometry and colours of the nebula style 19: 250 particles on four spiral
// arms around the window centre, and a core. Pure; nebula_styles.cpp draws
// them.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 19 (other ids append nothing).
void LayoutNebulaStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Place (before its wander) and bar of particle k (0..249).
struct NebulaParticle {
    int arm = 0;
    float f = 0.0f;  // 0 at the arm's inner end, towards 1 outside
    float radius = 0.0f;
    unsigned bar = 0;
};
NebulaParticle NebulaParticleAt(const SpectrumFrameData& frame, int k);
