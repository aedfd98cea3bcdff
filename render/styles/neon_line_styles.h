// Neon waveform and layered line styles (styles 10, 23-26).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterNeonLineStyles(StyleTable& table);
