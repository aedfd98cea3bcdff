// The update window driven with messages: placement and styles, hit zones,
// hover and clicks, the progress and failure messages, the auto-start timer
// and a few painted pixels of the back buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "app/main_window.h"
#include "cloud/update_layout.h"
#include "cloud/update_window.h"
#include "cloud/update_worker.h"
#include "core/app_identity.h"
#include "core/window_messages.h"
#include "resources/resource_ids.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

// The main window opens this window through its hook.
static_assert(std::is_same<decltype(&OpenSoftwareUpdateWindow), UpdateWindowOpener>::value,
              "OpenSoftwareUpdateWindow fits the main window's UpdateWindowOpener");

namespace {

int ExitCalls = 0;
void CountExit() { ++ExitCalls; }

// Runs the window started, through its worker starter.
int RunStarts = 0;
bool CountingStarter(UpdateRun* run) {
    ++RunStarts;
    return StartUpdateThread(run);
}
bool RefusingStarter(UpdateRun*) {
    ++RunStarts;
    return false;
}

void Pump(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    do {
        MSG msg;
        while (GetTickCount64() < end && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount64() < end);
}

LPARAM CardPoint(int x, int y) { return MAKELPARAM(x + 10, y + 10); }

// A safety net for a run that fails at once: never what decides a test.
constexpr DWORD kSafetyMs = 120000;

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccentColor = 0x00F6823B;        // (59, 130, 246)
        SecondAccentColor = 0x00EE5C8B;  // (139, 92, 238)
        ExitCalls = 0;
        RunStarts = 0;
        StartUpdateWorker = CountingStarter;
        info_.latestVersion = L"3.3";
        info_.updateNotes = L"修复了已知问题";
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        Pump(20);
        StartUpdateWorker = StartUpdateThread;
    }
    HWND Open() {
        window_ = ShowSoftwareUpdateWindow(GetModuleHandleW(nullptr), info_, L"3.2", CountExit);
        return window_;
    }
    SoftwareUpdateWindow& self() {
        return *reinterpret_cast<SoftwareUpdateWindow*>(GetWindowLongPtrW(window_, GWLP_USERDATA));
    }
    // B, G, R, A of a window pixel in the back buffer.
    const unsigned char* Pixel(int x, int y) {
        return static_cast<const unsigned char*>(self().bits) + (static_cast<size_t>(y) * 470 + x) * 4;
    }
    // Pixels of the card rectangle [left, right) x [top, bottom) that are not
    // the card's white: text drawn there.
    int InkIn(int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const unsigned char* p = Pixel(10 + x, 10 + y);
                if (p[0] + p[1] + p[2] < 720) ++ink;
            }
        return ink;
    }
    CloudInitInfo info_;
    HWND window_ = nullptr;
};

TEST_F(UpdateWindowTest, OpensCentredTopmostWithoutTaskbarButton) {
    ASSERT_TRUE(Open());
    wchar_t title[32] = {};
    GetWindowTextW(window_, title, 32);
    EXPECT_STREQ(title, L"软件更新");
    wchar_t className[64] = {};
    GetClassNameW(window_, className, 64);
    EXPECT_STREQ(className, L"TonfelSpectrumUpdateWindow");
    EXPECT_EQ(testing_support::ClassLookOf(window_), testing_support::RegisteredClassLook(0, IDI_APP_ICON, IDC_ARROW));
    RECT r;
    GetWindowRect(window_, &r);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 470) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 390) / 2);
    EXPECT_EQ(r.right - r.left, 470);
    EXPECT_EQ(r.bottom - r.top, 390);
    const LONG_PTR ex = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
    EXPECT_EQ(self().localVersion, L"3.2");
    EXPECT_EQ(self().info.latestVersion, L"3.3");
    EXPECT_FALSE(self().busy);
    EXPECT_TRUE(self().statusText.empty());
}

TEST_F(UpdateWindowTest, HitZones) {
    ASSERT_TRUE(Open());
    RECT r;
    GetWindowRect(window_, &r);
    const struct {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {3, 3, HTTRANSPARENT}, {465, 200, HTTRANSPARENT},     {200, 385, HTTRANSPARENT},     {10, 10, HTCAPTION},
        {200, 200, HTCAPTION}, {10 + 420, 10 + 20, HTCLIENT}, {10 + 30, 10 + 320, HTCLIENT},
    };
    for (const auto& c : cases) {
        const LRESULT hit = SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(r.left + c.x, r.top + c.y));
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
    }
}

TEST_F(UpdateWindowTest, ProgressAndFailureTexts) {
    ASSERT_TRUE(Open());
    SendMessageW(window_, WM_UPDATE_PROGRESS, 0, reinterpret_cast<LPARAM>(new DownloadProgress{3145728, 10485760}));
    EXPECT_EQ(self().statusText, L"正在下载 3 MB / 10 MB  (30%)");
    SendMessageW(window_, WM_UPDATE_PROGRESS, 0, reinterpret_cast<LPARAM>(new DownloadProgress{2048, 0}));
    EXPECT_EQ(self().statusText, L"正在下载 2 KB");
    SendMessageW(window_, WM_UPDATE_PROGRESS, 0, reinterpret_cast<LPARAM>(new DownloadProgress{3000, 1000}));
    EXPECT_EQ(self().statusText, L"正在下载 2 KB / 1000 B  (300%)");
    // Null payloads are ignored.
    SendMessageW(window_, WM_UPDATE_PROGRESS, 0, 0);
    SendMessageW(window_, WM_UPDATE_FAILED, 0, 0);
    EXPECT_EQ(self().statusText, L"正在下载 2 KB / 1000 B  (300%)");
    self().busy = true;
    SendMessageW(window_, WM_UPDATE_FAILED, 0, reinterpret_cast<LPARAM>(new std::wstring(L"更新脚本创建失败")));
    EXPECT_EQ(self().statusText, L"更新脚本创建失败");
    EXPECT_FALSE(self().busy);
}

TEST_F(UpdateWindowTest, HoverAndClicks) {
    ASSERT_TRUE(Open());
    SendMessageW(window_, WM_MOUSEMOVE, 0, CardPoint(100, 330));
    EXPECT_TRUE(self().buttonHot);
    EXPECT_FALSE(self().closeHot);
    EXPECT_TRUE(self().trackingMouse);
    SendMessageW(window_, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(self().buttonHot);
    EXPECT_FALSE(self().trackingMouse);

    // While busy the button neither lights up nor starts anything.
    self().busy = true;
    SendMessageW(window_, WM_MOUSEMOVE, 0, CardPoint(100, 330));
    EXPECT_FALSE(self().buttonHot);
    // The close button is grey, and turns red under the pointer.
    const POINT cross = testing_support::CloseButtonCross(static_cast<int>(kUpdateCardWidth), kUpdateShadow);
    PaintUpdateWindow(window_, self());
    EXPECT_EQ(testing_support::PixelValue(self().bits, kUpdateWindowWidth, cross.x, cross.y), 0xFF6B7784u);
    SendMessageW(window_, WM_MOUSEMOVE, 0, CardPoint(420, 25));
    EXPECT_TRUE(self().closeHot);
    PaintUpdateWindow(window_, self());
    EXPECT_EQ(testing_support::PixelValue(self().bits, kUpdateWindowWidth, cross.x, cross.y), 0xFFDC2626u);
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_EQ(ExitCalls, 0);
    // The close button ends the program in every state; the window stays until then.
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(420, 25));
    EXPECT_EQ(ExitCalls, 1);
    SendMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCalls, 2);
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(UpdateWindowTest, WithoutPackageAddressNothingStarts) {
    ASSERT_TRUE(Open());
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    SendMessageW(window_, WM_TIMER, 1, 0);
    EXPECT_FALSE(self().busy);
    EXPECT_TRUE(self().statusText.empty());
}

TEST_F(UpdateWindowTest, ButtonStartsOneRunAtATime) {
    info_.updatePackageUrl = L"http://127.0.0.1:1/update.exe";
    CloudBaseUrl.clear();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SetEnvironmentVariableW(L"APPDATA", temp);
    ASSERT_TRUE(Open());
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_TRUE(self().busy);
    EXPECT_EQ(self().statusText, L"正在连接更新服务器");
    // The timer was killed by the start: a WM_TIMER while busy changes nothing.
    SendMessageW(window_, WM_TIMER, 1, 0);
    EXPECT_EQ(self().statusText, L"正在连接更新服务器");
    const ULONGLONG end = GetTickCount64() + kSafetyMs;
    while (GetTickCount64() < end && self().busy) Pump(20);
    EXPECT_FALSE(self().busy);
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
    // After a failure the button starts a new run.
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_TRUE(self().busy);
    while (GetTickCount64() < end + kSafetyMs && self().busy) Pump(20);
    EXPECT_FALSE(self().busy);
}

TEST_F(UpdateWindowTest, TimerStartsTheRunAfterTwoSeconds) {
    // Nothing listens on port 1: the run fails at once after it has started.
    info_.updatePackageUrl = L"http://127.0.0.1:1/update.exe";
    CloudBaseUrl.clear();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SetEnvironmentVariableW(L"APPDATA", temp);
    ASSERT_TRUE(Open());
    Pump(1500);
    EXPECT_TRUE(self().statusText.empty());
    const ULONGLONG end = GetTickCount64() + kSafetyMs;
    while (GetTickCount64() < end && self().statusText != L"下载失败，请点击立即更新重试") {
        Pump(20);
    }
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
    EXPECT_FALSE(self().busy);
    EXPECT_EQ(RunStarts, 1);
    // The timer is not restarted after a failure: no second run starts.
    Pump(2300);
    EXPECT_EQ(RunStarts, 1);
    EXPECT_FALSE(self().busy);
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
}

TEST_F(UpdateWindowTest, AWorkerThatCannotStartFailsTheRun) {
    info_.updatePackageUrl = L"http://127.0.0.1:1/update.exe";
    StartUpdateWorker = RefusingStarter;
    ASSERT_TRUE(Open());
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_EQ(RunStarts, 1);
    EXPECT_FALSE(self().busy);
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
    // The button offers the next run; the timer makes none by itself.
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_EQ(RunStarts, 2);
    Pump(2300);
    EXPECT_EQ(RunStarts, 2);
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
}

// After the apply script gave up, the window opens failed and waits for the
// button; the run it starts takes the mark away.
TEST_F(UpdateWindowTest, AfterTheScriptGaveUpItOpensFailed) {
    testing_support::ScratchDir appData(L"update-failed");
    SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    const std::wstring mark = UpdateFailedMarkPath();
    HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    info_.updatePackageUrl = L"http://127.0.0.1:1/update.exe";
    StartUpdateWorker = RefusingStarter;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(self().busy);
    EXPECT_EQ(self().statusText, L"下载失败，请点击立即更新重试");
    Pump(2300);
    EXPECT_EQ(RunStarts, 0);
    EXPECT_FALSE(KillTimer(window_, kUpdateAutoStartTimer)) << "the auto-start timer runs";
    EXPECT_TRUE(UpdateFailedEarlier());
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, CardPoint(100, 330));
    EXPECT_EQ(RunStarts, 1);
    EXPECT_FALSE(UpdateFailedEarlier());
    DestroyWindow(window_);
    window_ = nullptr;
    // Without the mark the window starts its timer again.
    ASSERT_TRUE(Open());
    EXPECT_TRUE(self().statusText.empty());
    EXPECT_TRUE(KillTimer(window_, kUpdateAutoStartTimer));
}

TEST_F(UpdateWindowTest, PaintedCard) {
    ASSERT_TRUE(Open());
    ASSERT_NE(self().bits, nullptr);
    // Margin corner transparent; card white; accent bar; button lighter while busy.
    EXPECT_EQ(Pixel(0, 0)[3], 0);
    const unsigned char* card = Pixel(10 + 300, 10 + 300);
    EXPECT_EQ(card[3], 255);
    EXPECT_GT(card[0], 250);
    const unsigned char* bar = Pixel(10 + 24, 10 + 140);
    EXPECT_GT(bar[0], bar[2]);  // blue over red: the accent colour
    auto buttonSum = [&] {
        const unsigned char* p = Pixel(10 + 24, 10 + 317);
        return p[0] + p[1] + p[2];
    };
    const int idle = buttonSum();
    self().busy = true;
    PaintUpdateWindow(window_, self());
    EXPECT_GT(buttonSum(), idle + 60);
    // Left end in the accent colour, right end in the second one.
    const unsigned char* left = Pixel(10 + 23, 10 + 317);
    const unsigned char* right = Pixel(10 + 426, 10 + 317);
    EXPECT_LT(left[2], right[2]);
}

// Texts from the server longer than their boxes: each is drawn up to the end
// of its box, and nothing of it beyond. (Wine breaks no word inside, so there
// the unbroken notes take one line.)
TEST_F(UpdateWindowTest, LongTextsStayInsideTheirBoxes) {
    std::wstring numbers;
    while (numbers.size() < 10000) numbers += L"9.";
    const struct {
        const char* name;
        std::wstring version, notes;
    } cases[] = {
        {"10000-character version", numbers, L""},
        {"60-character version", L"3.3.0-beta.20240607+build.1234567890.abcdefghijklmnopqrs", L""},
        {"long notes", L"3.3", std::wstring(3000, L'修')},
        {"long notes without breaks", L"3.3", numbers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info_.latestVersion = c.version;
        info_.updateNotes = c.notes;
        ASSERT_TRUE(Open());
        ASSERT_NE(self().bits, nullptr);
        // The cloud version's box (254, 108)-(400, 133): ink up to its right
        // end, none between it and the card's edge.
        EXPECT_GT(InkIn(254, 108, 400, 133), 30);
        if (c.version.size() > 10) {
            EXPECT_GT(InkIn(380, 108, 400, 133), 0);
        }
        EXPECT_EQ(InkIn(401, 108, 426, 133), 0);
        // The notes box (22, 194)-(428, 281) with its text at (36, 207)-(414, 267).
        EXPECT_GT(InkIn(36, 207, 414, 267), 30);
        if (!c.notes.empty()) {
            EXPECT_GT(InkIn(390, 207, 414, 267), 0);
        }
        EXPECT_EQ(InkIn(24, 268, 426, 280), 0);
        EXPECT_EQ(InkIn(415, 196, 426, 268), 0);
        DestroyWindow(window_);
        window_ = nullptr;
        Pump(20);
    }
}

}  // namespace
