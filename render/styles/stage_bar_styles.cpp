#include "render/styles/stage_bar_styles.h"

void RegisterStageBarStyles(StyleTable&) {}
