// Geometry and colours of the ripple, network and nebula styles: 13 (ripple
// rings, core and spray), 14 (35 orbiting nodes linked to their next
// neighbours) and 19 (250 particles on four spiral arms). Pure;
// ripple_styles.cpp draws them.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 13, 14 or 19 (other ids append nothing).
void LayoutRippleStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Style 13: distance d (0..300) of ripple k of bar i at time t.
float RippleDistance(float t, int k, unsigned i);
// Style 13: fixed hash factor m = 0.22 + 0.78 g of spray particle k (g in -1..1).
float SprayFactor(int k);

// Style 14: place and bar of node k (0..34).
PointF NodePlace(const SpectrumFrameData& frame, int k);
unsigned NodeBar(const SpectrumFrameData& frame, int k);

// Style 19: place (before its wander) and bar of particle k (0..249).
struct NebulaParticle {
    int arm = 0;
    float f = 0.0f;  // 0 at the arm's inner end, towards 1 outside
    float radius = 0.0f;
    unsigned bar = 0;
};
NebulaParticle NebulaParticleAt(const SpectrumFrameData& frame, int k);
