/*
 * Fills the program's global texts and theme colours from the string table at start. Texts that
 * are missing become empty, while the colours pass through ParseHexColor and so keep a usable
 * value.
 */
#include "core/app_strings.h"

#include "core/app_identity.h"
#include "core/hex_color.h"
#include "resources/resource_ids.h"

std::wstring LoadResourceString(HINSTANCE instance, UINT id, const std::wstring& fallback) {
    wchar_t buffer[256];
    const int length = LoadStringW(instance, id, buffer, 256);
    // LoadStringW returns 0 both for a missing and for an empty string, so the two can't be told
    // apart here.
    if (length <= 0) return fallback;
    return std::wstring(buffer, static_cast<size_t>(length));
}

void LoadAppStrings(HINSTANCE instance) {
    AppName = LoadResourceString(instance, IDS_APP_NAME, L"");
    AppVersion = LoadResourceString(instance, IDS_APP_VERSION, L"");
    AppDescription = LoadResourceString(instance, IDS_APP_DESCRIPTION, L"");
    CloudBaseUrl = LoadResourceString(instance, IDS_CLOUD_BASE_URL, L"");
    CloudAppId = LoadResourceString(instance, IDS_CLOUD_APP_ID, L"");
    CloudSignKey = LoadResourceString(instance, IDS_CLOUD_SIGN_KEY, L"");
    CloudCipherKey = LoadResourceString(instance, IDS_CLOUD_CIPHER_KEY, L"");
    MakerShortName = LoadResourceString(instance, IDS_MAKER_SHORT_NAME, L"");
    ConfigFileName = LoadResourceString(instance, IDS_CONFIG_FILE_NAME, L"");
    // The present value is the fallback: a missing or malformed colour string leaves the colour as
    // it was before the call.
    BackgroundColor = ParseHexColor(LoadResourceString(instance, IDS_BACKGROUND_COLOR, L""), BackgroundColor);
    AccentColor = ParseHexColor(LoadResourceString(instance, IDS_ACCENT_COLOR, L""), AccentColor);
    SecondAccentColor = ParseHexColor(LoadResourceString(instance, IDS_SECOND_ACCENT_COLOR, L""), SecondAccentColor);
}
