#include "render/styles/bar_effect_styles.h"

void RegisterBarEffectStyles(StyleTable&) {}
