// Geometry and colours of the network style 14: 35 orbiting nodes linked to
// their next neighbours. Pure; network_styles.cpp draws them.
#pragma once

#include "render/styles/ring_shapes.h"

// Appends the shapes of style 14 (other ids append nothing).
void LayoutNetworkStyle(int style, const SpectrumFrameData& frame, RingShapes& out);

// Place and bar of node k (0..34).
PointF NodePlace(const SpectrumFrameData& frame, int k);
unsigned NodeBar(const SpectrumFrameData& frame, int k);
