// The start-up query of the cloud server.
#pragma once

#include <windows.h>

// Starts the query on a detached worker that posts WM_CLOUD_INIT_DONE to the window.
void StartCloudInit(HWND mainWindow);
