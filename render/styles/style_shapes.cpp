/*
 * Keeps one record of shape lists up to date by sending a style id to the layout routine of its
 * family. Each frame first compares the id with the one laid out last, drops all buffers on a
 * change, then refills the one list that the style's family draws from. Within one style the
 * cleared list keeps its capacity for the next frame.
 */
#include "render/styles/style_shapes.h"

#include "render/styles/area_layout.h"
#include "render/styles/bar_effect_layout.h"
#include "render/styles/jagged_layout.h"
#include "render/styles/nebula_layout.h"
#include "render/styles/neon_line_layout.h"
#include "render/styles/network_layout.h"
#include "render/styles/particle_layout.h"
#include "render/styles/radial_layout.h"
#include "render/styles/ribbon_layout.h"
#include "render/styles/ripple_layout.h"
#include "render/styles/stage_bar_layout.h"
#include "render/styles/wave_line_layout.h"

void LayoutStyleShapes(int style, const SpectrumFrameData& frame, const LedBlocks& blocks, StyleShapes& shapes) {
    // Assigning a fresh record frees the memory, where clear() would keep the capacity. The id is
    // stored even when no case below handles it, so repeating such an id does not reset again.
    if (style != shapes.style) {
        shapes = StyleShapes{};
        shapes.style = style;
    }
    switch (style) {
        case 0:
        case 1:
        case 2:
        case 3:
            shapes.led.clear();
            LayoutLedStyle(style, frame, blocks, shapes.led);
            break;
        case 4:
            // The area scene is not emptied here, unlike the lists: it still holds the last
            // frame's content when its routine starts.
            LayoutHillStyle(frame, shapes.area);
            break;
        case 5:
            LayoutCurveStyle(frame, shapes.area);
            break;
        case 21:
            LayoutJaggedStyle(frame, shapes.area);
            break;
        case 22:
            LayoutRibbonStyle(frame, shapes.area);
            break;
        case 6:
        case 7:
        case 17:
            shapes.rings.clear();
            LayoutRadialStyle(style, frame, shapes.rings);
            break;
        case 8:
        case 11:
        case 12:
            shapes.rings.clear();
            LayoutParticleStyle(style, frame, shapes.rings);
            break;
        case 13:
            shapes.rings.clear();
            LayoutRippleStyle(style, frame, shapes.rings);
            break;
        case 14:
            shapes.rings.clear();
            LayoutNetworkStyle(style, frame, shapes.rings);
            break;
        case 19:
            shapes.rings.clear();
            LayoutNebulaStyle(style, frame, shapes.rings);
            break;
        case 9:
        case 15:
        case 16:
        case 18:
        case 20:
            shapes.bars.clear();
            LayoutBarEffectStyle(style, frame, blocks, shapes.bars);
            break;
        case 10:
        case 23:
        case 24:
        case 25:
        case 26:
            shapes.lines.clear();
            LayoutNeonLineStyle(style, frame, shapes.lines);
            break;
        default:
            if (style >= 27 && style <= 36) {
                // The layout routine only appends, so without this clear the shapes of earlier
                // frames would pile up.
                shapes.bars.clear();
                LayoutStageBarStyle(style, frame, blocks, shapes.bars);
            } else if (style >= 37 && style <= 49) {
                shapes.lines.clear();
                LayoutWaveLineStyle(style, frame, shapes.lines);
            }
            break;
    }
}
