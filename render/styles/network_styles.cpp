/*
 * Binds id 14 to a function that draws the ring shapes of the frame's layout.
 */
#include "render/styles/network_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawParticleNetworkStyle(SpectrumFrame& frame) { DrawRingShapes(frame, LayoutFrameShapes(frame, 14).rings); }

}  // namespace

void RegisterNetworkStyles(StyleTable& table) { table[14] = DrawParticleNetworkStyle; }
