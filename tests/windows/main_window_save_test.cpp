// The main window's saving road, on the real main window of this process:
// quick style steps are each shown at once and share one replacement of
// config.ini; a step right before the exit is saved; a change made while
// another program holds config.ini, or while it is read-only, reaches it once
// it is let go.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "core/settings_file.h"
#include "render/overlay_layout.h"
#include "render/spectrum_renderer.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WaitFor;

// Names of the files created, renamed and deleted in a folder, as the system
// reports them; everything up to a marker the test writes last is seen.
class FolderWatch {
public:
    explicit FolderWatch(const std::wstring& dir) : dir_(dir) {
        folder_ = CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Arm();
    }
    ~FolderWatch() {
        CancelIo(folder_);
        CloseHandle(overlapped_.hEvent);
        CloseHandle(folder_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool ok() const { return folder_ != INVALID_HANDLE_VALUE && armed_; }

    // How often a file was renamed to name, counted until the marker shows up.
    int RenamesTo(const std::wstring& name) {
        testing_support::WriteFileBytes(dir_ + L"\\marker", "");
        int renames = 0;
        for (bool marker = false; !marker;) {
            // Only a safety net: the marker comes as soon as the system reports it.
            if (WaitForSingleObject(overlapped_.hEvent, 60000) != WAIT_OBJECT_0) return -1;
            DWORD got = 0;
            if (!GetOverlappedResult(folder_, &overlapped_, &got, FALSE) || got == 0) return -1;  // lost some
            for (auto* n = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer_);;) {
                const std::wstring file(n->FileName, n->FileNameLength / sizeof(wchar_t));
                if (n->Action == FILE_ACTION_RENAMED_NEW_NAME && file == name) ++renames;
                if (n->Action == FILE_ACTION_ADDED && file == L"marker") marker = true;
                if (!n->NextEntryOffset) break;
                n = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(reinterpret_cast<char*>(n) + n->NextEntryOffset);
            }
            Arm();
        }
        return renames;
    }

private:
    void Arm() {
        ResetEvent(overlapped_.hEvent);
        armed_ = ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                       &overlapped_, nullptr) != FALSE;
    }

    std::wstring dir_;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    bool armed_ = false;
    alignas(DWORD) char buffer_[64 * 1024];
};

// The banner's part of the last frame drawn into the back buffer.
std::vector<DWORD> BannerPixels() {
    DIBSECTION dib{};
    if (!SpectrumBackBuffer.bitmap || !GetObjectW(SpectrumBackBuffer.bitmap, sizeof dib, &dib) || !dib.dsBm.bmBits)
        return {};
    const RectF box = StyleBannerBox(static_cast<float>(dib.dsBm.bmWidth));
    const auto* pixels = static_cast<const DWORD*>(dib.dsBm.bmBits);
    std::vector<DWORD> out;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y)
        for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x)
            out.push_back(pixels[static_cast<size_t>(y) * dib.dsBm.bmWidth + x]);
    return out;
}

class MainWindowSaving : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        LoadAppStrings(GetModuleHandleW(nullptr));
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        ExitRequested = false;
        LoadSettings();
        GetSettings().windowWidth = 360;
        GetSettings().windowHeight = 180;
        window = CreateMainWindow(GetModuleHandleW(nullptr), ListMonitorWorkAreas);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        config = GetConfigPath();
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        MainWindowHandle = nullptr;
        ExitRequested = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CoUninitialize();
    }
    int Ini(const wchar_t* section, const wchar_t* key) {
        return static_cast<int>(GetPrivateProfileIntW(section, key, -999, config.c_str()));
    }
    // Waits, handling this thread's messages, until config.ini holds the value.
    bool WaitIni(const wchar_t* section, const wchar_t* key, int value) {
        return WaitFor([&] { return Ini(section, key) == value; }, 30000);
    }

    ScratchDir appData{L"main-window-saving"};
    HWND window = nullptr;
    std::wstring config;
};

// 200 quick steps: each shows its style with its banner at once, and
// together they replace config.ini a handful of times at most.
TEST_F(MainWindowSaving, QuickStyleStepsShareTheirSaves) {
    SaveSettingsNow();
    // 200 steps come back to the style they start from: one the file does not hold.
    GetSettings().styleId = 10;
    FolderWatch watch(GetAppDataDir());
    ASSERT_TRUE(watch.ok());
    int style = GetSettings().styleId;
    std::vector<DWORD> banner = BannerPixels();
    for (int i = 0; i < 200; ++i) {
        const ULONGLONG before = GetTickCount64();
        SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
        style = StyleAtOrderIndex(StyleOrderIndex(style) + 1);
        ASSERT_EQ(GetSettings().styleId, style) << "step " << i;
        ASSERT_GE(StyleBannerDeadline, before + 1800) << "step " << i;  // the banner's 1.8 s from this step on
        const std::vector<DWORD> shown = BannerPixels();
        ASSERT_FALSE(shown.empty()) << "step " << i << " drew nothing";
        // A frame slower than the banner's time has none to show: only then is there nothing new to see.
        if (GetTickCount64() < StyleBannerDeadline) {
            ASSERT_NE(shown, banner) << "step " << i << " was not drawn at once";
        }
        banner = shown;
    }
    EXPECT_TRUE(WaitIni(L"Spectrum", L"StyleId", style));
    EXPECT_FALSE(SettingsChangePending());
    const int replacements = watch.RenamesTo(L"config.ini");
    EXPECT_GE(replacements, 1);
    EXPECT_LE(replacements, 5);
}

// The end of the session and the exit do not wait for the put-off save, and
// lose nothing.
TEST_F(MainWindowSaving, AStepRightBeforeTheEndIsSaved) {
    SaveSettingsNow();
    SendMessageW(window, WM_KEYDOWN, VK_LEFT, 0);
    ASSERT_NE(Ini(L"Spectrum", L"StyleId"), GetSettings().styleId);
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(Ini(L"Spectrum", L"StyleId"), GetSettings().styleId);

    SendMessageW(window, WM_KEYDOWN, VK_LEFT, 0);
    const int style = GetSettings().styleId;
    ASSERT_NE(Ini(L"Spectrum", L"StyleId"), style);
    ExitRequested = true;
    DestroyWindow(window);
    EXPECT_EQ(Ini(L"Spectrum", L"StyleId"), style);
}

// Held open by another program in any share mode, or read-only: the save
// fails at once and is tried again until it lands; every line the program
// does not write stays.
TEST_F(MainWindowSaving, AChangeWhileTheFileIsHeldLandsOnceItIsLetGo) {
    const DWORD shareModes[] = {0, FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    const std::string mine = "; mine\r\n[Mine]\r\nKey=1\r\n";
    for (int round = 0; round < 5; ++round) {
        const bool readOnly = round == 4;
        testing_support::WriteFileBytes(config, mine);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (readOnly)
            SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_READONLY);
        else
            holder = CreateFileW(config.c_str(), GENERIC_READ, shareModes[round], nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_TRUE(readOnly || holder != INVALID_HANDLE_VALUE);

        GetSettings().sensitivity = 100 + round;
        SaveSettingsNow();
        // A holder that lets the file be deleted may let it be replaced too.
        if (readOnly || !(shareModes[round] & FILE_SHARE_DELETE)) {
            EXPECT_TRUE(SettingsChangePending()) << round;
        }
        if (readOnly) {
            EXPECT_EQ(testing_support::ReadFileBytes(config), mine);
        }

        if (readOnly)
            SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_NORMAL);
        else
            CloseHandle(holder);
        EXPECT_TRUE(WaitIni(L"Spectrum", L"Sensitivity", 100 + round)) << round;
        EXPECT_EQ(testing_support::ReadFileBytes(config).find(mine), 0u) << round;
        EXPECT_FALSE(SettingsChangePending()) << round;
    }
}

}  // namespace
