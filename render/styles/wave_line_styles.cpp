#include "render/styles/wave_line_styles.h"

#include "render/styles/line_shape_drawing.h"

namespace {

// One routine per family; the style id of the frame picks the variant.
void DrawWaveLineFamily(SpectrumFrame& frame) {
    DrawLineStyleShapes(frame, LayoutFrameShapes(frame, frame.styleIndex).lines);
}

void DrawPlainWaveStyle(SpectrumFrame& frame) { DrawWaveLineFamily(frame); }
void DrawGlowingWaveStyle(SpectrumFrame& frame) { DrawWaveLineFamily(frame); }

}  // namespace

void RegisterWaveLineStyles(StyleTable& table) {
    for (int id = 37; id <= 42; ++id) table[id] = DrawPlainWaveStyle;
    for (int id = 43; id <= 49; ++id) table[id] = DrawGlowingWaveStyle;
}
