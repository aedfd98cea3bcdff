// The peripheral tools window with the real download service against the
// local cloud server (TONFEL_CLOUD_PORT): a tool that fails its check is
// deleted and fetched again, and catalogues or signed addresses that cannot
// be read end in the window's failure texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "cloud/cloud_info.h"
#include "cloud/download_protocol.h"
#include "cloud/tools/tools_launch.h"
#include "cloud/tools/tools_layout.h"
#include "cloud/tools/tools_window.h"
#include "core/app_identity.h"
#include "core/text_convert.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::kSignTimeoutMs;
using testing_support::ServerPort;
using testing_support::WaitFor;

std::string Control(const wchar_t* verb, const std::wstring& path, const std::string& data = std::string()) {
    return testing_support::ControlRequest(L"tools-test", verb, path, data);
}
bool Configure(const std::wstring& query) { return Control(L"GET", L"/_control/download?" + query) == "ok"; }
// The catalogue answer: one tool.
std::wstring CatalogueOf(const std::wstring& key, const std::wstring& name) {
    // Key and name go into the JSON unescaped, so they must not contain quotes or backslashes.
    const std::wstring body = L"{\"code\":0,\"data\":[{\"key\":\"" + key + L"\",\"software_name\":\"" + name + L"\"}]}";
    // The body travels as a query value, so it is percent-encoded as UTF-8; otherwise a character
    // such as & in it would end the value early.
    return L"list_body=" + Utf8ToWide(UrlEncode(WideToUtf8(body)));
}
// Counts the requests for a signed address, one per download attempt. The completion notice has
// "&file=" instead of "?file=" and is not counted.
int SignedRequests() {
    const std::string log = Control(L"GET", L"/_control/downloads");
    const std::string request = "?file=tools%2Fprobe";
    int count = 0;
    for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1)) ++count;
    return count;
}

class ToolsServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        appData_ = new testing_support::ScratchDir(L"toolsserver-appdata");
        SetEnvironmentVariableW(L"APPDATA", appData_->path().c_str());
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
    }
    static void TearDownTestSuite() {
        delete appData_;
        appData_ = nullptr;
        CoUninitialize();
    }
    void SetUp() override {
        ASSERT_FALSE(ServerPort().empty()) << "run through tests/cloud_server/run_with_server.py";
        AppVersion = L"3.2";
        CloudBaseUrl = L"http://127.0.0.1:" + ServerPort();
        GlobalCloudInfo = CloudInitInfo{};
        GlobalCloudInfo.toolsEnabled = true;
        ASSERT_TRUE(Configure(L"reset=1&" + CatalogueOf(L"tools/probe", L"ProbeSetup.exe")));
        probe_ = testing_support::ReadFileBytes(testing_support::WindowsPathFromEnv(L"TONFEL_PROBE_TOOL"));
        ASSERT_FALSE(probe_.empty());
        owner_ = testing_support::MakeOwnerWindow();
        folder_ = GetToolsFolder();
        testing_support::DeleteTree(folder_);
        folder_ = GetToolsFolder();
        started_ = appData_->path() + L"\\started.txt";
        DeleteFileW(started_.c_str());
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", started_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", nullptr);
        if (ToolsWindowHandle) DestroyWindow(ToolsWindowHandle);
        if (IsWindow(owner_)) DestroyWindow(owner_);
        CloudBaseUrl.clear();
        GlobalCloudInfo = CloudInitInfo{};
    }
    static PeripheralToolsWindow* Object() {
        return reinterpret_cast<PeripheralToolsWindow*>(GetWindowLongPtrW(ToolsWindowHandle, GWLP_USERDATA));
    }
    void OpenLoaded(const PeripheralToolCallbacks& callbacks, DWORD boundMs = kSignTimeoutMs) {
        OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, callbacks);
        ASSERT_NE(ToolsWindowHandle, nullptr);
        ASSERT_TRUE(WaitFor([] { return !Object()->loading; }, boundMs));
    }
    static void ClickTile(int index) {
        const RectF tile = ToolTileRect(index, 0.0f);
        const int x = static_cast<int>(tile.left) + 50 + kToolsShadow;  // on the tile's icon
        const int y = static_cast<int>(tile.top) + 28 + kToolsShadow;
        SendMessageW(ToolsWindowHandle, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Clicks the tile and waits for the download it starts to end.
    static void Download(int index, DWORD boundMs = kSignTimeoutMs) {
        ClickTile(index);
        ASSERT_TRUE(Object()->downloading);
        ASSERT_TRUE(WaitFor([] { return !Object()->downloading; }, boundMs));
    }

    HWND owner_ = nullptr;
    std::string probe_;
    std::wstring folder_;
    std::wstring started_;
    // Static because gtest builds a new fixture object for each case, while the folder has to last
    // for the whole suite.
    static testing_support::ScratchDir* appData_;
};
testing_support::ScratchDir* ToolsServerTest::appData_ = nullptr;

TEST_F(ToolsServerTest, AnUnsignedDownloadIsDeletedAndASignedOneThenStarts) {
    ASSERT_EQ(Control(L"POST", L"/_control/file?name=tools/probe", probe_), "ok");
    OpenLoaded(MakePeripheralToolCallbacks());
    ASSERT_EQ(Object()->tools.size(), 1u);
    const std::wstring path = folder_ + L"\\ProbeSetup.exe";

    Download(0);
    EXPECT_EQ(Object()->statusText, kToolSignatureFailedText);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(SignedRequests(), 1);

    // the tile offers the download again; now the server has a signed file
    ASSERT_EQ(Control(L"POST", L"/_control/file?name=tools/probe&sign=1", probe_), "ok")
        << "the server could not sign (osslsigncode, openssl)";
    Download(0);
    EXPECT_EQ(SignedRequests(), 2);
    EXPECT_EQ(Object()->statusText, L"");
    EXPECT_TRUE(WaitFor([&] { return FileExists(started_); }, kSignTimeoutMs));
    EXPECT_TRUE(FileExists(path));
}

TEST_F(ToolsServerTest, ADownloadTheServerCutsLeavesNoFileAndTheTileOffersItAgain) {
    ASSERT_EQ(Control(L"POST", L"/_control/file?name=tools/probe&sign=1", probe_), "ok")
        << "the server could not sign (osslsigncode, openssl)";
    ASSERT_TRUE(Configure(L"file_mode=cut"));  // half of the file, then the connection closes
    OpenLoaded(MakePeripheralToolCallbacks());
    const std::wstring path = folder_ + L"\\ProbeSetup.exe";
    Download(0);
    EXPECT_EQ(Object()->statusText, L"文件下载失败: 下载失败(HTTP状态=200)");
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(PartialDownloadPath(path)));

    ASSERT_TRUE(Configure(L"file_mode=normal"));
    Download(0);
    EXPECT_EQ(SignedRequests(), 2);
    EXPECT_EQ(Object()->statusText, L"");
    EXPECT_TRUE(FileExists(path));
}

TEST_F(ToolsServerTest, AnswersThatCannotBeReadEndInTheWindowsFailureTexts) {
    // a catalogue of 6 MiB
    ASSERT_TRUE(Configure(L"list_pad=6291456"));
    OpenLoaded(MakePeripheralToolCallbacks());
    EXPECT_TRUE(Object()->loadFailed);
    DestroyWindow(ToolsWindowHandle);

    // a catalogue that is never answered (the receive time-out cut to 1 s);
    // the bound stays under WinHTTP's own 30 s, which only the cut one beats
    constexpr DWORD kBoundMs = 20000;
    DownloadServiceSettings quick = CurrentDownloadServiceSettings();
    quick.timeouts.receiveMs = 1000;
    ASSERT_TRUE(Configure(L"reset=1&stall=list&stall_seconds=60&" + CatalogueOf(L"tools/probe", L"ProbeSetup.exe")));
    OpenLoaded(MakePeripheralToolCallbacks(quick), kBoundMs);
    EXPECT_TRUE(Object()->loadFailed);
    DestroyWindow(ToolsWindowHandle);

    // a signed address of 6 MiB, and one that is never answered
    ASSERT_TRUE(Configure(L"reset=1&signed_pad=6291456&" + CatalogueOf(L"tools/probe", L"ProbeSetup.exe")));
    OpenLoaded(MakePeripheralToolCallbacks(quick));
    ASSERT_FALSE(Object()->loadFailed);
    Download(0);
    EXPECT_EQ(Object()->statusText, L"读取响应失败(GetLastError=" + std::to_wstring(ERROR_NOT_ENOUGH_MEMORY) + L")");
    ASSERT_TRUE(Configure(L"signed_pad=0&stall=signed&stall_seconds=60"));
    Download(0, kBoundMs);
    EXPECT_EQ(Object()->statusText, L"签名请求失败 (HTTP 0)");
    EXPECT_FALSE(FileExists(folder_ + L"\\ProbeSetup.exe"));
}

}  // namespace
