#include "app/window_placement.h"

PlacementPoint ChooseWindowOrigin(int savedX, int savedY, int width, int height, const PlacementRect& work,
                                  int vx, int vy, int vw, int vh) {
    // 64-bit sums: a saved coordinate may be anything a file held.
    const long long x = savedX, y = savedY;
    const bool set = savedX != -1 && savedY != -1;
    const bool overlaps = static_cast<long long>(vx) - width < x && x < static_cast<long long>(vx) + vw &&
                          static_cast<long long>(vy) - height < y && y < static_cast<long long>(vy) + vh;
    if (set && overlaps) return {savedX, savedY};
    return {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
}
