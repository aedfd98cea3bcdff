// Custom window messages of the program's windows.
#pragma once

#include <windows.h>

// Main window.
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1;        // lParam: the mouse message
constexpr UINT WM_CLOUD_INIT_DONE = WM_APP + 103;  // lParam: owning CloudInitResult*
constexpr UINT WM_EXIT_REQUEST = WM_APP + 104;

// Update window.
constexpr UINT WM_UPDATE_PROGRESS = WM_APP + 114;
constexpr UINT WM_UPDATE_FAILED = WM_APP + 115;

// Peripheral tools window.
constexpr UINT WM_TOOLS_LOADED = WM_APP + 120;
constexpr UINT WM_TOOL_DOWNLOADED = WM_APP + 121;
