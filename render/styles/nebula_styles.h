// Nebula style 19: particles on four spiral arms around the window centre,
// with a core.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterNebulaStyles(StyleTable& table);
