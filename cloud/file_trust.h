// Authenticode check of a file through WinVerifyTrust.
#pragma once

#include <windows.h>

#include <string>

// The generic verify action's result (ERROR_SUCCESS when trusted), with no
// user interface and no revocation check. With an open handle to the file,
// the bytes checked are those of that file object.
LONG VerifyFileTrust(const std::wstring& path, HANDLE file = nullptr);
