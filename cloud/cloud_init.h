// The start-up query of the cloud server: a detached worker asks for the
// application's current information and posts a heap CloudInitResult to the
// main window in WM_CLOUD_INIT_DONE (lParam owns it; the receiver frees it).
#pragma once

#include <windows.h>

#include <string>

#include "cloud/cloud_api.h"
#include "cloud/cloud_info.h"

// Starts CloudInitThread on a new thread and detaches it. When no thread can
// be started nothing is posted (the main window's time-out carries on).
void StartCloudInit(HWND mainWindow);

// Runs the query and posts the result once; frees it itself when the post
// fails (the window is gone).
void CloudInitThread(HWND mainWindow, const HttpTimeouts& timeouts = kCloudApiTimeouts);

// The "ini" query. On failure the info is left untouched and error (UTF-8)
// says why.
bool FetchCloudInit(CloudInitInfo& info, std::string& error, const HttpTimeouts& timeouts = kCloudApiTimeouts);

// Utf8ToWide(JsonStringValue(json, key)).
std::wstring JsonWideString(const std::string& json, const std::string& key);
