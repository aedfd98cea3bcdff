/*
 * Tests the saved place against each work area, else centres the window.
 */
#include "app/window_placement.h"

PlacementPoint ChooseWindowOrigin(int savedX, int savedY, int width, int height, const PlacementRect& work,
                                  const std::vector<PlacementRect>& workAreas) {
    // 64-bit sums: a saved coordinate may be anything a file held.
    const long long x = savedX, y = savedY;
    bool shown = false;
    // Touching edges do not count: with width 300 and an area whose left is 0, x = -300 fails and
    // -299 passes.
    for (const PlacementRect& area : workAreas)
        shown = shown || (area.left - static_cast<long long>(width) < x && x < area.right &&
                          area.top - static_cast<long long>(height) < y && y < area.bottom);
    if (savedX != -1 && savedY != -1 && shown) return {savedX, savedY};
    return {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
}
