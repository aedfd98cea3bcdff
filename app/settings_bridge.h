// OpenSettings and the callbacks through which the settings window changes
// the rest of the program. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "settings_window/settings_window.h"

// The one settings window object, made by the first OpenSettings and freed at exit.
extern std::unique_ptr<SettingsWindow> SettingsWindowInstance;

// Reads the audio endpoints again (RefreshAudioDeviceList) and copies them
// into AppSettings::sources, makes the settings window object on first use
// and shows the window.
void OpenSettings();

// The eleven callbacks in their slots.
SettingsWindowCallbacks MakeSettingsCallbacks();

void SettingsCbSave();
void SettingsCbApplyAnalysis();
bool SettingsCbSelectSource(const std::wstring& id);
void SettingsCbDefaultSource();
void SettingsCbStartWithWindows(bool enable);
void SettingsCbSetLocked(bool locked);
std::wstring SettingsCbStyleName(int id);
int SettingsCbStyleCount();
void SettingsCbStepStyle(int delta);
void SettingsCbSetStyle(int id);
void SettingsCbApplyTopmost();
