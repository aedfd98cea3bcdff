#include "render/styles/radial_styles.h"

void RegisterRadialStyles(StyleTable&) {}
