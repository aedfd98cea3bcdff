#include "app/window_placement.h"

PlacementPoint ChooseWindowOrigin(int savedX, int savedY, int width, int height,
                                  const std::vector<MonitorWorkArea>& monitors) {
    // 64-bit sums: a saved coordinate may be anything a file held.
    const long long x = savedX, y = savedY;
    bool shown = false;
    const MonitorWorkArea* primary = monitors.empty() ? nullptr : &monitors.front();
    for (const MonitorWorkArea& m : monitors) {
        const PlacementRect& area = m.work;
        shown = shown || (area.left - static_cast<long long>(width) < x && x < area.right &&
                          area.top - static_cast<long long>(height) < y && y < area.bottom);
        if (m.primary && !primary->primary) primary = &m;
    }
    if (savedX != -1 && savedY != -1 && shown) return {savedX, savedY};
    const PlacementRect work = primary ? primary->work : PlacementRect{0, 0, 0, 0};
    return {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
}
