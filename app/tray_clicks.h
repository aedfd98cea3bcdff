// What a notification-area mouse message does to the spectrum window. Pure.
#pragma once

enum class TrayAction { None, Toggle, Show, OpenMenu };

// The notification area reports a double click as release, double click,
// release. The release that completes a double click is ignored, so that a
// double click always leaves the window shown.
struct TrayClickFilter {
    bool swallowNextRelease = false;

    TrayAction OnMessage(unsigned mouseMessage);
};
