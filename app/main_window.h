// The main spectrum window's procedure and the operations around it: start-up
// continuation, tray icon, dragging, resizing, filling the work area, lock
// mode, style stepping and shutdown. UI thread only.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "cloud/cloud_info.h"

extern bool DraggingWindow;      // a left-button drag moves the window
extern bool ResizingWindow;      // a left-button drag on the grip resizes it
extern POINT DragGrabOffset;     // cursor minus window top-left at the start of a drag
extern SIZE ResizeStartSize;     // outer size at the start of a resize
extern POINT ResizeStartCursor;  // screen cursor at the start of a resize
extern bool FillingWorkArea;     // the window fills its monitor's work area; not persisted
extern RECT RestoreRect;         // the window rectangle from before the fill
extern bool ExitRequested;       // shutdown was asked for; WM_DESTROY works only then
extern bool StartupContinued;    // by the cloud answer or by the time-out
extern NOTIFYICONDATAW TrayIconData;

constexpr int kResizeGripSize = 28;
constexpr int kMinWindowWidth = 360;
constexpr int kMinWindowHeight = 180;

// Opens the update window for a newer version and says whether it could;
// set by the code that brings the update window. While it is not set,
// start-up simply continues.
using UpdateWindowOpener = bool (*)(HINSTANCE instance, const CloudInitInfo& info, const std::wstring& version,
                                    void (*exitRequest)());
extern UpdateWindowOpener OpenUpdateWindow;

// The code of the WM_QUIT that WM_DESTROY posts: 0, or kExitNoUpdateWindow
// when the update window the cloud asked for could not be created.
extern int ProgramExitCode;
constexpr int kExitNoUpdateWindow = 2;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The second half of start-up, run exactly once.
void ContinueStartup(HWND mainWindow);

// Kills RenderTimer, asks the capture thread to stop without waiting for it
// and hides the main window, before the update window takes over. The thread
// is joined at exit or by the next SelectCaptureDevice.
void HideAndStopCapture(HWND mainWindow);

void AddTrayIcon(HINSTANCE instance);

// Locks or unlocks the window against moving, resizing, filling and stepping.
void SetLockMode(bool locked);

// Steps the style by -1 or +1 in the arrow order, with its default palette,
// shows it with its banner at once and saves it soon.
void StepStyle(int delta);

// SettingsSaveTimer writes a change whose save was put off or did not land.
constexpr UINT_PTR kSettingsSaveTimer = 4;
constexpr UINT kSettingsSaveDelayMs = 500;
// At exit a file held by another program is waited for this long at most.
constexpr ULONGLONG kExitSaveWaitMs = 2000;

// Saves the settings now; a save that cannot land yet (the file held by
// another program, read-only) is tried again on SettingsSaveTimer until it
// does, and at exit.
void SaveSettingsNow();
// Saves them within kSettingsSaveDelayMs: changes in quick succession share one save.
void SaveSettingsSoon();

// The always-on-top z-order; with show, the window is shown and painted too.
// The window is never activated.
void ApplyTopmost(bool show);

// Posts WM_EXIT_REQUEST to the main window.
void RequestExit();

// Connects the menu rows and the cloud answer to the windows they open.
void InstallWindowOpeners();
