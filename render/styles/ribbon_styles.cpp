#include "render/styles/ribbon_styles.h"

void RegisterRibbonStyles(StyleTable&) {}
