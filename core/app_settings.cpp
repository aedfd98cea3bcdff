/*
 * Keeps style, palette, gradient and colour mode of the settings record in step. SetCategory goes
 * through SetStyle, which brings in the style's default palette and then settles on a colour mode
 * the style allows. The caller owns lastLinearMode, which carries the last non-radial mode from
 * call to call, so the same variable must be passed each time.
 */
#include "core/app_settings.h"

#include <algorithm>

#include "core/catalogue.h"

AppSettings::AppSettings()
    : opacity(92),
      spectrumPalette(10),
      spectrumColorMode(1),
      spectrumGradient(GetBuiltinPalettes()[0].stops),
      sensitivity(100),
      smoothing(55),
      volumeColor(true),
      alwaysOnTop(false),
      lockedSpectrumWindow(false),
      startWithWindows(false),
      selectedSourceIndex(-1),
      styleId(0),
      barBlockVerticalGap(4),
      barBlockHorizontalGap(7),
      barBlockHeight(7),
      barBlockWidth(34),
      windowX(-1),
      windowY(-1),
      windowWidth(760),
      windowHeight(360) {}

// Leaves the window's position and size and the chosen source as they are.
void AppSettings::ResetToDefaults() {
    opacity = 92;
    ApplyPalette(0);
    spectrumColorMode = 1;
    sensitivity = 70;
    smoothing = 55;
    volumeColor = true;
    alwaysOnTop = false;
    lockedSpectrumWindow = false;
    startWithWindows = false;
    styleId = 0;
    barBlockVerticalGap = 4;
    barBlockHorizontalGap = 7;
    barBlockHeight = 7;
    barBlockWidth = 34;
}

// An id found in neither table changes nothing, so palette number and gradient stay a matching
// pair.
void AppSettings::ApplyPalette(int id) {
    if (id >= 0 && id < kBuiltinPaletteCount) {
        spectrumPalette = id;
        spectrumGradient = GetBuiltinPalettes()[id].stops;
    } else if (const StylePalette* p = FindStylePalette(id)) {
        spectrumPalette = p->id;
        spectrumGradient = p->stops;
    } else {
        return;
    }
    NormalizeGradient(spectrumGradient);
}

void AppSettings::ApplyStyleDefaultPalette(int style) {
    if (const StylePalette* p = StyleDefaultPalette(style)) {
        spectrumGradient = p->stops;
        spectrumPalette = p->id;
    } else {
        ApplyPalette(0);
    }
}

void AppSettings::SetStyle(int style, int& lastLinearMode) {
    // A negative palette marks the user's own gradient, which survives a change of style.
    const bool custom = spectrumPalette < 0;
    styleId = style;
    if (!custom) ApplyStyleDefaultPalette(style);
    const std::vector<int> modes = ColorModesForStyle(style);
    // Returns without touching lastLinearMode. With lastLinearMode 1, a style offering just mode 2
    // sets 2, and a later style offering 0 and 1 brings back 1.
    if (modes.size() == 1) {
        spectrumColorMode = modes.front();
        return;
    }
    if (spectrumColorMode == 2) spectrumColorMode = lastLinearMode;
    if (std::find(modes.begin(), modes.end(), spectrumColorMode) == modes.end()) spectrumColorMode = modes.front();
    if (spectrumColorMode != 2) lastLinearMode = spectrumColorMode;
}

void AppSettings::SetCategory(int category, int& lastLinearMode) {
    const StyleCategory& c = FindCategory(category);
    if (!c.styleIds.empty()) SetStyle(c.styleIds.front(), lastLinearMode);
}

void AppSettings::SetColorMode(int mode, int& lastLinearMode) {
    spectrumColorMode = mode;
    if (mode != 2) lastLinearMode = mode;
}

AppSettings& GetSettings() {
    static AppSettings GlobalSettings;
    return GlobalSettings;
}
