/*
 * Checks the strings, colours, version block and icons built into the test executable itself, then
 * the conversions between UTF-16, UTF-8 and code page 936. The first test loads the string
 * resources into globals and reads them back; the others pass module handles or literals directly
 * and don't need that load.
 */
#include "core/app_strings.h"

#include <gtest/gtest.h>

#include <vector>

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
    // Colours hold blue in the high byte and red in the low one: 0xF7971F is red 1F, green 97,
    // blue F7.
    EXPECT_EQ(BackgroundColor, 0x1A1611u);
    EXPECT_EQ(AccentColor, 0xF7971Fu);
    EXPECT_EQ(SecondAccentColor, 0xFB4CA4u);
}

TEST(AppStrings, MissingStringGivesFallback) {
    const HINSTANCE self = GetModuleHandleW(nullptr);
    // Nothing is expected under id 1999, so the fallback comes back; the next check shows that an
    // existing string wins over it.
    EXPECT_EQ(LoadResourceString(self, 1999, L"fallback"), L"fallback");
    EXPECT_EQ(LoadResourceString(self, IDS_APP_VERSION, L"x"), L"3.2");
}

TEST(AppStrings, VersionBlockSaysThreePointTwo) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into block, which must therefore outlive fixed and text.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major version in the high word, minor in the low: 3 and 2 give 0x00030002.
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030002u);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"3.2");
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404B0\\ProductName",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"Tonfel频谱");
}

TEST(AppStrings, IconLoadsAtTheSmallAndTheBigSizes) {
    static_assert(IDI_APP_ICON == 101, "the icon id others rely on");
    const HINSTANCE self = GetModuleHandleW(nullptr);
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(self, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        // GetIconInfo creates new bitmaps that the caller must delete, apart from the icon, which
        // was loaded without LR_SHARED and needs its own DestroyIcon.
        ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(TextConvert, RoundTrips) {
    const std::wstring text = L"Tonfel频谱 ✓";
    const std::string utf8 = WideToUtf8(text);
    // Each of the three non-ASCII characters takes three bytes in UTF-8.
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
