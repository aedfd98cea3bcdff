// Wave-line style families (styles 37-49).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterWaveLineStyles(StyleTable& table);
