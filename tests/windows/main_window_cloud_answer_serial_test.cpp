// The main window's handling of the start-up query's result, on the real
// (hidden) main window of this process: a result that comes after the
// time-out is freed unread, even one that reports an update; an update window
// that cannot be created ends the run with its own exit code. Which block is
// freed is seen through this test program's own operator delete.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/main_window.h"
#include "app/startup.h"
#include "cloud/cloud_info.h"
#include "core/window_messages.h"

namespace {
std::atomic<void*> WatchedBlock{nullptr};
std::atomic<bool> WatchedBlockFreed{false};

void FreeBlock(void* p) {
    if (p && p == WatchedBlock.load()) WatchedBlockFreed = true;
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }

namespace {

int OpenerCalls = 0;
bool OpenerSucceeds = true;
bool CountingOpener(HINSTANCE, const CloudInitInfo&, const std::wstring&, void (*)()) {
    ++OpenerCalls;
    return OpenerSucceeds;
}

class CloudAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        StartupContinued = false;
        ExitRequested = false;
        ProgramExitCode = 0;
        GlobalCloudInfo = CloudInitInfo{};
        OpenUpdateWindow = CountingOpener;
        OpenerCalls = 0;
        OpenerSucceeds = true;
        window = CreateMainWindow(GetModuleHandleW(nullptr), ListMonitorWorkAreas);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        MainWindowHandle = nullptr;
        OpenUpdateWindow = nullptr;
        ExitRequested = false;
        ProgramExitCode = 0;
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    // Hands a result reporting version 3.3 to the window, as the query thread does.
    void Deliver() {
        auto* result = new CloudInitResult;
        result->ok = true;
        result->updateAvailable = true;
        result->info.latestVersion = L"3.3";
        WatchedBlockFreed = false;
        WatchedBlock = result;
        SendMessageW(window, WM_CLOUD_INIT_DONE, 0, reinterpret_cast<LPARAM>(result));
        WatchedBlock = nullptr;
    }

    HWND window = nullptr;
};

TEST_F(CloudAnswer, AfterTheTimeOutAnUpdateAnswerIsFreedUnread) {
    StartupContinued = true;  // the time-out won
    Deliver();
    EXPECT_TRUE(WatchedBlockFreed);
    EXPECT_EQ(OpenerCalls, 0);
    EXPECT_TRUE(GlobalCloudInfo.latestVersion.empty());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(ExitRequested);
}

TEST_F(CloudAnswer, InTimeTheUpdateWindowTakesOver) {
    Deliver();
    EXPECT_TRUE(WatchedBlockFreed);
    EXPECT_EQ(OpenerCalls, 1);
    EXPECT_EQ(GlobalCloudInfo.latestVersion, L"3.3");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ExitRequested);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(CloudAnswer, AnUpdateWindowThatCannotBeMadeEndsTheRun) {
    OpenerSucceeds = false;
    Deliver();
    EXPECT_TRUE(WatchedBlockFreed);
    EXPECT_EQ(OpenerCalls, 1);
    EXPECT_FALSE(IsWindow(window)) << "the main window stayed, hidden, with nothing to show";
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kExitNoUpdateWindow));
}

}  // namespace
