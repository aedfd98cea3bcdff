// The eleven operations through which the settings window reaches the rest of
// the program. Every slot may be empty; the window skips an empty one. Pure.
#pragma once

#include <functional>
#include <string>

struct SettingsWindowCallbacks {
    std::function<void()> save;
    std::function<void()> applyAnalysis;
    std::function<bool(const std::wstring& endpointId)> selectSource;
    std::function<void()> useDefaultSource;
    std::function<void(bool)> setStartWithWindows;
    std::function<void(bool)> setLocked;
    std::function<std::wstring(int styleId)> styleName;
    std::function<int()> styleCount;
    std::function<void(int delta)> stepStyle;
    std::function<void(int styleId)> setStyle;
    std::function<void()> applyTopmost;
};
