/*
 * Puts three functions into table slots 8, 11 and 12; they differ only in the id they hand to a
 * shared helper, which draws the ring shapes laid out for it.
 */
#include "render/styles/particle_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawParticles(SpectrumFrame& frame, int style) { DrawRingShapes(frame, LayoutFrameShapes(frame, style).rings); }

void DrawRandomDotStyle(SpectrumFrame& frame) { DrawParticles(frame, 8); }
void DrawPortalStyle(SpectrumFrame& frame) { DrawParticles(frame, 11); }
void DrawPetalStyle(SpectrumFrame& frame) { DrawParticles(frame, 12); }

}  // namespace

void RegisterParticleStyles(StyleTable& table) {
    table[8] = DrawRandomDotStyle;
    table[11] = DrawPortalStyle;
    table[12] = DrawPetalStyle;
}
