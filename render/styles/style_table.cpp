// One routine per style id; each style family puts its routines into the
// table through its Register function.
#include "render/styles/style_table.h"

#include <array>

#include "core/app_settings.h"
#include "core/catalogue.h"
#include "render/styles/area_styles.h"
#include "render/styles/bar_effect_styles.h"
#include "render/styles/jagged_styles.h"
#include "render/styles/led_styles.h"
#include "render/styles/nebula_styles.h"
#include "render/styles/neon_line_styles.h"
#include "render/styles/network_styles.h"
#include "render/styles/particle_styles.h"
#include "render/styles/radial_styles.h"
#include "render/styles/ribbon_styles.h"
#include "render/styles/ripple_styles.h"
#include "render/styles/stage_bar_styles.h"
#include "render/styles/wave_line_styles.h"

namespace {

// The braces set every entry to nullptr first, so an id that no family fills stays null and
// StyleRoutineFor hands that on.
StyleTable BuildStyleTable() {
    StyleTable t{};
    t[0] = DrawBlockLedStyle;
    t[1] = DrawMirroredLedStyle;
    t[2] = DrawReflectedLedStyle;
    t[3] = DrawHorizontalLedStyle;
    RegisterBarEffectStyles(t);
    RegisterStageBarStyles(t);
    RegisterAreaStyles(t);
    RegisterJaggedStyles(t);
    RegisterRibbonStyles(t);
    RegisterRadialStyles(t);
    RegisterParticleStyles(t);
    RegisterRippleStyles(t);
    RegisterNetworkStyles(t);
    RegisterNebulaStyles(t);
    RegisterNeonLineStyles(t);
    RegisterWaveLineStyles(t);
    return t;
}

// Built once during static initialisation. Initialisers in other source files must not call
// StyleRoutineFor, as the order between files is not fixed.
const StyleTable kStyleTable = BuildStyleTable();

}  // namespace

// The range test must come before the cast, which would turn -1 into a huge index.
StyleRoutine StyleRoutineFor(int styleIndex) {
    if (styleIndex < 0 || styleIndex >= kStyleCount) return nullptr;
    return kStyleTable[static_cast<std::size_t>(styleIndex)];
}

// Every call shares the one static record, so the returned reference shows the next call's shapes
// after that call. Finish drawing before laying out again. The block settings are read afresh on
// each call.
const StyleShapes& LayoutFrameShapes(const SpectrumFrame& frame, int style) {
    static StyleShapes shapes;
    LayoutStyleShapes(style, frame, LedBlocksFromSettings(GetSettings()), shapes);
    return shapes;
}
