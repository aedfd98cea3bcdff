// The program's identity strings and theme colours, loaded once from the
// string table before any window exists and read-only afterwards (also from
// worker threads). The strings are never destroyed, so a worker still running
// at exit reads them safely. Pure: the loading is in app_strings.h.
#pragma once

#include <string>

#include "core/app_settings.h"

extern std::wstring& AppName;     // "Tonfel频谱"
extern std::wstring& AppVersion;  // "3.2"
extern std::wstring& AppDescription;
extern std::wstring& CloudBaseUrl;  // scheme and host, no trailing slash; empty when not configured
extern std::wstring& CloudAppId;
extern std::wstring& CloudSignKey;
extern std::wstring& CloudCipherKey;
extern std::wstring& MakerShortName;  // "orvek"
extern std::wstring& ConfigFileName;  // "config.ini"

// 0 (black) until loaded, and when the string is missing or malformed.
extern ColorRef BackgroundColor;
extern ColorRef AccentColor;
extern ColorRef SecondAccentColor;

const std::wstring& GetAppName();
const std::wstring& GetAppVersion();
const std::wstring& GetAppDescription();
const std::wstring& GetCloudBaseUrl();
const std::wstring& GetCloudAppId();
const std::wstring& GetCloudSignKey();
const std::wstring& GetCloudCipherKey();
