// The one record of user settings and the operations that keep style, palette
// and colour mode consistent. Pure: no Windows header. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/device_entry.h"

// 0x00BBGGRR, red in the low byte, as Windows' COLORREF.
using ColorRef = std::uint32_t;

struct GradientStop {
    float position = 0.0f;  // 0..1
    ColorRef color = 0;
};

using GradientStops = std::vector<GradientStop>;

struct AppSettings {
    AppSettings();

    int opacity;                     // background opacity, percent 0..100
    int spectrumPalette;             // 0..9 built-in, 10..13 style-bound, -1 own gradient
    int spectrumColorMode;           // 0 horizontal, 1 vertical, 2 radial
    GradientStops spectrumGradient;  // sorted; first at 0, last at 1 when not empty
    int sensitivity;                 // analyser gain, percent 3..200
    int smoothing;                   // response speed 0..100
    bool volumeColor;                // persisted only
    bool alwaysOnTop;
    bool lockedSpectrumWindow;
    bool startWithWindows;
    int selectedSourceIndex;    // index into the source list, -1 none; not persisted
    int styleId;                // 0..49
    int barBlockVerticalGap;    // 0..24
    int barBlockHorizontalGap;  // 0..32
    int barBlockHeight;         // 2..80
    int barBlockWidth;          // 4..180
    int windowX;                // -1 unset
    int windowY;                // -1 unset
    int windowWidth;            // 360..4096 on load
    int windowHeight;           // 180..2160 on load
    std::wstring sourceId;      // endpoint id; empty for the default source
    DeviceList sources;         // the settings window's copy of the source list

    void ResetToDefaults();
    void ApplyPalette(int id);
    void ApplyStyleDefaultPalette(int style);
    void SetStyle(int style, int& lastLinearMode);
    void SetCategory(int category, int& lastLinearMode);
    void SetColorMode(int mode, int& lastLinearMode);
};

// The process's one settings record.
AppSettings& GetSettings();
