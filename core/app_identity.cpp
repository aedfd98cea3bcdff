#include "core/app_identity.h"

namespace {

// The strings live on the heap and are never freed: detached workers may
// still read them while the process runs its static destructors at exit.
std::wstring& LastingString() { return *new std::wstring(); }

}  // namespace

std::wstring& AppName = LastingString();
std::wstring& AppVersion = LastingString();
std::wstring& AppDescription = LastingString();
std::wstring& CloudBaseUrl = LastingString();
std::wstring& CloudAppId = LastingString();
std::wstring& CloudSignKey = LastingString();
std::wstring& CloudCipherKey = LastingString();
std::wstring& MakerShortName = LastingString();
std::wstring& ConfigFileName = LastingString();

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
