// The peripheral tools window driven with window messages and fake network
// operations: opening once, the states of the catalogue request, hover and
// clicks on tiles, downloads with their results, scrolling, and the picture
// its paint leaves in the window's DIB.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "cloud/cloud_info.h"
#include "cloud/tools/tools_launch.h"
#include "cloud/tools/tools_layout.h"
#include "cloud/tools/tools_window.h"
#include "core/window_messages.h"
#include "core/app_identity.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::Bgra;
using testing_support::FileExists;
using testing_support::MakeOwnerWindow;
using testing_support::WaitFor;

// What the fake operations answer. Set before a window is opened; the workers
// only read them.
struct FakeNetwork {
    HANDLE listGate = nullptr;      // manual-reset; the list waits for it
    HANDLE downloadGate = nullptr;  // manual-reset; a download waits for it
    std::vector<PeripheralTool> tools;
    bool listOk = true;
    std::wstring downloadError;  // returned by the download; empty writes the file
    std::wstring downloadSource;  // copied to the target path on success
    std::atomic<int> listCalls{0};
    std::atomic<int> downloadCalls{0};
    std::atomic<int> running{0};
    std::wstring lastTarget;
};
FakeNetwork Net;

PeripheralToolCallbacks FakeCallbacks(bool withDownload = true) {
    PeripheralToolCallbacks callbacks;
    callbacks.listTools = [](bool& ok) {
        ++Net.running;
        ++Net.listCalls;
        WaitForSingleObject(Net.listGate, 30000);
        ok = Net.listOk;
        std::vector<PeripheralTool> out = Net.tools;
        --Net.running;
        return out;
    };
    if (withDownload)
        callbacks.downloadTool = [](const PeripheralTool&, const std::wstring& target) {
            ++Net.running;
            ++Net.downloadCalls;
            Net.lastTarget = target;
            WaitForSingleObject(Net.downloadGate, 30000);
            if (Net.downloadError.empty()) CopyFileW(Net.downloadSource.c_str(), target.c_str(), FALSE);
            --Net.running;
            return Net.downloadError;
        };
    return callbacks;
}

std::vector<PeripheralTool> Tools(int n) {
    std::vector<PeripheralTool> out;
    for (int i = 0; i < n; ++i) out.push_back({L"k" + std::to_wstring(i), L"工具" + std::to_wstring(i) + L".exe"});
    return out;
}

LPARAM CardPoint(float x, float y) {
    return MAKELPARAM(static_cast<int>(x) + kToolsShadow, static_cast<int>(y) + kToolsShadow);
}

class ToolsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        appData_ = new testing_support::ScratchDir(L"toolswin-appdata");
        SetEnvironmentVariableW(L"APPDATA", appData_->path().c_str());
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
        AccentColor = 0x00F7971F;  // #1F97F7
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        self_ = self;
    }
    static void TearDownTestSuite() {
        delete appData_;
        appData_ = nullptr;
        CoUninitialize();
    }
    void SetUp() override {
        owner_ = MakeOwnerWindow();
        ASSERT_NE(owner_, nullptr);
        Net.listGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Net.downloadGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Net.tools = Tools(3);
        Net.listOk = true;
        Net.downloadError.clear();
        Net.downloadSource = self_;  // an unsigned program with an icon
        Net.listCalls = 0;
        Net.downloadCalls = 0;
        folder_ = GetToolsFolder();
        testing_support::DeleteTree(folder_);
        folder_ = GetToolsFolder();
    }
    void TearDown() override {
        if (ToolsWindowHandle) DestroyWindow(ToolsWindowHandle);
        EXPECT_EQ(ToolsWindowHandle, nullptr);
        SetEvent(Net.listGate);
        SetEvent(Net.downloadGate);
        WaitFor([] { return Net.running == 0; }, 10000);
        Sleep(50);  // the worker's post after its operation returned
        CloseHandle(Net.listGate);
        CloseHandle(Net.downloadGate);
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }

    void Open(bool withDownload = true) {
        OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, FakeCallbacks(withDownload));
        ASSERT_NE(ToolsWindowHandle, nullptr);
    }
    void OpenLoaded(bool withDownload = true) {
        Open(withDownload);
        SetEvent(Net.listGate);
        ASSERT_TRUE(WaitFor([] { return !Object()->loading; }, 10000));
    }
    static PeripheralToolsWindow* Object() {
        return reinterpret_cast<PeripheralToolsWindow*>(GetWindowLongPtrW(ToolsWindowHandle, GWLP_USERDATA));
    }
    static void Send(UINT message, LPARAM point, WPARAM wParam = 0) {
        SendMessageW(ToolsWindowHandle, message, wParam, point);
    }
    static void Paint() { RedrawWindow(ToolsWindowHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    static Bgra At(int x, int y) {
        return testing_support::BgraAt(Object()->dibBits, kToolsWindowWidth, x + kToolsShadow, y + kToolsShadow);
    }
    static bool Near(Bgra p, int r, int g, int b, int tolerance = 10) {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }
    static bool IsAccent(Bgra p) { return Near(p, 0x1F, 0x97, 0xF7, 16); }
    // The accent at alpha 230 over the tile's fill.
    static bool IsOverlay(Bgra p) { return Near(p, 52, 160, 247, 8); }
    static bool IsWhite(Bgra p) { return Near(p, 255, 255, 255, 3); }
    static LRESULT HitTest(int cardX, int cardY) {
        RECT r{};
        GetWindowRect(ToolsWindowHandle, &r);
        return SendMessageW(ToolsWindowHandle, WM_NCHITTEST, 0,
                            MAKELPARAM(r.left + kToolsShadow + cardX, r.top + kToolsShadow + cardY));
    }
    // Centre of a tile's icon: on the tile, outside its button.
    static LPARAM OnIcon(int index) {
        const RectF tile = ToolTileRect(index, Object()->scrollRows);
        return CardPoint(tile.left + 50, tile.top + 28);
    }
    static LPARAM OnButton(int index) {
        const RectF tile = ToolTileRect(index, Object()->scrollRows);
        return CardPoint(tile.left + 50, tile.top + 50);
    }
    std::wstring ToolPath(int index) const { return folder_ + L"\\" + Net.tools[static_cast<size_t>(index)].softwareName; }

    HWND owner_ = nullptr;
    std::wstring folder_;
    static std::wstring self_;
    static testing_support::ScratchDir* appData_;
};
std::wstring ToolsWindowTest::self_;
testing_support::ScratchDir* ToolsWindowTest::appData_ = nullptr;

TEST_F(ToolsWindowTest, OpensOnceAsksForTheCatalogueOnceAndKeepsItsStateWhenHidden) {
    Open();
    HWND first = ToolsWindowHandle;
    wchar_t text[64] = {};
    GetClassNameW(first, text, 64);
    EXPECT_STREQ(text, L"TonfelSpectrumPeripheralTools");
    GetWindowTextW(first, text, 64);
    EXPECT_STREQ(text, L"周边工具");
    EXPECT_EQ(GetWindow(first, GW_OWNER), owner_);
    EXPECT_EQ(GetWindowLongPtrW(first, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_EQ(r.right - r.left, 580);
    EXPECT_EQ(r.bottom - r.top, 470);
    EXPECT_TRUE(Object()->loading);

    // the first paint has already shown the loading state: spinner at step 0
    ASSERT_NE(Object()->dibBits, nullptr);
    EXPECT_TRUE(IsAccent(At(280, 225)));
    EXPECT_TRUE(Near(At(210, 225), 224, 230, 240, 4));
    EXPECT_TRUE(Near(At(350, 225), 224, 230, 240, 4));
    // and the spinner moves on its timer
    EXPECT_TRUE(WaitFor([] { return Object()->spinnerStep != 0; }, 10000));

    SetEvent(Net.listGate);
    ASSERT_TRUE(WaitFor([] { return !Object()->loading; }, 10000));
    EXPECT_FALSE(Object()->loadFailed);
    ASSERT_EQ(Object()->tools.size(), 3u);
    EXPECT_EQ(Object()->tools[2].softwareName, L"工具2.exe");

    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(first));
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, PeripheralToolCallbacks{});
    EXPECT_EQ(ToolsWindowHandle, first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(Object()->tools.size(), 3u);
    EXPECT_TRUE(static_cast<bool>(Object()->callbacks.downloadTool));  // the second record was dropped
    Send(WM_LBUTTONUP, CardPoint(530, 28));  // close button
    EXPECT_FALSE(IsWindowVisible(first));
    Sleep(100);
    EXPECT_EQ(Net.listCalls, 1);
}

TEST_F(ToolsWindowTest, FailedAndEmptyCataloguesShowTheirMessageWithoutSpinner) {
    Net.listOk = false;
    OpenLoaded();
    EXPECT_TRUE(Object()->loadFailed);
    Paint();
    EXPECT_TRUE(IsWhite(At(280, 225)));
    EXPECT_TRUE(IsWhite(At(210, 225)));
    bool text = false;  // the message in grey between 245 and 280
    for (int y = 245; y < 280 && !text; ++y)
        for (int x = 200; x < 360 && !text; ++x) text = !IsWhite(At(x, y));
    EXPECT_TRUE(text);
    // tiles of a failed answer are neither shown nor clickable; reopening does not retry
    Send(WM_LBUTTONUP, CardPoint(80, 110));
    EXPECT_EQ(Net.downloadCalls, 0);
    SendMessageW(ToolsWindowHandle, WM_CLOSE, 0, 0);
    Open();
    Sleep(100);
    EXPECT_EQ(Net.listCalls, 1);
    EXPECT_TRUE(Object()->loadFailed);
}

TEST_F(ToolsWindowTest, HoverFindsTileAndButtonAndLeaveClearsThem) {
    Net.tools = Tools(5);
    OpenLoaded();
    Send(WM_MOUSEMOVE, OnIcon(1));
    EXPECT_EQ(Object()->hotTile, 1);
    EXPECT_EQ(Object()->hotButtonTile, -1);
    Send(WM_MOUSEMOVE, OnButton(4));
    EXPECT_EQ(Object()->hotTile, 4);
    EXPECT_EQ(Object()->hotButtonTile, 4);
    EXPECT_TRUE(Object()->trackingMouse);
    Send(WM_MOUSEMOVE, CardPoint(135, 100));  // between two tiles
    EXPECT_EQ(Object()->hotTile, -1);
    Send(WM_MOUSEMOVE, CardPoint(530, 28));
    EXPECT_TRUE(Object()->closeHot);
    Send(WM_MOUSELEAVE, 0);
    EXPECT_FALSE(Object()->closeHot);
    EXPECT_FALSE(Object()->trackingMouse);
    EXPECT_EQ(Object()->hotTile, -1);
}

TEST_F(ToolsWindowTest, GridPaintShowsTilesHoverButtonAndScrollbarOnlyWithMoreThanThreeRows) {
    Net.tools = Tools(12);
    OpenLoaded();
    Paint();
    EXPECT_TRUE(Near(At(40, 150), 248, 247, 251, 3));  // tile 0's fill
    EXPECT_TRUE(IsWhite(At(140, 150)));               // the gap after it
    bool iconDrawn = false;                           // default icon in grey
    for (int y = 102; y < 134 && !iconDrawn; ++y)
        for (int x = 64; x < 96 && !iconDrawn; ++x) iconDrawn = At(x, y).r < 200;
    EXPECT_TRUE(iconDrawn);
    EXPECT_TRUE(IsWhite(At(539, 100)));  // no scroll bar

    Send(WM_MOUSEMOVE, OnButton(0));
    Paint();
    EXPECT_TRUE(IsOverlay(At(35, 170)));  // the overlay
    EXPECT_TRUE(IsWhite(At(46, 123)));    // the button's face
    // its outline while hot: the 1-pixel line on x = 42 lands on pixel 41 or 42
    const Bgra edge = At(41, 132).r < At(42, 132).r ? At(41, 132) : At(42, 132);
    EXPECT_GT(edge.b - edge.r, 40);
    Send(WM_MOUSEMOVE, OnIcon(0));
    Paint();
    EXPECT_TRUE(IsWhite(At(42, 132)));  // not hot: no outline
    EXPECT_TRUE(IsOverlay(At(41, 132)));

    SendMessageW(ToolsWindowHandle, WM_TOOLS_LOADED, 0, reinterpret_cast<LPARAM>(new ToolListResult{true, Tools(13)}));
    Paint();
    EXPECT_FALSE(IsWhite(At(539, 100)));  // the thumb
}

TEST_F(ToolsWindowTest, ClickDownloadsAnAbsentToolAndStartsItOnlyAfterItsSignatureVerifies) {
    OpenLoaded();
    Send(WM_LBUTTONUP, OnIcon(0));  // anywhere on the tile
    ASSERT_TRUE(WaitFor([] { return Net.downloadCalls == 1; }, 10000));
    EXPECT_TRUE(Object()->downloading);
    EXPECT_EQ(Object()->downloadingTile, 0);
    EXPECT_EQ(Net.lastTarget, ToolPath(0));
    Paint();
    EXPECT_TRUE(IsOverlay(At(35, 170)));  // the download overlay

    // a second click waits for the first download
    Send(WM_LBUTTONUP, OnButton(1));
    EXPECT_EQ(Object()->statusText, L"已有下载任务，请稍候");
    Send(WM_MOUSEMOVE, OnButton(1));
    EXPECT_EQ(Object()->hotTile, 1);
    EXPECT_EQ(Object()->hotButtonTile, -1);  // never hot while a download runs
    Paint();
    EXPECT_TRUE(IsWhite(At(176, 123)));    // tile 1 shows its button
    EXPECT_TRUE(IsWhite(At(172, 132)));    // without the outline of a hot button
    EXPECT_TRUE(IsOverlay(At(171, 132)));
    // the downloading tile, hovered, shows only its overlay and text
    Send(WM_MOUSEMOVE, OnButton(0));
    EXPECT_EQ(Object()->hotTile, 0);
    Paint();
    EXPECT_TRUE(IsOverlay(At(46, 123)));
    bool label = false;  // "下载中…" in white across the middle
    for (int x = 50; x < 110 && !label; ++x) label = IsWhite(At(x, 128)) || IsWhite(At(x, 130));
    EXPECT_TRUE(label);

    // finishes while the window is hidden: the (unsigned) tool is checked and refused
    SendMessageW(ToolsWindowHandle, WM_CLOSE, 0, 0);
    SetEvent(Net.downloadGate);
    ASSERT_TRUE(WaitFor([] { return !Object()->downloading; }, 10000));
    EXPECT_EQ(Object()->downloadingTile, -1);
    EXPECT_TRUE(FileExists(ToolPath(0)));
    EXPECT_EQ(Object()->statusText, kToolSignatureFailedText);
    // the icon cache was emptied; the next paint reads the new file's own icon
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, PeripheralToolCallbacks{});
    Paint();
    ASSERT_FALSE(Object()->iconCache.empty());
    bool found = false;
    for (const ToolIconCacheEntry& entry : Object()->iconCache)
        if (entry.path == ToolPath(0)) found = entry.bitmap.get() != nullptr;
    EXPECT_TRUE(found);
    // the status line goes after two seconds
    EXPECT_TRUE(WaitFor([] { return Object()->statusText.empty(); }, 10000));

    // a present file is started (here: refused) without another download
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_EQ(Object()->statusText, kToolSignatureFailedText);
    Sleep(100);
    EXPECT_EQ(Net.downloadCalls, 1);
}

TEST_F(ToolsWindowTest, DownloadFailuresShowTheirTextAndUnsafeNamesAreNeverFetched) {
    Net.tools = {{L"a", L"..\\evil.exe"}, {L"b", L"好工具.exe"}, {L"c", L"CON.exe"}};
    Net.downloadError = L"文件下载失败: 连接被拒绝";
    SetEvent(Net.downloadGate);
    OpenLoaded();
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_EQ(Object()->statusText, L"仅支持 EXE 工具");
    Send(WM_LBUTTONUP, OnIcon(2));
    EXPECT_EQ(Object()->statusText, L"仅支持 EXE 工具");
    EXPECT_FALSE(Object()->downloading);
    Paint();  // unsafe names are drawn, never probed on disk

    Send(WM_LBUTTONUP, OnIcon(1));
    ASSERT_TRUE(WaitFor([] { return Net.downloadCalls == 1 && !Object()->downloading; }, 10000));
    EXPECT_EQ(Object()->statusText, L"文件下载失败: 连接被拒绝");
    EXPECT_FALSE(FileExists(folder_ + L"\\好工具.exe"));
}

TEST_F(ToolsWindowTest, WithoutADownloadOperationTheStatusSaysSo) {
    OpenLoaded(false);
    Send(WM_LBUTTONUP, OnButton(2));
    ASSERT_TRUE(WaitFor([] { return !Object()->downloading; }, 10000));
    EXPECT_EQ(Object()->statusText, L"下载功能未配置");
}

TEST_F(ToolsWindowTest, WheelAndThumbScrollWithinTheRange) {
    Net.tools = Tools(13);
    OpenLoaded();
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(-240)));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 1.0f);
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(60)));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 0.5f);
    // scrolled half a row: a point above the grid area does not hit tile 0
    Send(WM_LBUTTONUP, CardPoint(80, 78));
    EXPECT_EQ(Net.downloadCalls, 0);

    // press on the track below the thumb: its middle jumps to the pointer
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(120)));
    Send(WM_LBUTTONDOWN, CardPoint(539, 82 + 300));
    EXPECT_TRUE(Object()->draggingThumb);
    EXPECT_FLOAT_EQ(Object()->thumbGrabOffset, 127.5f);
    EXPECT_FLOAT_EQ(Object()->scrollRows, 1.0f);  // clamped at the end
    Send(WM_MOUSEMOVE, CardPoint(539, 82 + 127 + 42));
    EXPECT_NEAR(Object()->scrollRows, 41.5f / 85.0f, 0.001f);
    Send(WM_MOUSEMOVE, CardPoint(539, 0));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 0.0f);
    Send(WM_LBUTTONUP, CardPoint(539, 0));
    EXPECT_FALSE(Object()->draggingThumb);
    EXPECT_EQ(Net.downloadCalls, 0);
}

TEST_F(ToolsWindowTest, HitTestDragsTheCardOutsideGridAndButtons) {
    OpenLoaded();
    EXPECT_EQ(HitTest(-3, 100), HTTRANSPARENT);
    EXPECT_EQ(HitTest(300, 30), HTCAPTION);
    EXPECT_EQ(HitTest(530, 28), HTCLIENT);
    EXPECT_EQ(HitTest(100, 100), HTCLIENT);
    EXPECT_EQ(HitTest(540, 300), HTCLIENT);
    EXPECT_EQ(HitTest(300, 430), HTCAPTION);
}

TEST_F(ToolsWindowTest, MenuOpenerUsesTheRealServiceWhichIsSilentWithoutTheCatalogue) {
    MainWindowHandle = owner_;
    GlobalCloudInfo = CloudInitInfo{};  // catalogue not offered: the list fails at once
    OpenToolsFromMenu();
    ASSERT_NE(ToolsWindowHandle, nullptr);
    EXPECT_EQ(GetWindow(ToolsWindowHandle, GW_OWNER), owner_);
    EXPECT_TRUE(WaitFor([] { return !Object()->loading; }, 10000));
    EXPECT_TRUE(Object()->loadFailed);
    EXPECT_TRUE(Object()->tools.empty());
    MainWindowHandle = nullptr;
}

}  // namespace
