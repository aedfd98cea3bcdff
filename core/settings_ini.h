// The rules of config.ini: which keys exist, their defaults, clamps, read
// order and write order. Pure: the profile calls are handed in, so that every
// rule is tested without Windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/app_settings.h"

// Reads the value of one key; returns false when the key is absent.
using IniReadFn = std::function<bool(const wchar_t* section, const wchar_t* key, std::wstring& value)>;

struct IniEntry {
    const wchar_t* section;
    std::wstring key;
    std::wstring value;
};

constexpr int kMaxGradientStops = 10;
constexpr size_t kMaxSourceIdLength = 511;

// A stop position as it is stored: per mille, rounded half up.
int PositionToPerMille(float position);

// Resets the record, then reads every key in the file's read order.
void LoadSettingsFromIni(AppSettings& settings, const IniReadFn& read);

// Every key with its value, in the order in which they are written.
std::vector<IniEntry> SettingsIniEntries(const AppSettings& settings);

// The file's text with every entry written into it, as the profile functions
// would write them one at a time: a key already in its section gets the new
// value in its own line, a missing key goes after the last line of its
// section, a missing section at the end. Every other line (comments, keys of
// stops beyond the count, a repeated section) stays as it was. Section and key
// names match without regard to ASCII case; every line ends with CR LF.
std::wstring MergeIniText(const std::wstring& text, const std::vector<IniEntry>& entries);
