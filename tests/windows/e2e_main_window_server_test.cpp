// The real program against the local cloud server ("no update"), capturing the
// recording endpoint that carries the null sink while this test plays a 1 kHz
// tone into it: the window shows where it was saved with its tray icon, the
// spectrum shows the tone, keys, drags and resizes reach config.ini, the lock
// stops them, lost capture and a restarted notification area are handled, the
// tray and the menu's tools row work, and the exit request ends the program cleanly.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "audio/capture.h"
#include "core/catalogue.h"
#include "core/window_messages.h"
#include "render/spectrum_levels.h"
#include "support/cloud_server_support.h"
#include "support/program_under_test.h"
#include "support/tone_renderer.h"

namespace {

using namespace testing_support;

constexpr int kToneBand = 52;  // holds 1 kHz

// The screen under the window, as 32-bit pixels, top row first.
std::vector<DWORD> GrabWindowPixels(HWND window, int& width, int& height) {
    RECT r{};
    GetWindowRect(window, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool Bright(DWORD p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 200; }

// The column whose lit pixels reach highest, as a fraction of the width; -1 when nothing is lit.
double TallestColumn(HWND window) {
    int w = 0, h = 0;
    const std::vector<DWORD> px = GrabWindowPixels(window, w, h);
    int bestX = -1, bestTop = h;
    // Leave out the overlays: arrows at the sides, the grip in the corner, the banner on top.
    for (int x = 48; x < w - 48; ++x)
        for (int y = 40; y < h - 30; ++y)
            if (Bright(px[static_cast<size_t>(y) * w + x])) {
                if (y < bestTop) bestTop = y, bestX = x;
                break;
            }
    return bestX < 0 ? -1.0 : static_cast<double>(bestX) / w;
}

std::wstring IniValue(const std::wstring& ini, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[512];
    const DWORD n = GetPrivateProfileStringW(section, key, L"", buffer, 512, ini.c_str());
    return std::wstring(buffer, n);
}

// Waits until the program has handled every message posted to its window
// before this call: an arrow key posted after them steps the style, and
// config.ini shows the next one. The style moves on by one.
bool AwaitPostedMessages(HWND window, const std::wstring& ini) {
    const int style = static_cast<int>(GetPrivateProfileIntW(L"Spectrum", L"StyleId", 0, ini.c_str()));
    const std::wstring next = std::to_wstring(StyleAtOrderIndex(StyleOrderIndex(style) + 1));
    PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    return WaitFor([&] { return IniValue(ini, L"Spectrum", L"StyleId") == next; }, kSignTimeoutMs);
}

class MainWindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t port[16];
        if (!GetEnvironmentVariableW(L"TONFEL_CLOUD_PORT", port, 16)) GTEST_SKIP() << "no local cloud server";
        ASSERT_FALSE(ProgramPath().empty());
        ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        const std::wstring maker = appData.path() + L"\\orvek";
        CreateDirectoryW(maker.c_str(), nullptr);
        CreateDirectoryW((maker + L"\\Tonfel频谱").c_str(), nullptr);
        ini = maker + L"\\Tonfel频谱\\config.ini";
        recordingId = GetDefaultDeviceId(1);
        playbackId = GetDefaultDeviceId(0);
        ASSERT_FALSE(recordingId.empty());
        ASSERT_FALSE(playbackId.empty());
        WritePrivateProfileStringW(L"Audio", L"SourceId", recordingId.c_str(), ini.c_str());
        WritePrivateProfileStringW(L"Window", L"X", L"100", ini.c_str());
        WritePrivateProfileStringW(L"Window", L"Y", L"80", ini.c_str());
        WritePrivateProfileStringW(L"Window", L"Width", L"760", ini.c_str());
        WritePrivateProfileStringW(L"Window", L"Height", L"360", ini.c_str());
    }
    void TearDown() override {
        program.Stop();
        tone.Stop();
        CoUninitialize();
    }
    // Whether the program's window holds the mouse capture: from a handled
    // press of a drag until its release is handled.
    static bool HasCapture(HWND window) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture == window;
    }
    // A left-button drag from a client point by (dx, dy), with the real cursor.
    // The cursor is already half-way when the press is handled, as when the
    // program is busy: the drag must count from where the button went down.
    // A window that takes the drag has handled its release on return; a
    // locked one takes no capture, and the messages are only posted.
    void Drag(HWND window, int x, int y, int dx, int dy, bool locked = false) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        SetCursorPos(p.x + dx / 2, p.y + dy / 2);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        if (!locked) {
            ASSERT_TRUE(WaitFor([&] { return HasCapture(window); }, kSignTimeoutMs)) << "press not handled";
        }
        SetCursorPos(p.x + dx, p.y + dy);
        PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
        if (!locked) {
            ASSERT_TRUE(WaitFor([&] { return !HasCapture(window); }, kSignTimeoutMs)) << "release not handled";
        }
    }
    // Opens the menu, which a locked window opens too, and closes it with a
    // press on the window: once it has come and gone, the program has handled
    // every message posted before.
    static bool AwaitPostedMessagesThroughTheMenu(HWND window) {
        PostMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), 0);
        HWND menu = nullptr;
        if (!WaitFor([&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) && IsWindowVisible(menu); },
                     kSignTimeoutMs))
            return false;
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 150));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
        return WaitFor([&] { return !IsWindowVisible(menu); }, kSignTimeoutMs);
    }

    CursorRestorer cursor;
    ScratchDir appData{L"e2e-main"};
    std::wstring ini, recordingId, playbackId;
    ProgramUnderTest program;
    ToneRenderer tone;
};

TEST_F(MainWindowEndToEnd, ShowsTheToneAndTakesInput) {
    ASSERT_TRUE(tone.Start(playbackId, 1000.0, 0.3f));
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr) << "the window did not appear";
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 760);
    EXPECT_TRUE(WaitFor([&] { return TrayIconPresent(window); }, kSignTimeoutMs));
    // Start-up stored the captured source.
    EXPECT_EQ(IniValue(ini, L"Audio", L"SourceId"), recordingId);

    // The tallest bar is the one that holds the tone's band.
    const BarLayout layout = ComputeBarLayout(760, 34, 7);
    int toneBar = 0;
    for (unsigned i = 0; i < layout.count; ++i)
        if (kBandCount * i / layout.count <= kToneBand && kToneBand < kBandCount * (i + 1) / layout.count)
            toneBar = static_cast<int>(i);
    const double expected = (toneBar + 0.5) / layout.count;
    SetCursorPos(2, 790);  // away from the window: no arrows over the bars
    double tallest = -1;
    const bool found = WaitFor(
        [&] {
            tallest = TallestColumn(window);
            return tallest >= 0 && std::abs(tallest - expected) < 1.0 / layout.count;
        },
        kSignTimeoutMs);
    EXPECT_TRUE(found) << "tallest column at " << tallest << ", tone bar centre at " << expected;

    // Frames keep coming: the picture changes while the tone stops.
    tone.Stop();
    EXPECT_TRUE(WaitFor(
        [&] { return TallestColumn(window) < 0 || std::abs(TallestColumn(window) - expected) >= 1.0 / layout.count; },
        kSignTimeoutMs))
        << "the bars did not fall after the tone stopped";

    // Arrow key: the next style is stored.
    PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Spectrum", L"StyleId") == L"1"; }, kSignTimeoutMs));

    // Drag moves the window; the grip resizes it; both are stored.
    // A slow frame may hold the messages back for a while: wait for the result.
    Drag(window, 300, 150, 50, 30);
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Window", L"X") == L"150"; }, kSignTimeoutMs));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 110);
    EXPECT_EQ(IniValue(ini, L"Window", L"Y"), L"110");
    Drag(window, 760 - 5, 360 - 5, 40, 20);
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Window", L"Width") == L"800"; }, kSignTimeoutMs));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 380);
    EXPECT_EQ(IniValue(ini, L"Window", L"Height"), L"380");

    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(WaitFor([&] { return !TrayIconPresent(window); }, kSignTimeoutMs));
}

TEST_F(MainWindowEndToEnd, LockStopsMovingAndStepping) {
    WritePrivateProfileStringW(L"Behavior", L"LockedSpectrumWindow", L"1", ini.c_str());
    WritePrivateProfileStringW(L"Spectrum", L"StyleId", L"5", ini.c_str());
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    Drag(window, 300, 150, 50, 30, true);
    Drag(window, 760 - 5, 360 - 5, 40, 20, true);
    ASSERT_TRUE(AwaitPostedMessagesThroughTheMenu(window));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 760);
    // The exit request comes after the key and the drags: once the program has
    // ended it has handled them all, and config.ini holds what they left.
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(IniValue(ini, L"Spectrum", L"StyleId"), L"5");
    EXPECT_EQ(IniValue(ini, L"Window", L"X"), L"100");
    EXPECT_EQ(IniValue(ini, L"Window", L"Y"), L"80");
    EXPECT_EQ(IniValue(ini, L"Window", L"Width"), L"760");
}

TEST_F(MainWindowEndToEnd, LostCaptureEndsTheDragAndARestartedTrayGetsTheIconBack) {
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    POINT p{300, 150};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 150));
    ASSERT_TRUE(WaitFor([&] { return HasCapture(window); }, kSignTimeoutMs));
    SetCursorPos(p.x + 40, p.y + 20);
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(340, 170));
    RECT r{};
    ASSERT_TRUE(WaitFor([&] { return GetWindowRect(window, &r) && r.left == 140; }, kSignTimeoutMs));
    // Capture taken away with the button still down (Alt+Tab, a click elsewhere):
    // the drag ends where it got to, and later moves no longer carry the window.
    PostMessageW(window, WM_CAPTURECHANGED, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Window", L"X") == L"140"; }, kSignTimeoutMs));
    SetCursorPos(p.x + 140, p.y + 80);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(440, 230));
    ASSERT_TRUE(AwaitPostedMessages(window, ini));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 100);

    // The notification area starts again without the icon; its broadcast brings the icon back.
    ASSERT_TRUE(WaitFor([&] { return TrayIconPresent(window); }, kSignTimeoutMs));
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
    EXPECT_TRUE(WaitFor([&] { return !TrayIconPresent(window); }, kSignTimeoutMs));
    PostMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TrayIconPresent(window); }, kSignTimeoutMs));

    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

TEST_F(MainWindowEndToEnd, SideButtonsDoubleClickCloseAndTrayClicks) {
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    // The side buttons step the style back and forth.
    PostMessageW(window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(300, 150));
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Spectrum", L"StyleId") == L"1"; }, kSignTimeoutMs));
    PostMessageW(window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(300, 150));
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Spectrum", L"StyleId") == L"0"; }, kSignTimeoutMs));

    // A double click fills the work area, a second one puts the window back.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT r{};
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 150));
    EXPECT_TRUE(WaitFor([&] { return GetWindowRect(window, &r) && EqualRect(&r, &work); }, kSignTimeoutMs));
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Window", L"Width") == std::to_wstring(work.right - work.left); },
                        kSignTimeoutMs));
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 150));
    const RECT before{100, 80, 860, 440};
    EXPECT_TRUE(WaitFor([&] { return GetWindowRect(window, &r) && EqualRect(&r, &before); }, kSignTimeoutMs));
    EXPECT_TRUE(WaitFor([&] { return IniValue(ini, L"Window", L"Width") == L"760"; }, kSignTimeoutMs));

    // Closing hides the window; the program keeps running in the tray.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, kSignTimeoutMs));
    EXPECT_EQ(WaitForSingleObject(program.process().hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A left click on the tray icon shows it again; a double click leaves it shown.
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, kSignTimeoutMs));
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK);
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    ASSERT_TRUE(AwaitPostedMessages(window, ini));
    EXPECT_TRUE(IsWindowVisible(window));

    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

// A tray click hides the shown window and shows it again; on a minimised
// window (still visible, but not on screen) it brings the window back.
TEST_F(MainWindowEndToEnd, TrayClicksHideAndShowAndRestoreAMinimisedWindow) {
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    RECT before{};
    GetWindowRect(window, &before);
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, kSignTimeoutMs)) << "the tray click did not hide it";
    PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, kSignTimeoutMs));

    // Minimised from outside, as from the taskbar; the single click and the
    // double click (release, double click, release) both bring it back.
    for (const bool doubleClick : {false, true}) {
        ShowWindowAsync(window, SW_MINIMIZE);
        ASSERT_TRUE(WaitFor([&] { return IsIconic(window) != FALSE; }, kSignTimeoutMs)) << doubleClick;
        PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
        if (doubleClick) {
            PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK);
            PostMessageW(window, WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
        }
        ASSERT_TRUE(AwaitPostedMessages(window, ini));
        EXPECT_FALSE(IsIconic(window)) << "still minimised after the tray click" << (doubleClick ? " (double)" : "");
        EXPECT_TRUE(IsWindowVisible(window));
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_TRUE(EqualRect(&r, &before)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }

    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

// When the cloud answer offers the catalogue, the menu's tools row opens the
// peripheral tools window of the real program.
TEST_F(MainWindowEndToEnd, ToolsRowOpensThePeripheralToolsWindow) {
    ASSERT_FALSE(ControlRequest(L"test", L"GET", L"/_control/scenario?name=tools-on").empty());
    HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos(r.left + 200, r.top + 100);
    PostMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(r.left + 200, r.top + 100));
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) != nullptr && IsWindowVisible(menu); },
        kSignTimeoutMs));
    ClickMenuRow(menu, kMenuRowTools);
    HWND tools = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            return (tools = FindWindowW(L"TonfelSpectrumPeripheralTools", nullptr)) != nullptr &&
                   IsWindowVisible(tools);
        },
        kSignTimeoutMs));
    ControlRequest(L"test", L"GET", L"/_control/scenario?name=no-update");
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
