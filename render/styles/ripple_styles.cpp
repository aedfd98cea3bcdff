#include "render/styles/ripple_styles.h"

void RegisterRippleStyles(StyleTable&) {}
