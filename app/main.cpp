// Entry point.
#include <windows.h>

#include "app/startup.h"

// Ends when RunProgram returns; its result becomes the process exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) { return RunProgram(instance); }
