// config.ini in the application-data folder, the folders themselves, and the
// start-with-Windows value. Failures pass silently: the record in memory is
// the truth and is written again after the next change.
#pragma once

#include <windows.h>

#include <string>

// Full path of the running executable, however long.
std::wstring GetModulePath();

// The executable's folder (no trailing separator), "." when the path has none.
std::wstring GetExeDir();

// %APPDATA%\<maker>\<product>, both levels created; the executable's folder
// stands in for a missing or overlong APPDATA.
std::wstring GetAppDataDir();

// The settings file's path, after moving an older file in when there is none.
std::wstring GetConfigPath();

void WriteIniInt(const std::wstring& path, const wchar_t* section, const wchar_t* key, int value);

// Reads config.ini into GetSettings(). Called once, before any window exists.
void LoadSettings();

// Writes every key; with a main window its restored rectangle is stored first.
// The whole file is written once, beside config.ini (config.ini.tmp), in the
// encoding config.ini has, and then replaces it in one rename; lines of the
// old file that the program does not write stay.
void SaveSettings(HWND mainWindow);

// Writes or deletes the Run value "TonfelSpectrum"; the outcome is not reported.
void SetStartWithWindows(bool enable);
