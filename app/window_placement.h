// Where the main window opens at start-up. Pure.
#pragma once

#include <vector>

struct PlacementRect {
    int left, top, right, bottom;
};

struct PlacementPoint {
    int x, y;
};

// One monitor's work area, and whether it is the primary monitor's.
struct MonitorWorkArea {
    PlacementRect work;
    bool primary;
};

// The saved position when neither coordinate is -1 and a window of the given
// size at that place would at least partly overlap one of the monitors' work
// areas; otherwise centred in the primary work area (the first one marked, or
// the first one when none is; around (0,0) when there is none), halves
// truncated. A place between monitors of
// unequal size, or on a monitor that is gone, is on none of them.
PlacementPoint ChooseWindowOrigin(int savedX, int savedY, int width, int height,
                                  const std::vector<MonitorWorkArea>& monitors);
