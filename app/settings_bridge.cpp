#include "app/settings_bridge.h"

#include <atomic>

#include "app/main_window.h"
#include "app/startup.h"
#include "audio/capture.h"
#include "audio/source_selection.h"
#include "audio/spectrum_analyser.h"
#include "core/app_settings.h"
#include "core/catalogue.h"
#include "core/settings_file.h"
#include "render/spectrum_renderer.h"

std::unique_ptr<SettingsWindow> SettingsWindowInstance;

void SettingsCbSave() { SaveSettingsNow(); }

// Relaxed order is enough, as each value stands alone and no other data is published through it.
void SettingsCbApplyAnalysis() {
    const AppSettings& s = GetSettings();
    AnalyserSensitivity.store(s.sensitivity, std::memory_order_relaxed);
    AnalyserSmoothing.store(s.smoothing, std::memory_order_relaxed);
    PaintSpectrumWindow(MainWindowHandle);
}

// True means only that the request was passed on: an id that yields no index leaves capture
// stopped. The call waits for the running capture thread to end.
bool SettingsCbSelectSource(const std::wstring& id) {
    SelectCaptureDevice(id);
    return true;
}

void SettingsCbDefaultSource() { UseDefaultDevice(); }
void SettingsCbStartWithWindows(bool enable) { SetStartWithWindows(enable); }
void SettingsCbSetLocked(bool locked) { SetLockMode(locked); }
std::wstring SettingsCbStyleName(int id) { return StyleName(id); }
int SettingsCbStyleCount() { return kStyleCount; }
void SettingsCbStepStyle(int delta) { StepStyle(delta); }

void SettingsCbSetStyle(int id) {
    AppSettings& s = GetSettings();
    s.styleId = id;
    s.ApplyStyleDefaultPalette(id);
    SaveSettingsNow();
    StyleBannerDeadline = GetTickCount64() + 1800;
    PaintSpectrumWindow(MainWindowHandle);
    if (SettingsWindowInstance) SettingsWindowInstance->Refresh();
}

void SettingsCbApplyTopmost() {
    ApplyTopmost(true);
    // A window shown again this way keeps animating.
    if (MainWindowHandle) SetTimer(MainWindowHandle, kRenderTimer, kRenderTimerMs, nullptr);
}

SettingsWindowCallbacks MakeSettingsCallbacks() {
    SettingsWindowCallbacks c;
    c.save = SettingsCbSave;
    c.applyAnalysis = SettingsCbApplyAnalysis;
    c.selectSource = SettingsCbSelectSource;
    c.useDefaultSource = SettingsCbDefaultSource;
    c.setStartWithWindows = SettingsCbStartWithWindows;
    c.setLocked = SettingsCbSetLocked;
    c.styleName = SettingsCbStyleName;
    c.styleCount = SettingsCbStyleCount;
    c.stepStyle = SettingsCbStepStyle;
    c.setStyle = SettingsCbSetStyle;
    c.applyTopmost = SettingsCbApplyTopmost;
    return c;
}

void OpenSettings() {
    AppSettings& s = GetSettings();
    // Read again at every opening: a device plugged in, or an audio service
    // back, since start-up can be chosen without a restart.
    RefreshAudioDeviceList();
    // Must precede Show, since an existing window object is reused and gets no new list otherwise.
    s.sources = AudioDeviceList;
    if (!SettingsWindowInstance)
        SettingsWindowInstance =
            std::make_unique<SettingsWindow>(GetModuleHandleW(nullptr), MainWindowHandle, &s, MakeSettingsCallbacks());
    SettingsWindowInstance->Show();
}
