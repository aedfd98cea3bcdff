// Where the main window opens at start-up. Pure.
#pragma once

struct PlacementRect {
    int left, top, right, bottom;
};

struct PlacementPoint {
    int x, y;
};

// The saved position when neither coordinate is -1 and a window of the given
// size at that place would at least partly overlap the virtual screen (x, y,
// width, height); otherwise centred in the work area, halves truncated.
PlacementPoint ChooseWindowOrigin(int savedX, int savedY, int width, int height, const PlacementRect& workArea,
                                  int virtualX, int virtualY, int virtualWidth, int virtualHeight);
