#include "core/app_identity.h"

std::wstring AppName;
std::wstring AppVersion;
std::wstring AppDescription;
std::wstring CloudBaseUrl;
std::wstring CloudAppId;
std::wstring CloudSignKey;
std::wstring CloudCipherKey;
std::wstring MakerShortName;
std::wstring ConfigFileName;

ColorRef BackgroundColor = 0;
ColorRef AccentColor = 0;
ColorRef SecondAccentColor = 0;

const std::wstring& GetAppName() { return AppName; }
const std::wstring& GetAppVersion() { return AppVersion; }
const std::wstring& GetAppDescription() { return AppDescription; }
const std::wstring& GetCloudBaseUrl() { return CloudBaseUrl; }
const std::wstring& GetCloudAppId() { return CloudAppId; }
const std::wstring& GetCloudSignKey() { return CloudSignKey; }
const std::wstring& GetCloudCipherKey() { return CloudCipherKey; }
