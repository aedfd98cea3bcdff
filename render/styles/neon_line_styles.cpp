#include "render/styles/neon_line_styles.h"

void RegisterNeonLineStyles(StyleTable&) {}
