// Geometry and colours of the radial styles: 6 (rays with particle trails),
// 7 (radial bars with glow and comets) and 17 (radial bars over guide rings).
// Pure; radial_styles.cpp draws the shapes.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 6, 7 or 17 (other ids append nothing).
void LayoutRadialStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Style 6: fixed length factor of ray i, 0.72 + 0.56 SineHash((i+1) 91.731).
float RayJitter(int i);
// Style 7: bass of bands 1..4, 0..1.
float RainbowBass(const SpectrumFrameData& frame);
// Style 7: radius of the orbiters, at most r0 - 15 and never below 0.
float RainbowOrbitRadius(float t, float bass, float ringRadius);
