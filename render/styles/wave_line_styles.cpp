#include "render/styles/wave_line_styles.h"

#include <vector>

#include "render/styles/neon_line_styles.h"
#include "render/styles/wave_line_layout.h"

namespace {

// At most 96 points: 4 x 95 lines, 48 dots, 95 extra lines and a few more.
constexpr std::size_t kShapeReserve = 640;

// One routine per family; the style id of the frame picks the variant.
void DrawWaveLineFamily(SpectrumFrame& frame) {
    std::vector<LineStyleShape> shapes;
    shapes.reserve(kShapeReserve);
    LayoutWaveLineStyle(frame.styleIndex, frame, shapes);
    DrawLineStyleShapes(frame, shapes);
}

void DrawPlainWaveStyle(SpectrumFrame& frame) { DrawWaveLineFamily(frame); }
void DrawGlowingWaveStyle(SpectrumFrame& frame) { DrawWaveLineFamily(frame); }

}  // namespace

void RegisterWaveLineStyles(StyleTable& table) {
    for (int id = 37; id <= 42; ++id) table[id] = DrawPlainWaveStyle;
    for (int id = 43; id <= 49; ++id) table[id] = DrawGlowingWaveStyle;
}
