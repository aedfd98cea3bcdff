/*
 * Fills table slots 10 and 23 to 26 with one small function each, since an entry takes the frame
 * and no id. Each function passes its own id to a shared helper, which has the frame laid out and
 * draws the resulting line shapes.
 */
#include "render/styles/neon_line_styles.h"

#include "render/styles/line_shape_drawing.h"

namespace {

void DrawNeonLineStyle(SpectrumFrame& frame, int style) {
    DrawLineStyleShapes(frame, LayoutFrameShapes(frame, style).lines);
}

void DrawDualNeonWaveform(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 10); }
void DrawPulseStepStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 23); }
void DrawWaterfallLineStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 24); }
void DrawLaserGridStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 25); }
void DrawMeteorTrailStyle(SpectrumFrame& frame) { DrawNeonLineStyle(frame, 26); }

}  // namespace

void RegisterNeonLineStyles(StyleTable& table) {
    table[10] = DrawDualNeonWaveform;
    table[23] = DrawPulseStepStyle;
    table[24] = DrawWaterfallLineStyle;
    table[25] = DrawLaserGridStyle;
    table[26] = DrawMeteorTrailStyle;
}
