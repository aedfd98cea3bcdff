#include "core/settings_ini.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

#include "core/catalogue.h"

namespace {

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

std::wstring ToText(long long v) {
    wchar_t buf[32];
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"%lld", v);
    return buf;
}

std::wstring Numbered(const wchar_t* prefix, size_t n) { return prefix + ToText(static_cast<long long>(n)); }

struct Reader {
    const IniReadFn& read;

    int Int(const wchar_t* section, const wchar_t* key, int fallback) const {
        std::wstring value;
        if (!read || !read(section, key, value)) return fallback;
        return ParseIniInt(value);
    }
    int Clamped(const wchar_t* section, const wchar_t* key, int fallback, int lo, int hi) const {
        return Clamp(Int(section, key, fallback), lo, hi);
    }
    bool Flag(const wchar_t* section, const wchar_t* key, bool fallback) const {
        return Int(section, key, fallback ? 1 : 0) != 0;
    }
};

}  // namespace

int ParseIniInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX));
}

int PositionToPerMille(float position) { return static_cast<int>(position * 1000.0f + 0.5f); }

void LoadSettingsFromIni(AppSettings& s, const IniReadFn& read) {
    const Reader r{read};
    s.ResetToDefaults();

    s.styleId = r.Clamped(L"Spectrum", L"StyleId", 0, 0, kStyleCount - 1);
    s.barBlockVerticalGap = r.Clamped(L"Spectrum", L"BarBlockVerticalGap", s.barBlockVerticalGap, 0, 24);
    s.barBlockHorizontalGap = r.Clamped(L"Spectrum", L"BarBlockHorizontalGap", s.barBlockHorizontalGap, 0, 32);
    s.barBlockHeight = r.Clamped(L"Spectrum", L"BarBlockHeight", s.barBlockHeight, 2, 80);
    s.barBlockWidth = r.Clamped(L"Spectrum", L"BarBlockWidth", s.barBlockWidth, 4, 180);

    s.windowX = r.Int(L"Window", L"X", -1);
    s.windowY = r.Int(L"Window", L"Y", -1);
    s.windowWidth = r.Clamped(L"Window", L"Width", 750, 360, 4096);
    s.windowHeight = r.Clamped(L"Window", L"Height", 350, 180, 2160);

    s.opacity = r.Clamped(L"Appearance", L"Opacity", s.opacity, 0, 100);

    const GradientStops& palette0 = GetBuiltinPalettes()[0].stops;
    const int count = r.Clamped(L"Appearance", L"SpectrumGradientCount", 7, 0, kMaxGradientStops);
    s.spectrumGradient.clear();
    for (int n = 1; n <= count; ++n) {
        const int defaultPerMille = count == 1 ? 0 : (n - 1) * 1000 / (count - 1);
        const ColorRef defaultColor = palette0[std::min<size_t>(n, palette0.size()) - 1].color;
        GradientStop stop;
        stop.position = Clamp(r.Int(L"Appearance", Numbered(L"SpectrumGradientPosition", n).c_str(), defaultPerMille),
                              0, 1000) / 1000.0f;
        stop.color = static_cast<ColorRef>(
            r.Int(L"Appearance", Numbered(L"SpectrumGradientColor", n).c_str(), static_cast<int>(defaultColor)));
        s.spectrumGradient.push_back(stop);
    }
    NormalizeGradient(s.spectrumGradient);

    s.spectrumColorMode = r.Clamped(L"Appearance", L"SpectrumColorMode", s.spectrumColorMode, 0, 2);

    const int styleDefault = StyleDefaultPaletteId(s.styleId);
    int palette = r.Int(L"Appearance", L"SpectrumPalette", styleDefault);
    if (palette < -1 || palette >= PaletteCount()) palette = styleDefault;
    if (palette >= 0) {
        const StylePalette* own = StyleDefaultPalette(s.styleId);
        if (own && own->id == palette)
            s.ApplyStyleDefaultPalette(s.styleId);
        else
            s.ApplyPalette(palette);
    } else {
        s.spectrumPalette = -1;
    }

    s.sensitivity = r.Clamped(L"Spectrum", L"Sensitivity", s.sensitivity, 3, 200);
    s.smoothing = r.Clamped(L"Spectrum", L"Smoothing", s.smoothing, 0, 100);
    s.volumeColor = r.Flag(L"Spectrum", L"VolumeColor", s.volumeColor);

    s.alwaysOnTop = r.Flag(L"Behavior", L"AlwaysOnTop", s.alwaysOnTop);
    s.lockedSpectrumWindow = r.Flag(L"Behavior", L"LockedSpectrumWindow", s.lockedSpectrumWindow);
    s.startWithWindows = r.Flag(L"Behavior", L"StartWithWindows", s.startWithWindows);

    std::wstring source;
    if (read && read(L"Audio", L"SourceId", source)) {
        if (source.size() > kMaxSourceIdLength) source.resize(kMaxSourceIdLength);
        s.sourceId = source;
    } else {
        s.sourceId.clear();
    }
}

std::vector<IniEntry> SettingsIniEntries(const AppSettings& s) {
    std::vector<IniEntry> out;
    auto add = [&out](const wchar_t* section, std::wstring key, long long value) {
        out.push_back({section, std::move(key), ToText(value)});
    };
    add(L"Spectrum", L"StyleId", s.styleId);
    add(L"Spectrum", L"BarBlockVerticalGap", s.barBlockVerticalGap);
    add(L"Spectrum", L"BarBlockHorizontalGap", s.barBlockHorizontalGap);
    add(L"Spectrum", L"BarBlockHeight", s.barBlockHeight);
    add(L"Spectrum", L"BarBlockWidth", s.barBlockWidth);
    add(L"Spectrum", L"Sensitivity", s.sensitivity);
    add(L"Spectrum", L"Smoothing", s.smoothing);
    add(L"Spectrum", L"VolumeColor", s.volumeColor ? 1 : 0);
    add(L"Window", L"X", s.windowX);
    add(L"Window", L"Y", s.windowY);
    add(L"Window", L"Width", s.windowWidth);
    add(L"Window", L"Height", s.windowHeight);
    add(L"Appearance", L"Opacity", s.opacity);
    add(L"Appearance", L"SpectrumPalette", s.spectrumPalette);
    add(L"Appearance", L"SpectrumColorMode", s.spectrumColorMode);
    add(L"Appearance", L"SpectrumGradientCount", static_cast<long long>(s.spectrumGradient.size()));
    for (size_t i = 0; i < s.spectrumGradient.size(); ++i) {
        // Colours are written as the signed number that reads back to the same bits.
        add(L"Appearance", Numbered(L"SpectrumGradientColor", i + 1), static_cast<int>(s.spectrumGradient[i].color));
        add(L"Appearance", Numbered(L"SpectrumGradientPosition", i + 1),
            PositionToPerMille(s.spectrumGradient[i].position));
    }
    add(L"Behavior", L"AlwaysOnTop", s.alwaysOnTop ? 1 : 0);
    add(L"Behavior", L"LockedSpectrumWindow", s.lockedSpectrumWindow ? 1 : 0);
    add(L"Behavior", L"StartWithWindows", s.startWithWindows ? 1 : 0);
    out.push_back({L"Audio", L"SourceId", s.sourceId});
    return out;
}
