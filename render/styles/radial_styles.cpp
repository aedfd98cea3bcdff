/*
 * Binds the radial styles to the style table: each routine fixes one style number, takes the ring
 * list that LayoutFrameShapes gives for it and passes that list to DrawRingShapes.
 */
#include "render/styles/radial_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawRadial(SpectrumFrame& frame, int style) { DrawRingShapes(frame, LayoutFrameShapes(frame, style).rings); }

void DrawRayParticleStyle(SpectrumFrame& frame) { DrawRadial(frame, 6); }
void DrawRainbowBarStyle(SpectrumFrame& frame) { DrawRadial(frame, 7); }
void DrawRadialSpectrumStyle(SpectrumFrame& frame) { DrawRadial(frame, 17); }

}  // namespace

void RegisterRadialStyles(StyleTable& table) {
    table[6] = DrawRayParticleStyle;
    table[7] = DrawRainbowBarStyle;
    table[17] = DrawRadialSpectrumStyle;
}
