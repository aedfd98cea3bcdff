#include "core/app_strings.h"

#include <gtest/gtest.h>

#include "core/app_identity.h"
#include "core/text_convert.h"
#include "resources/resource_ids.h"

namespace {

TEST(AppStrings, LoadsTheExactTexts) {
    LoadAppStrings(GetModuleHandleW(nullptr));
    EXPECT_EQ(GetAppName(), L"Tonfel频谱");
    EXPECT_EQ(GetAppVersion(), L"3.2");
    EXPECT_EQ(GetAppDescription(), L"桌面音频可视化工具");
    EXPECT_EQ(ConfigFileName, L"config.ini");
    EXPECT_EQ(MakerShortName, L"orvek");
    EXPECT_EQ(BackgroundColor, 0x1A1611u);
    EXPECT_EQ(AccentColor, 0xF7971Fu);
    EXPECT_EQ(SecondAccentColor, 0xFB4CA4u);
}

TEST(AppStrings, MissingStringGivesFallback) {
    const HINSTANCE self = GetModuleHandleW(nullptr);
    EXPECT_EQ(LoadResourceString(self, 1999, L"fallback"), L"fallback");
    EXPECT_EQ(LoadResourceString(self, IDS_APP_VERSION, L"x"), L"3.2");
}

TEST(TextConvert, RoundTrips) {
    const std::wstring text = L"Tonfel频谱 ✓";
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ(utf8, "Tonfel\xE9\xA2\x91\xE8\xB0\xB1 \xE2\x9C\x93");
    EXPECT_EQ(Utf8ToWide(utf8), text);
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(TextConvert, Cp936) {
    EXPECT_EQ(Cp936ToUtf8("plain ascii"), "plain ascii");
    EXPECT_EQ(Cp936ToUtf8(""), "");
    // "错误" in GBK.
    EXPECT_EQ(Cp936ToUtf8("\xB4\xED\xCE\xF3"), "\xE9\x94\x99\xE8\xAF\xAF");
}

}  // namespace
