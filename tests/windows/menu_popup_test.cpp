// The popup menu driven with window messages on a stand-in main window:
// placement, hover and hit tests, every row's action, the safety of the help
// link, and the picture it paints.
#include <windows.h>
#include <d2d1.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/menu_layout.h"
#include "app/popup_menu.h"
#include "app/startup.h"
#include "cloud/cloud_info.h"
#include "core/app_identity.h"
#include "core/app_settings.h"
#include "core/com_ptr.h"
#include "render/graphics_factories.h"
#include "support/dib_render_target.h"
#include "support/fake_browser.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::Bgra;
using testing_support::MakeOwnerWindow;
using testing_support::WaitFor;

LPARAM ClientPoint(int x, int y) { return MAKELPARAM(x, y); }

// Client point of a panel point.
LPARAM PanelPoint(int px, int py) { return ClientPoint(px + kMenuShadowMargin, py + kMenuShadowMargin); }

void HoverAndClick(LPARAM point) {
    ASSERT_NE(MenuWindowHandle, nullptr);
    SendMessageW(MenuWindowHandle, WM_MOUSEMOVE, 0, point);
    SendMessageW(MenuWindowHandle, WM_LBUTTONUP, 0, point);
}

LPARAM RowCentre(int row) { return PanelPoint(90, 40 + 40 * row + 20); }

int Counter = 0;

// Closes message boxes with the given caption that this process shows while
// it runs, and remembers their texts.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(const wchar_t* caption) : caption_(caption), thread_([this] { Run(); }) {}
    ~MessageBoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    int count() const { return count_; }
    const std::wstring& lastText() const { return text_; }

private:
    static BOOL CALLBACK CollectText(HWND child, LPARAM param) {
        wchar_t buffer[256] = {};
        GetWindowTextW(child, buffer, 256);
        auto* out = reinterpret_cast<std::wstring*>(param);
        *out += buffer;
        *out += L"|";
        return TRUE;
    }
    void Run() {
        while (!stop_) {
            HWND box = FindWindowW(L"#32770", caption_);
            if (box && IsWindowVisible(box)) {
                std::wstring text;
                EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
                text_ = text;
                ++count_;
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                while (!stop_ && IsWindow(box)) Sleep(10);
            }
            Sleep(10);
        }
    }
    const wchar_t* caption_;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::wstring text_;
    std::thread thread_;
};

// The browser stand-in of support/fake_browser.h sets the prefix's WineBrowser
// setting, so this test takes turns with the others that do.
using testing_support::FakeBrowser;

class PopupMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        appData_ = new testing_support::ScratchDir(L"menu-appdata");
        SetEnvironmentVariableW(L"APPDATA", appData_->path().c_str());
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
        ConfigFileName = L"config.ini";
        AccentColor = 0x00F7971F;        // #1F97F7
        SecondAccentColor = 0x00FB4CA4;  // #A44CFB
        EnsureGraphicsFactories();
    }
    static void TearDownTestSuite() {
        delete appData_;
        appData_ = nullptr;
    }

    void SetUp() override {
        owner_ = MakeOwnerWindow();
        ASSERT_NE(owner_, nullptr);
        MainWindowHandle = owner_;
        GlobalCloudInfo = CloudInitInfo{};
        CloudBaseUrl.clear();
        CloudAppId.clear();
        MenuOpeners = MenuWindowOpeners{};
        Counter = 0;
        ExitRequested = false;
        GetSettings().lockedSpectrumWindow = false;
    }
    void TearDown() override {
        CloseMenu();
        if (IsWindow(owner_)) DestroyWindow(owner_);
        MainWindowHandle = nullptr;
        ExitRequested = false;
    }

    static RECT PrimaryWorkArea() {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        return info.rcWork;
    }

    static std::wstring ConfigPath() { return appData_->path() + L"\\orvek\\Tonfel频谱\\config.ini"; }

    HWND owner_ = nullptr;
    static testing_support::ScratchDir* appData_;
};
testing_support::ScratchDir* PopupMenu::appData_ = nullptr;

TEST_F(PopupMenu, OpensAsANonActivatingToolWindowInsideTheWorkArea) {
    const RECT work = PrimaryWorkArea();
    OpenMenuAt(POINT{work.right - 20, work.bottom - 10});
    HWND menu = MenuWindowHandle;
    ASSERT_NE(menu, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(menu, className, 64);
    EXPECT_STREQ(className, L"TonfelSpectrumMenu");
    EXPECT_TRUE(IsWindowVisible(menu));
    EXPECT_EQ(GetWindow(menu, GW_OWNER), owner_);
    const LONG_PTR ex = GetWindowLongPtrW(menu, GWL_EXSTYLE);
    EXPECT_EQ(ex & (WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(menu, &r);
    // the panel ends exactly at the work area's right and bottom edges
    EXPECT_EQ(r.left, work.right - 190);
    EXPECT_EQ(r.top, work.bottom - 330);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 340);
    EXPECT_NE(GetForegroundWindow(), menu);

    // the top-left corner: the window sticks out by its margin
    SendMessageW(menu, WM_MOUSEMOVE, 0, RowCentre(1));
    EXPECT_EQ(MenuHoverRow, 1);
    OpenMenuAt(POINT{work.left, work.top});
    EXPECT_FALSE(IsWindow(menu));  // replaced
    ASSERT_NE(MenuWindowHandle, nullptr);
    EXPECT_EQ(MenuHoverRow, -1);
    EXPECT_FALSE(MenuArmed);
    GetWindowRect(MenuWindowHandle, &r);
    EXPECT_EQ(r.left, work.left - 10);
    EXPECT_EQ(r.top, work.top - 10);

    CloseMenu();
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_TRUE(IsWindow(owner_));
}

TEST_F(PopupMenu, HoverHitTestsAndArming) {
    OpenMenuAt(POINT{300, 200});
    HWND menu = MenuWindowHandle;
    ASSERT_NE(menu, nullptr);
    RECT r{};
    GetWindowRect(menu, &r);
    // the shadow margin lets the mouse through
    EXPECT_EQ(SendMessageW(menu, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 100)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(menu, WM_NCHITTEST, 0, MAKELPARAM(r.left + 10, r.top + 10)), HTCLIENT);
    EXPECT_EQ(SendMessageW(menu, WM_NCHITTEST, 0, MAKELPARAM(r.right - 10, r.top + 100)), HTTRANSPARENT);

    // near the edge: hovered but not armed, so leaving keeps it open
    SendMessageW(menu, WM_MOUSEMOVE, 0, PanelPoint(8, 40));
    EXPECT_EQ(MenuHoverRow, 0);
    EXPECT_FALSE(MenuArmed);
    SendMessageW(menu, WM_MOUSELEAVE, 0, 0);
    ASSERT_TRUE(IsWindow(menu));

    SendMessageW(menu, WM_MOUSEMOVE, 0, PanelPoint(172, 20));
    EXPECT_TRUE(MenuHeaderHot);
    EXPECT_EQ(MenuHoverRow, -1);
    SendMessageW(menu, WM_MOUSEMOVE, 0, PanelPoint(11, 20));
    EXPECT_FALSE(MenuHeaderHot);
    // the tools row is no row while the catalogue is not offered
    SendMessageW(menu, WM_MOUSEMOVE, 0, RowCentre(kMenuRowTools));
    EXPECT_EQ(MenuHoverRow, -1);
    EXPECT_TRUE(MenuArmed);
    GlobalCloudInfo.toolsEnabled = true;
    SendMessageW(menu, WM_MOUSEMOVE, 0, RowCentre(kMenuRowTools) + 1);
    EXPECT_EQ(MenuHoverRow, kMenuRowTools);

    // armed: leaving closes and resets the state
    SendMessageW(menu, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_EQ(MenuHoverRow, -1);
    EXPECT_FALSE(MenuArmed);
    EXPECT_FALSE(MenuHeaderHot);
}

TEST_F(PopupMenu, RightClickAndContextMenuClose) {
    for (UINT message : {static_cast<UINT>(WM_RBUTTONUP), static_cast<UINT>(WM_CONTEXTMENU)}) {
        OpenMenuAt(POINT{300, 200});
        HWND menu = MenuWindowHandle;
        SendMessageW(menu, message, 0, RowCentre(0));
        EXPECT_FALSE(IsWindow(menu)) << message;
        EXPECT_EQ(MenuWindowHandle, nullptr);
    }
}

TEST_F(PopupMenu, WindowRowsCallTheirOpenersAfterClosing) {
    static HWND seenMenu;
    MenuOpeners.openSettings = [] {
        seenMenu = MenuWindowHandle;
        Counter += 1;
    };
    MenuOpeners.openAbout = [] { Counter += 100; };
    MenuOpeners.openTools = [] { Counter += 10000; };

    seenMenu = reinterpret_cast<HWND>(1);
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowSettings));
    EXPECT_EQ(Counter, 1);
    EXPECT_EQ(seenMenu, nullptr);  // the menu was gone before the action
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowAbout));
    EXPECT_EQ(Counter, 101);
    // disabled tools row: the click only closes the menu
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowTools));
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_EQ(Counter, 101);
    GlobalCloudInfo.toolsEnabled = true;
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowTools));
    EXPECT_EQ(Counter, 10101);
    // a click with no hovered row, and one in the gap between highlights
    OpenMenuAt(POINT{300, 200});
    SendMessageW(MenuWindowHandle, WM_LBUTTONUP, 0, RowCentre(kMenuRowAbout));
    EXPECT_EQ(Counter, 10101);
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(PanelPoint(90, 40 + 40 * kMenuRowAbout + 1));
    EXPECT_EQ(Counter, 10201);

    // rows without openers close the menu and do nothing else
    MenuOpeners = MenuWindowOpeners{};
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowSettings));
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_TRUE(IsWindow(owner_));
}

TEST_F(PopupMenu, LockRowTogglesAndSaves) {
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowLock));
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_TRUE(GetSettings().lockedSpectrumWindow);
    EXPECT_EQ(GetPrivateProfileIntW(L"Behavior", L"LockedSpectrumWindow", -1, ConfigPath().c_str()), 1);
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowLock));
    EXPECT_FALSE(GetSettings().lockedSpectrumWindow);
    EXPECT_EQ(GetPrivateProfileIntW(L"Behavior", L"LockedSpectrumWindow", -1, ConfigPath().c_str()), 0);
}

TEST_F(PopupMenu, ExitRowRequestsExitAndDestroysTheMainWindow) {
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowExit));
    EXPECT_TRUE(ExitRequested);
    EXPECT_FALSE(IsWindow(owner_));
    EXPECT_EQ(MenuWindowHandle, nullptr);
}

TEST_F(PopupMenu, LinksOpenOnlyWebAddresses) {
    FakeBrowser browser{"menu"};
    struct Case {
        const wchar_t* help;
        bool opens;
    };
    const Case cases[] = {
        {L"", false},
        {L"calc.exe", false},
        {L"C:\\windows\\system32\\notepad.exe", false},
        {L"file:///C:/windows/system32/notepad.exe", false},
        {L"http://", false},
        {L"https://help.example.test/video?id=7", true},
    };
    for (const Case& c : cases) {
        browser.Clear();
        GlobalCloudInfo.helpVideoUrl = c.help;
        MessageBoxWatcher watcher(L"使用帮助");
        OpenMenuAt(POINT{300, 200});
        HoverAndClick(RowCentre(kMenuRowHelp));
        if (c.opens) {
            EXPECT_EQ(browser.Opened(testing_support::kSignTimeoutMs), "https://help.example.test/video?id=7\n");
            EXPECT_EQ(watcher.count(), 0);
        } else {
            // the message box was shown and closed while the click was handled
            EXPECT_EQ(watcher.count(), 1) << c.help;
            EXPECT_NE(watcher.lastText().find(L"暂未配置使用教程链接。"), std::wstring::npos) << c.help;
            EXPECT_EQ(browser.Opened(1500), "") << c.help;
        }
    }

    // the product page from the header, and the feedback row with its anchor
    CloudBaseUrl = L"http://127.0.0.1:9//";
    CloudAppId = L"10030";
    browser.Clear();
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(PanelPoint(90, 20));
    EXPECT_EQ(browser.Opened(testing_support::kSignTimeoutMs), "http://127.0.0.1:9/10030.html\n");
    browser.Clear();
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowFeedback));
    EXPECT_EQ(browser.Opened(testing_support::kSignTimeoutMs), "http://127.0.0.1:9/10030.html#comment-form\n");

    // without a page address both only close the menu
    CloudBaseUrl.clear();
    browser.Clear();
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(RowCentre(kMenuRowFeedback));
    OpenMenuAt(POINT{300, 200});
    HoverAndClick(PanelPoint(90, 20));
    EXPECT_EQ(MenuWindowHandle, nullptr);
    EXPECT_EQ(browser.Opened(1500), "");
}

// The picture: drawn into a DIB of the window's size like the paint does.
class MenuPicture : public PopupMenu {
protected:
    void Render() {
        DibCanvas canvas(kMenuWindowWidth, kMenuWindowHeight);
        ComPtr<ID2D1DCRenderTarget> target;
        ASSERT_HRESULT_SUCCEEDED(BeginDibRenderTarget(SharedD2DFactory.get(), canvas, target));
        DrawMenu(target.get(), kMenuWindowWidth, kMenuWindowHeight);
        D2D1_MATRIX_3X2_F after;
        target->GetTransform(&after);
        EXPECT_FLOAT_EQ(after._31, 0);
        ASSERT_HRESULT_SUCCEEDED(target->EndDraw());
        const std::uint32_t* p = canvas.bits();
        pixels_.assign(p, p + kMenuWindowWidth * kMenuWindowHeight);
    }
    // Premultiplied channels of a client pixel.
    Bgra At(int x, int y) const { return testing_support::BgraAt(pixels_.data(), kMenuWindowWidth, x, y); }
    // Straight colour near (r, g, b) at full alpha.
    static bool Near(Bgra p, int r, int g, int b, int a, int tolerance) {
        const int pr = r * a / 255, pg = g * a / 255, pb = b * a / 255;
        return std::abs(p.r - pr) <= tolerance && std::abs(p.g - pg) <= tolerance && std::abs(p.b - pb) <= tolerance &&
               std::abs(p.a - a) <= tolerance;
    }
    // Pixels in a panel rectangle that are clearly lighter than the panel.
    int InkIn(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x + 10, y + 10).g > 80;
        return n;
    }
    std::vector<std::uint32_t> pixels_;
};

TEST_F(MenuPicture, PanelShadowSeparatorsAndItems) {
    Render();
    // corners of the margin are clear; the shadow sits 2 pixels low
    EXPECT_EQ(At(0, 0).a, 0);
    EXPECT_EQ(At(100, 0).a, 0);
    EXPECT_GT(At(100, kMenuWindowHeight - 1).a, 0);
    EXPECT_LE(At(100, kMenuWindowHeight - 1).a, 3);
    // the panel colour where nothing else is drawn (panel (170, 130))
    EXPECT_TRUE(Near(At(180, 140), 17, 22, 26, 245, 2));
    // a separator below the tools row, none below the settings row
    EXPECT_FALSE(Near(At(110, 10 + 159), 17, 22, 26, 245, 2));
    EXPECT_TRUE(Near(At(110, 10 + 158), 17, 22, 26, 245, 2));
    EXPECT_TRUE(Near(At(110, 10 + 79), 17, 22, 26, 245, 2));
    EXPECT_FALSE(Near(At(110, 10 + 279), 17, 22, 26, 245, 2));
    // icons and texts of the header and of the rows
    EXPECT_GT(InkIn(22, 12, 38, 28), 10);     // header icon
    EXPECT_GT(InkIn(52, 0, 156, 40), 10);     // product name
    EXPECT_GT(InkIn(52, 280, 156, 320), 10);  // "退出"
    EXPECT_GT(InkIn(21, 51, 39, 69), 10);     // settings icon, 18 px
    EXPECT_EQ(InkIn(40, 40, 50, 320), 0);     // nothing between icons and texts
}

TEST_F(MenuPicture, HoveredRowGetsTheAccentGradientDisabledToolsDoNot) {
    MenuHoverRow = kMenuRowHelp;
    Render();
    const int y = 10 + 40 + 40 * kMenuRowHelp + 20;
    // left end AccentColor, right end SecondAccentColor, fully opaque
    EXPECT_TRUE(Near(At(10 + 9, y), 31, 151, 247, 255, 12));
    EXPECT_TRUE(Near(At(10 + 170, y), 164, 76, 251, 255, 12));
    // the highlight leaves 3 pixels of the band at its top
    EXPECT_TRUE(Near(At(10 + 90, 10 + 40 + 40 * kMenuRowHelp + 1), 17, 22, 26, 245, 2));
    // the icon is drawn white over the highlight
    int white = 0;
    for (int py = 172; py < 188; ++py)
        for (int px = 22; px < 38; ++px) {
            const Bgra p = At(px + 10, py + 10);
            white += p.r > 240 && p.g > 240 && p.b > 240;
        }
    EXPECT_GT(white, 10);

    MenuHoverRow = kMenuRowTools;
    Render();
    EXPECT_TRUE(Near(At(10 + 9, 10 + 100), 17, 22, 26, 245, 2));
    // the disabled icon is dimmer than a normal one
    int brightTools = 0, brightHelp = 0;
    for (int py = 0; py < 16; ++py)
        for (int px = 22; px < 38; ++px) {
            brightTools += At(px + 10, 10 + 132 + py).g > 120;
            brightHelp += At(px + 10, 10 + 172 + py).g > 120;
        }
    EXPECT_EQ(brightTools, 0);
    EXPECT_GT(brightHelp, 10);
    MenuHoverRow = -1;
}

TEST_F(PopupMenu, PaintsWithoutFactoriesAndStillCloses) {
    ComPtr<ID2D1Factory> saved = SharedD2DFactory;
    SharedD2DFactory.Reset();
    OpenMenuAt(POINT{300, 200});
    HWND menu = MenuWindowHandle;
    ASSERT_NE(menu, nullptr);
    SendMessageW(menu, WM_MOUSEMOVE, 0, RowCentre(2));
    UpdateWindow(menu);
    SendMessageW(menu, WM_RBUTTONUP, 0, 0);
    EXPECT_FALSE(IsWindow(menu));
    SharedD2DFactory = saved;
}

}  // namespace
