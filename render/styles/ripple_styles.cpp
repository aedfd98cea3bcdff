#include "render/styles/ripple_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawRipple(SpectrumFrame& frame, int style) { DrawRingShapes(frame, LayoutFrameShapes(frame, style).rings); }

void DrawSoundRippleStyle(SpectrumFrame& frame) { DrawRipple(frame, 13); }
void DrawParticleNetworkStyle(SpectrumFrame& frame) { DrawRipple(frame, 14); }
void DrawNebulaStyle(SpectrumFrame& frame) { DrawRipple(frame, 19); }

}  // namespace

void RegisterRippleStyles(StyleTable& table) {
    table[13] = DrawSoundRippleStyle;
    table[14] = DrawParticleNetworkStyle;
    table[19] = DrawNebulaStyle;
}
