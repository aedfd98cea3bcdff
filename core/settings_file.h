// config.ini in the application-data folder, the folders themselves, and the
// start-with-Windows value. Failures pass silently: the record in memory is
// the truth and is written again by the next save.
#pragma once

#include <windows.h>

#include <string>

// Full path of the running executable, however long.
std::wstring GetModulePath();

// The executable's folder (no trailing separator), "." when the path has none.
std::wstring GetExeDir();

// %APPDATA%\<maker>\<product>, both levels created, however long APPDATA is;
// the executable's folder stands in for a missing APPDATA.
std::wstring GetAppDataDir();

// The settings file's path, after moving an older file in when there is none.
std::wstring GetConfigPath();

// Reads config.ini into GetSettings(), and removes what saves that never
// finished left beside it. Called once, before any window exists.
void LoadSettings();

// Writes every key; with a main window its restored rectangle is stored
// first. True when config.ini holds them. The whole file is written beside
// config.ini under a name of its own and replaces it in one rename, once the
// profile functions read every key back from it as written; where they read
// it otherwise, and for a file too large to merge, the keys go through the
// profile functions instead. The file keeps its encoding and every byte of
// the lines the program does not write. A file that cannot be read whole
// (held by another program) or replaced (read-only) is left as it is: the
// change stays pending for the next save. Never waits.
bool SaveSettings(HWND mainWindow);

// A change of the record that has not reached config.ini: noted by a save
// that did not land and by a change whose save is put off; cleared by a save
// that lands and by LoadSettings.
bool SettingsChangePending();
void NoteSettingsChange();

// Writes or deletes the Run value "TonfelSpectrum"; the outcome is not reported.
void SetStartWithWindows(bool enable);
