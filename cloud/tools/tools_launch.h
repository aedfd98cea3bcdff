// The tools folder, desktop shortcuts of tools, and starting a downloaded
// tool after its Authenticode signature verified. UI thread (a
// single-threaded COM apartment).
#pragma once

#include <string>

// <application-data folder>\tools, created on every call when missing; no
// trailing backslash.
std::wstring GetToolsFolder();

// true when the file carries an Authenticode signature that WinVerifyTrust
// (generic verify, no UI) accepts.
bool VerifyToolSignature(const std::wstring& exePath);

// <desktop>\<name without extension>.lnk pointing at the exe with the tools
// folder as working directory; an existing shortcut is overwritten.
bool CreateDesktopShortcut(const std::wstring& exePath, const std::wstring& name);

// Starts the tool in the tools folder when its name is a plain .exe name and
// its signature verifies, writing a desktop shortcut first unless the name
// looks like an installer. On failure status gets the reason and nothing runs;
// a file whose signature does not verify is deleted.
bool LaunchTool(const std::wstring& exePath, const std::wstring& name, std::wstring& status);

extern const wchar_t kToolSignatureFailedText[];
