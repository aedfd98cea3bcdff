/*
 * Binds five style ids to small routines that differ only in the id they pass on. Each gets its
 * bar list from LayoutFrameShapes and has DrawBarShapes paint it.
 */
#include "render/styles/bar_effect_styles.h"

#include "render/styles/bar_shape_drawing.h"

namespace {

// The id given here must match the table slot, since it alone decides which layout is drawn.
void DrawEffectStyle(SpectrumFrame& frame, int style) { DrawBarShapes(frame, LayoutFrameShapes(frame, style).bars); }

void DrawReflectionBarStyle(SpectrumFrame& frame) { DrawEffectStyle(frame, 9); }
void DrawLayeredBarStyle(SpectrumFrame& frame) { DrawEffectStyle(frame, 15); }
void DrawBouncingBarStyle(SpectrumFrame& frame) { DrawEffectStyle(frame, 16); }
void DrawAuroraStyle(SpectrumFrame& frame) { DrawEffectStyle(frame, 18); }
void DrawParticleNetworkStyle(SpectrumFrame& frame) { DrawEffectStyle(frame, 20); }

}  // namespace

void RegisterBarEffectStyles(StyleTable& table) {
    table[9] = DrawReflectionBarStyle;
    table[15] = DrawLayeredBarStyle;
    table[16] = DrawBouncingBarStyle;
    table[18] = DrawAuroraStyle;
    table[20] = DrawParticleNetworkStyle;
}
