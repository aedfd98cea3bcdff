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

// How a value goes into a file of bytes (on Windows, the ANSI code page).
using IniEncodeFn = std::function<std::string(const std::wstring& text)>;

// The file with every entry written into it, read the way the profile
// functions read it: lines end at a carriage return or a line feed; blanks
// (tab to carriage return, ^Z and space) around a line, a section name and a
// key are not part of them; a section header is "[", the name and the last
// "]" of its line; a key is the text before the first "=", or the whole line
// when it has none; only the first section of a name and the first key of a
// name in it are read; names match without regard to ASCII case. A key
// already there gets "Key=value" in its own line; a missing key goes after
// the last line of its section, a missing section at the end, each in the
// file's own line end (CR LF when it has none). Every other byte stays as it
// was. A file that starts with the UTF-16LE byte order mark is merged as
// UTF-16LE; any other as bytes, a UTF-8 byte order mark being no part of its
// first line, with the entries' text as encode gives it.
std::string MergeIniFile(const std::string& bytes, const std::vector<IniEntry>& entries, const IniEncodeFn& encode);
