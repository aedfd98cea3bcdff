#include "render/styles/ripple_styles.h"

#include "render/styles/radial_styles.h"
#include "render/styles/ripple_layout.h"

namespace {

void DrawRipple(SpectrumFrame& frame, int style) {
    RingShapes shapes;
    // Style 13 at full level: up to 48 bars x 4 ripples x 192 segments.
    shapes.reserve(style == 13 ? 8192 : 1024);
    LayoutRippleStyle(style, frame, shapes);
    DrawRingShapes(frame, shapes);
}

void DrawSoundRippleStyle(SpectrumFrame& frame) { DrawRipple(frame, 13); }
void DrawParticleNetworkStyle(SpectrumFrame& frame) { DrawRipple(frame, 14); }
void DrawNebulaStyle(SpectrumFrame& frame) { DrawRipple(frame, 19); }

}  // namespace

void RegisterRippleStyles(StyleTable& table) {
    table[13] = DrawSoundRippleStyle;
    table[14] = DrawParticleNetworkStyle;
    table[19] = DrawNebulaStyle;
}
