#include "render/styles/stage_bar_styles.h"

#include "render/styles/bar_shape_drawing.h"

namespace {

// The stage glow is the list's radial shape: when its brush cannot be made it
// is left out and the rest is drawn (DrawBarShapes).
void DrawStageBarStyle(SpectrumFrame& frame, int style) { DrawBarShapes(frame, LayoutFrameShapes(frame, style).bars); }

template <int Style>
void DrawStyle(SpectrumFrame& frame) {
    DrawStageBarStyle(frame, Style);
}

}  // namespace

void RegisterStageBarStyles(StyleTable& table) {
    table[27] = DrawStyle<27>;
    table[28] = DrawStyle<28>;
    table[29] = DrawStyle<29>;
    table[30] = DrawStyle<30>;
    table[31] = DrawStyle<31>;
    table[32] = DrawStyle<32>;
    table[33] = DrawStyle<33>;
    table[34] = DrawStyle<34>;
    table[35] = DrawStyle<35>;
    table[36] = DrawStyle<36>;
}
