// The main spectrum window's procedure and the operations around it.
#pragma once

#include <windows.h>

extern bool ExitRequested;     // shutdown was asked for; WM_DESTROY works only then
extern bool StartupContinued;  // by the cloud answer or by the time-out

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The second half of start-up, run exactly once.
void ContinueStartup(HWND mainWindow);

// The always-on-top z-order; with show, the window is shown as well.
void ApplyTopmost(bool show);

// Posts WM_EXIT_REQUEST to the main window.
void RequestExit();
