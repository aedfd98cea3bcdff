#include "render/styles/wave_line_styles.h"

void RegisterWaveLineStyles(StyleTable&) {}
