// Simple and stage bars (styles 27-36).
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterStageBarStyles(StyleTable& table);
