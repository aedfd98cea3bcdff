// The real program ends while a tool downloads: the server sends half of the
// file and stalls, and the program exits once it has written that half. No
// file is left under the tool's name; the tools window then offers the
// download, which removes the partial file and puts the whole tool in place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/menu_layout.h"
#include "cloud/cloud_info.h"
#include "cloud/download_protocol.h"
#include "cloud/tools/tools_launch.h"
#include "cloud/tools/tools_layout.h"
#include "cloud/tools/tools_window.h"
#include "core/app_identity.h"
#include "core/text_convert.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/program_under_test.h"
#include "support/window_test_support.h"

namespace {

using namespace testing_support;

std::string Control(const wchar_t* verb, const std::wstring& path, const std::string& data = std::string()) {
    return ControlRequest(L"e2e-tools", verb, path, data);
}
bool Configure(const std::wstring& query) { return Control(L"GET", L"/_control/download?" + query) == "ok"; }
int Stat(const char* name) {
    const std::string stats = Control(L"GET", L"/_control/stats");
    const size_t at = stats.find("\"" + std::string(name) + "\": ");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + std::string(name).size() + 4);
}
int SignedRequests() {
    const std::string log = Control(L"GET", L"/_control/downloads");
    int count = 0;
    for (size_t at = log.find("?file=tools%2Fprobe"); at != std::string::npos;
         at = log.find("?file=tools%2Fprobe", at + 1))
        ++count;
    return count;
}
long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
// A left click on the icon of tile i of a tools window, by its messages.
void ClickTile(HWND tools, int i) {
    const RectF tile = ToolTileRect(i, 0.0f);
    const LPARAM point =
        MAKELPARAM(static_cast<int>(tile.left) + 50 + kToolsShadow, static_cast<int>(tile.top) + 28 + kToolsShadow);
    PostMessageW(tools, WM_LBUTTONUP, 0, point);
}

class ToolDownloadEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (ServerPort().empty()) GTEST_SKIP() << "no local cloud server";
        ASSERT_FALSE(ProgramPath().empty());
        ASSERT_EQ(FindMainWindow(), nullptr) << "an instance is already running";
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
        AppVersion = L"3.2";
        tool = GetToolsFolder() + L"\\ProbeSetup.exe";
        const std::wstring catalogue =
            L"{\"code\":0,\"data\":[{\"key\":\"tools/probe\",\"software_name\":\"ProbeSetup.exe\"}]}";
        ASSERT_TRUE(Configure(L"reset=1&list_body=" + Utf8ToWide(UrlEncode(WideToUtf8(catalogue)))));
        probe = ReadFileBytes(WindowsPathFromEnv(L"TONFEL_PROBE_TOOL"));
        ASSERT_FALSE(probe.empty());
        ASSERT_EQ(Control(L"POST", L"/_control/file?name=tools/probe&sign=1", probe), "ok")
            << "the server could not sign (osslsigncode, openssl)";
        served = ControlRequest(L"TonfelSpectrum/3.2", L"GET", L"/files/tools%2Fprobe");  // as signed
        ASSERT_GT(served.size(), probe.size());
        ASSERT_FALSE(Control(L"GET", L"/_control/scenario?name=tools-on").empty());
    }
    void TearDown() override {
        program.Stop();
        if (ToolsWindowHandle) DestroyWindow(ToolsWindowHandle);
        Control(L"GET", L"/_control/scenario?name=no-update");
        Configure(L"reset=1");
        CloudBaseUrl.clear();
        GlobalCloudInfo = CloudInitInfo{};
        CoUninitialize();
    }

    // Opens the tools window of the running program through its menu.
    HWND OpenTools(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        PostMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(r.left + 200, r.top + 100));
        HWND menu = nullptr;
        if (!WaitFor([&] { return (menu = FindWindowW(L"TonfelSpectrumMenu", nullptr)) && IsWindowVisible(menu); },
                     kSignTimeoutMs))
            return nullptr;
        ClickMenuRow(menu, kMenuRowTools);
        HWND tools = nullptr;
        WaitFor([&] { return (tools = FindWindowW(kToolsWindowClass, nullptr)) && IsWindowVisible(tools); },
                kSignTimeoutMs);
        return tools;
    }

    ScratchDir appData{L"e2e-tools"};
    ProgramUnderTest program;
    std::string probe, served;
    std::wstring tool;
};

TEST_F(ToolDownloadEndToEnd, AProgramThatEndsMidDownloadLeavesNoToolAndTheTileOffersItAgain) {
    ASSERT_TRUE(Configure(L"stall=file&stall_seconds=240"));
    const int stallsBefore = Stat("stalls");
    ASSERT_GE(stallsBefore, 0);
    const HWND window = program.Start(true);
    ASSERT_NE(window, nullptr);
    const HWND tools = OpenTools(window);
    ASSERT_NE(tools, nullptr);
    // The tile takes the click once the catalogue is in.
    ASSERT_TRUE(WaitFor(
        [&] {
            ClickTile(tools, 0);
            return WaitFor([] { return SignedRequests() > 0; }, 500);
        },
        kSignTimeoutMs));
    // The server has sent half of the file, and the program has written it.
    const long long half = static_cast<long long>(served.size() / 2);
    ASSERT_TRUE(WaitFor([&] { return Stat("stalls") > stallsBefore; }, kSignTimeoutMs));
    const std::wstring partial = PartialDownloadPath(tool);
    ASSERT_TRUE(WaitFor([&] { return FileSize(partial) >= half || FileSize(tool) >= half; }, kSignTimeoutMs));
    DWORD code = 1;
    ASSERT_TRUE(program.RequestExit(code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(tool));
    EXPECT_EQ(FileSize(partial), half);  // left behind, under a name no tool has

    // The tile offers the download; it replaces the partial file by the whole tool.
    ASSERT_TRUE(Configure(L"stall="));
    CloudBaseUrl = L"http://127.0.0.1:" + ServerPort();
    GlobalCloudInfo.toolsEnabled = true;
    const HWND owner = MakeOwnerWindow();
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner, MakePeripheralToolCallbacks());
    ASSERT_NE(ToolsWindowHandle, nullptr);
    auto* object = reinterpret_cast<PeripheralToolsWindow*>(GetWindowLongPtrW(ToolsWindowHandle, GWLP_USERDATA));
    ASSERT_TRUE(WaitFor([&] { return !object->loading; }, kSignTimeoutMs));
    ASSERT_EQ(object->tools.size(), 1u);
    const int signedBefore = SignedRequests();
    ClickTile(ToolsWindowHandle, 0);
    ASSERT_TRUE(WaitFor([&] { return object->downloading; }, kSignTimeoutMs));
    ASSERT_TRUE(WaitFor([&] { return !object->downloading; }, kSignTimeoutMs));
    EXPECT_EQ(SignedRequests(), signedBefore + 1);
    EXPECT_EQ(object->statusText, L"");  // whole, verified and started
    EXPECT_EQ(ReadFileBytes(tool), served);
    EXPECT_FALSE(FileExists(partial));
    DestroyWindow(ToolsWindowHandle);
    DestroyWindow(owner);
}

}  // namespace
