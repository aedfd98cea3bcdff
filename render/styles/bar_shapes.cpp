/*
 * Copies the four block settings into the float record that the layouts compute with.
 */
#include "render/styles/bar_shapes.h"

LedBlocks LedBlocksFromSettings(const AppSettings& s) {
    return LedBlocks{static_cast<float>(s.barBlockHeight), static_cast<float>(s.barBlockVerticalGap),
                     static_cast<float>(s.barBlockWidth), static_cast<float>(s.barBlockHorizontalGap)};
}
