/*
 * Puts the ripple routine at index 13, which draws the ring list laid out for the frame.
 */
#include "render/styles/ripple_styles.h"

#include "render/styles/ring_shape_drawing.h"

namespace {

void DrawSoundRippleStyle(SpectrumFrame& frame) { DrawRingShapes(frame, LayoutFrameShapes(frame, 13).rings); }

}  // namespace

void RegisterRippleStyles(StyleTable& table) { table[13] = DrawSoundRippleStyle; }
