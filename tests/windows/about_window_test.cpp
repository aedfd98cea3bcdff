// The about window driven with window messages on a stand-in owner: creation
// and re-opening, hit tests and hover, the links it hands to the shell, and
// the picture its paint leaves in the window's DIB.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "app/window_openers.h"
#include "cloud/about/about_layout.h"
#include "cloud/about/about_window.h"
#include "core/app_identity.h"
#include "resources/resource_ids.h"
#include "support/fake_browser.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::Bgra;
using testing_support::MakeOwnerWindow;
using testing_support::WaitFor;

// Client lParam of a card point.
LPARAM CardPoint(int x, int y) { return MAKELPARAM(x + kAboutShadow, y + kAboutShadow); }

// The browser stand-in of support/fake_browser.h sets the prefix's WineBrowser
// setting, so this test takes turns with the others that do.
using testing_support::FakeBrowser;

class AboutWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppName = L"Tonfel频谱";
        AppVersion = L"3.2";
        AccentColor = 0x00F7971F;        // #1F97F7
        SecondAccentColor = 0x00FB4CA4;  // #A44CFB
    }
    void SetUp() override {
        owner_ = MakeOwnerWindow();
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        if (AboutWindowHandle) DestroyWindow(AboutWindowHandle);
        EXPECT_EQ(AboutWindowHandle, nullptr);
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }
    void Open(const CloudInitInfo& info) {
        OpenAboutWindow(GetModuleHandleW(nullptr), owner_, info);
        ASSERT_NE(AboutWindowHandle, nullptr);
    }
    static AboutWindow* Object() {
        return reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(AboutWindowHandle, GWLP_USERDATA));
    }
    static void Paint() { RedrawWindow(AboutWindowHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    // Premultiplied channels of a card pixel of the window's DIB.
    static Bgra At(int x, int y) {
        return testing_support::BgraAt(Object()->dibBits, kAboutWindowWidth, x + kAboutShadow, y + kAboutShadow);
    }
    static LRESULT HitTest(int cardX, int cardY) {
        RECT r{};
        GetWindowRect(AboutWindowHandle, &r);
        return SendMessageW(AboutWindowHandle, WM_NCHITTEST, 0,
                            MAKELPARAM(r.left + kAboutShadow + cardX, r.top + kAboutShadow + cardY));
    }
    HWND owner_ = nullptr;
};

TEST_F(AboutWindowTest, OpensCentredOnTheWorkAreaAndReopensTheSameWindowWithFreshInformation) {
    CloudInitInfo info;
    info.companyName = L"甲公司";
    Open(info);
    HWND first = AboutWindowHandle;
    wchar_t text[64] = {};
    GetClassNameW(first, text, 64);
    EXPECT_STREQ(text, L"TonfelSpectrumAboutWindow");
    EXPECT_EQ(testing_support::ClassLookOf(first), testing_support::RegisteredClassLook(0, IDI_APP_ICON, IDC_ARROW));
    GetWindowTextW(first, text, 64);
    EXPECT_STREQ(text, L"关于我们");
    EXPECT_EQ(GetWindow(first, GW_OWNER), owner_);
    const LONG_PTR ex = GetWindowLongPtrW(first, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(first));
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_EQ(r.right - r.left, 420);
    EXPECT_EQ(r.bottom - r.top, 370);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 420) / 2);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 370) / 2);

    // closing only hides it; the next open shows the same window with the new record
    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_FALSE(IsWindowVisible(first));
    info.companyName = L"乙公司";
    info.serviceUrl = L"https://example.com/kefu";
    Open(info);
    EXPECT_EQ(AboutWindowHandle, first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(Object()->info.companyName, L"乙公司");
    EXPECT_EQ(Object()->info.serviceUrl, L"https://example.com/kefu");

    // the close button hides it as well
    SendMessageW(first, WM_LBUTTONUP, 0, CardPoint(370, 28));
    EXPECT_FALSE(IsWindowVisible(first));

    // a destroyed window is made anew by the next open
    DestroyWindow(first);
    EXPECT_EQ(AboutWindowHandle, nullptr);
    Open(info);
    EXPECT_TRUE(IsWindowVisible(AboutWindowHandle));
}

TEST_F(AboutWindowTest, HitTestDragsTheCardAndLeavesOnlyLiveElementsAsClientArea) {
    CloudInitInfo info;
    info.serviceUrl = L"https://example.com/kefu";
    info.websiteUrl = L"notepad.exe";  // not a web address: inert
    Open(info);
    EXPECT_EQ(HitTest(-5, 100), HTTRANSPARENT);
    EXPECT_EQ(HitTest(200, 352), HTTRANSPARENT);
    EXPECT_EQ(HitTest(200, 30), HTCAPTION);
    EXPECT_EQ(HitTest(370, 28), HTCLIENT);
    EXPECT_EQ(HitTest(200, 245), HTCLIENT);
    EXPECT_EQ(HitTest(300, 312), HTCAPTION);
    Object()->info.serviceUrl.clear();
    EXPECT_EQ(HitTest(200, 245), HTCAPTION);
}

TEST_F(AboutWindowTest, HoverTracksLiveElementsAndLeaveClearsIt) {
    CloudInitInfo info;
    info.websiteUrl = L"https://example.com";
    Open(info);
    AboutWindow* about = Object();
    SendMessageW(AboutWindowHandle, WM_MOUSEMOVE, 0, CardPoint(200, 245));
    EXPECT_FALSE(about->serviceHot);  // no service link: never hot
    SendMessageW(AboutWindowHandle, WM_MOUSEMOVE, 0, CardPoint(300, 312));
    EXPECT_TRUE(about->websiteHot);
    EXPECT_TRUE(about->trackingMouse);
    // The close button turns red under the pointer, and grey again.
    const POINT cross = testing_support::CloseButtonCross(static_cast<int>(kAboutCardWidth), kAboutShadow);
    SendMessageW(AboutWindowHandle, WM_MOUSEMOVE, 0, CardPoint(370, 28));
    EXPECT_TRUE(about->closeHot);
    EXPECT_FALSE(about->websiteHot);
    Paint();
    EXPECT_EQ(testing_support::PixelValue(about->dibBits, kAboutWindowWidth, cross.x, cross.y), 0xFFDC2626u);
    SendMessageW(AboutWindowHandle, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(about->closeHot || about->serviceHot || about->websiteHot || about->trackingMouse);
    Paint();
    EXPECT_EQ(testing_support::PixelValue(about->dibBits, kAboutWindowWidth, cross.x, cross.y), 0xFF6B7784u);
}

TEST_F(AboutWindowTest, OnlyWebLinksAreHandedToTheShell) {
    FakeBrowser browser{"about"};
    CloudInitInfo info;
    info.serviceUrl = L"file:///C:/windows/notepad.exe";
    info.websiteUrl = L"https://example.com/site";
    Open(info);
    SendMessageW(AboutWindowHandle, WM_LBUTTONUP, 0, CardPoint(200, 245));  // inert service button
    EXPECT_TRUE(IsWindowVisible(AboutWindowHandle));
    SendMessageW(AboutWindowHandle, WM_LBUTTONUP, 0, CardPoint(300, 312));
    EXPECT_EQ(browser.Opened(testing_support::kSignTimeoutMs), "https://example.com/site\n");
}

TEST_F(AboutWindowTest, PaintLeavesCardBadgeButtonIconAndFooterInTheBitmap) {
    Open(CloudInitInfo{});
    Paint();
    ASSERT_NE(Object()->dibBits, nullptr);
    // the card is opaque white, the margin outside its shadow transparent
    const Bgra card = At(40, 120);
    EXPECT_EQ(card.a, 255);
    EXPECT_GE(card.r + card.g + card.b, 3 * 250);
    EXPECT_LT(At(-9, -9).a, 40);
    // badge corner and tail in the accent colour
    for (const auto& p : {At(252, 141), At(251, 163)}) {
        EXPECT_EQ(p.a, 255);
        EXPECT_NEAR(p.b, 0xF7, 12);
        EXPECT_NEAR(p.g, 0x97, 12);
        EXPECT_NEAR(p.r, 0x1F, 12);
    }
    // "V3.2" in white on the badge
    int white = 0;
    for (int y = 140; y < 161; ++y)
        for (int x = 251; x < 292; ++x) {
            const Bgra p = At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 8);
    // service button: accent at its left end, alpha 220 over the white card
    const Bgra button = At(124, 245);
    EXPECT_NEAR(button.b, (220 * 0xF7 + 35 * 255) / 255, 14);
    EXPECT_NEAR(button.r, (220 * 0x1F + 35 * 255) / 255, 14);
    // the program icon leaves something that is not the white card
    bool iconSeen = false;
    for (int y = 82; y < 150 && !iconSeen; ++y)
        for (int x = 176; x < 244 && !iconSeen; ++x) {
            const auto* bits = static_cast<const std::uint32_t*>(Object()->dibBits);
            if ((bits[y * kAboutWindowWidth + x] & 0xFFFFFF) != 0xFFFFFF) iconSeen = true;
        }
    EXPECT_TRUE(iconSeen);
}

// Blue-ish pixels in the footer line: the company name drawn in the accent colour.
int AccentPixelsInFooter() {
    const auto* bits = static_cast<const std::uint32_t*>(
        reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(AboutWindowHandle, GWLP_USERDATA))->dibBits);
    int count = 0;
    for (int y = 302; y < 322; ++y)
        for (int x = 0; x < 400; ++x) {
            const std::uint32_t v = bits[(y + kAboutShadow) * kAboutWindowWidth + x + kAboutShadow];
            const int b = static_cast<int>(v & 0xFF), r = static_cast<int>((v >> 16) & 0xFF);
            if (b - r > 80) ++count;
        }
    return count;
}

TEST_F(AboutWindowTest, HoverColoursTheCompanyNameAndBrightensTheButton) {
    CloudInitInfo info;
    info.companyName = L"甲公司";
    info.websiteUrl = L"https://example.com";
    info.serviceUrl = L"https://example.com/kefu";
    Open(info);
    Paint();
    EXPECT_EQ(AccentPixelsInFooter(), 0);
    const int normalRed = At(135, 245).r;
    SendMessageW(AboutWindowHandle, WM_MOUSEMOVE, 0, CardPoint(360, 312));
    Paint();
    EXPECT_GT(AccentPixelsInFooter(), 10);
    SendMessageW(AboutWindowHandle, WM_MOUSEMOVE, 0, CardPoint(135, 245));
    Paint();
    EXPECT_TRUE(Object()->serviceHot);
    EXPECT_LT(At(135, 245).r, normalRed - 10);  // full alpha: less of the white card shows
}

TEST_F(AboutWindowTest, ALongCompanyNameIsCutWithAnEllipsisInsideTheCard) {
    CloudInitInfo info;
    info.companyName = std::wstring(60, L'鑫');
    Open(info);
    Paint();
    // The footer line's ink: the notice from x 18 on, then the company name.
    auto ink = [](int x, int y) {
        const Bgra p = At(x, y);
        return p.r < 235 || p.g < 235 || p.b < 235;
    };
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(kAboutCardWidth); ++x)
        for (int y = 300; y < 324; ++y)
            if (ink(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
    EXPECT_GE(first, 18);
    EXPECT_LT(last, static_cast<int>(kAboutFooterRight));  // inside the card, within its margin
    EXPECT_GT(last, 360);                                  // the cut name fills the line
    // It ends in an ellipsis: the last 8 columns of ink lie within 4 rows (the
    // dots), where a glyph cut at the box's edge would fill the line's height.
    int top = 400, bottom = -1;
    for (int x = last - 7; x <= last; ++x)
        for (int y = 300; y < 324; ++y)
            if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_LT(bottom - top, 4) << top << " " << bottom;
}

TEST_F(AboutWindowTest, MenuOpenerPassesTheMainWindowAndTheGlobalCloudInformation) {
    MainWindowHandle = owner_;
    GlobalCloudInfo = CloudInitInfo{};
    GlobalCloudInfo.companyName = L"丙公司";
    OpenAboutFromMenu();
    ASSERT_NE(AboutWindowHandle, nullptr);
    EXPECT_EQ(GetWindow(AboutWindowHandle, GW_OWNER), owner_);
    EXPECT_EQ(Object()->info.companyName, L"丙公司");
    MainWindowHandle = nullptr;
    GlobalCloudInfo = CloudInitInfo{};
}

}  // namespace
