// Network style 14: orbiting nodes, each lit by a bar, linked to their next
// neighbours when close.
#pragma once

#include "render/styles/style_table.h"

// Puts this family's routines into the table.
void RegisterNetworkStyles(StyleTable& table);
