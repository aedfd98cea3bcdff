#include "render/styles/area_styles.h"

void RegisterAreaStyles(StyleTable&) {}
