// The cloud client and the start-up query against the local cloud server
// (tests/cloud_server), which the test runner starts on a free port and names
// in TONFEL_CLOUD_PORT. Each case switches the server's scenario first.
#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "cloud/cloud_api.h"
#include "cloud/cloud_init.h"
#include "core/app_identity.h"
#include "core/text_convert.h"
#include "core/window_messages.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

namespace {

using testing_support::kSignTimeoutMs;
using testing_support::RunningUnderWine;
using testing_support::ServerPort;

// The server's keys (tests/cloud_server/scenarios.json); test values only.
const wchar_t kAppId[] = L"10030";
const wchar_t kSignKey[] = L"5f2b8c1e9d4a7f306b1c8e2d4a9f7b3c";
const wchar_t kCipherKey[] = L"Tk7qR2mW9xZ4pL8vN3bC6hJ1sD5fG0aY";

// A plain GET to the server's control paths; returns the body, or "" on failure.
std::string ControlGet(const std::wstring& path) {
    return testing_support::ControlRequest(L"cloud-test", L"GET", path);
}

// A failed request returns an empty body and so counts as not selected. The name goes into the
// query unescaped, which suits the plain letters, digits and hyphens used here.
bool SelectScenario(const char* name) { return ControlGet(L"/_control/scenario?name=" + Utf8ToWide(name)) == "ok"; }

int ApiRequestCount() {
    const std::string stats = ControlGet(L"/_control/stats");
    const size_t pos = stats.find("\"api_requests\": ");
    // 16 is the length of the searched key including its quotes, colon and space, so atoi starts
    // at the number and stops at the first character after it. -1 means that the statistics could
    // not be read.
    return pos == std::string::npos ? -1 : atoi(stats.c_str() + pos + 16);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so it gives false without reading past its
    // end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

class CloudServerTest : public ::testing::Test {
protected:
    // The cloud settings are globals that some tests overwrite, so they are set again before each
    // test. A fatal failure here makes gtest skip the test body.
    void SetUp() override {
        const std::wstring port = ServerPort();
        ASSERT_FALSE(port.empty()) << "TONFEL_CLOUD_PORT is not set: run through tests/cloud_server/run_with_server.py";
        CloudBaseUrl = L"http://127.0.0.1:" + port;
        CloudAppId = kAppId;
        CloudSignKey = kSignKey;
        CloudCipherKey = kCipherKey;
        // The update decisions below are made against this version: 3.3 and 3.10 are newer, 3.1 is
        // older and 3.2 is equal.
        AppVersion = L"3.2";
    }
};

// A window of its own that receives WM_CLOUD_INIT_DONE.
struct Receiver {
    static constexpr UINT kMarker = WM_APP + 900;
    static int posts;
    static int markers;
    static CloudInitResult last;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOUD_INIT_DONE) {
            CloudInitResult* result = reinterpret_cast<CloudInitResult*>(lParam);
            ++posts;
            last = std::move(*result);
            delete result;
            return 0;
        }
        if (message == kMarker) {
            ++markers;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Handles every message posted to this thread's windows before the call,
    // by posting one after them and waiting for it.
    static bool Drain(HWND window) {
        const int seen = markers;
        if (!PostMessageW(window, kMarker, 0, 0)) return false;
        return testing_support::WaitFor([seen] { return markers > seen; }, kSignTimeoutMs);
    }
    static HWND Create() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TonfelSpectrumCloudTest";
            RegisterClassW(&wc);
            registered = true;
        }
        posts = 0;
        last = CloudInitResult();
        return CreateWindowExW(0, L"TonfelSpectrumCloudTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
};
int Receiver::posts = 0;
int Receiver::markers = 0;
CloudInitResult Receiver::last;

}  // namespace

TEST_F(CloudServerTest, ScenarioOutcomes) {
    struct Case {
        const char* scenario;
        bool ok;
        const char* error;  // exact, or a prefix when it ends in "="
    };
    const Case cases[] = {
        {"no-update", true, ""},
        {"older", true, ""},
        {"no-version", true, ""},
        {"envelope-403-ok", true, ""},
        {"error-gbk", false, "应用已停用，请联系客服"},
        {"http-500", false, "Internal error"},
        {"http-500-nobody", false, "HTTP状态 500"},
        {"not-found-page", false, "服务器返回错误(代码404)"},
        {"not-found-empty", false, "HTTP状态 404"},
        {"empty", false, "服务器无响应"},
        {"no-envelope", false, "服务器响应格式错误"},
        {"cut", false, "读取响应失败(GetLastError="},  // announced length not reached
        {"huge", false, "读取响应失败(GetLastError=8)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectScenario(c.scenario)) << c.scenario;
        // Fresh for each case: the check for empty fields after a failure would otherwise see
        // values left by an earlier success.
        CloudInitInfo info;
        std::string error;
        const bool ok = FetchCloudInit(info, error);
        EXPECT_EQ(ok, c.ok) << c.scenario << ": " << error;
        const std::string expected = c.error;
        // A trailing "=" marks an expected text whose error number may vary, so only the part up
        // to it is compared.
        if (!expected.empty() && expected.back() == '=') {
            EXPECT_TRUE(StartsWith(error, expected)) << c.scenario << ": " << error;
        } else if (!c.ok) {
            EXPECT_EQ(error, expected) << c.scenario;
        }
        // A failed query must not hand out half-filled fields.
        if (!ok) {
            EXPECT_TRUE(info.latestVersion.empty() && info.companyName.empty()) << c.scenario;
        }
    }
}

TEST_F(CloudServerTest, AnswerFieldsAndUpdateDecision) {
    struct Case {
        const char* scenario;
        bool updateAvailable;
        const wchar_t* latestVersion;
        bool toolsEnabled;
    };
    const Case cases[] = {
        {"no-update", false, L"3.2", false}, {"update", true, L"3.3", false},
        {"older", false, L"3.1", false},     {"no-version", false, L"", false},
        {"tools-on", false, L"3.2", true},   {"tools-on-string", false, L"3.2", true},
        {"tools-off", false, L"3.2", false}, {"msg-object", true, L"3.10", false},
    };
    const HWND window = Receiver::Create();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectScenario(c.scenario)) << c.scenario;
        Receiver::posts = 0;
        CloudInitThread(window);  // synchronous here: posts into this thread's queue
        ASSERT_TRUE(testing_support::WaitFor([] { return Receiver::posts > 0; }, kSignTimeoutMs)) << c.scenario;
        const CloudInitResult& r = Receiver::last;
        EXPECT_TRUE(r.ok) << c.scenario << ": " << r.error;
        EXPECT_EQ(r.updateAvailable, c.updateAvailable) << c.scenario;
        EXPECT_EQ(r.info.latestVersion, c.latestVersion) << c.scenario;
        EXPECT_EQ(r.info.toolsEnabled, c.toolsEnabled) << c.scenario;
        // Raw code page 936 text and \u escapes both arrive as the same UTF-16.
        EXPECT_EQ(r.info.companyName, L"奥维克科技") << c.scenario;
        EXPECT_EQ(r.info.serviceUrl, L"https://service.example.com/chat") << c.scenario;
        EXPECT_EQ(r.info.helpVideoUrl, L"https://help.example.com/tonfel") << c.scenario;
        EXPECT_EQ(r.info.websiteUrl, L"https://www.example.com") << c.scenario;
        if (std::string(c.scenario) == "update") {
            EXPECT_EQ(r.info.updateNotes, L"修复了已知问题；新增频谱样式");
            EXPECT_EQ(r.info.updatePackageUrl, L"http://127.0.0.1/downloads/update-package.exe");
        }
    }
    ASSERT_TRUE(Receiver::Drain(window));
    EXPECT_EQ(Receiver::posts, 1);
    DestroyWindow(window);
}

TEST_F(CloudServerTest, BrokenPayloadsGiveEmptyOrReplacedFields) {
    struct Case {
        const char* scenario;
        const wchar_t* latestVersion;
    };
    // Invalid code page 936 and UTF-8 bytes, odd hex, a value without its
    // closing quote: the query still succeeds, with what could be read.
    const Case cases[] = {{"bad-bytes", L"3.2"}, {"odd-hex", L""}, {"no-closing-quote", L""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectScenario(c.scenario)) << c.scenario;
        CloudInitInfo info;
        std::string error;
        EXPECT_TRUE(FetchCloudInit(info, error)) << c.scenario << ": " << error;
        // Bad bytes elsewhere in the payload do not cost the version, while odd hex or a missing
        // closing quote leaves it empty.
        EXPECT_EQ(info.latestVersion, c.latestVersion) << c.scenario;
        EXPECT_FALSE(info.toolsEnabled) << c.scenario;
    }
}

TEST_F(CloudServerTest, LargeAnswerWithinTheLimitIsRead) {
    ASSERT_TRUE(SelectScenario("large-ok"));
    CloudInitInfo info;
    std::string error;
    ASSERT_TRUE(FetchCloudInit(info, error)) << error;
    // 1048576 is 1024 * 1024 UTF-16 units: the long text arrives whole, not cut at some buffer
    // size.
    EXPECT_EQ(info.updateNotes.size(), 1048576u);
}

TEST_F(CloudServerTest, ClientFailuresAndNoTraffic) {
    ASSERT_TRUE(SelectScenario("no-update"));
    // The baseline for the last check. It must not be -1, or two unreadable counts would compare
    // as equal.
    const int before = ApiRequestCount();
    ASSERT_GE(before, 0);
    struct Case {
        const wchar_t* baseUrl;
        const wchar_t* appId;
        const char* error;  // a prefix
    };
    const std::wstring port = ServerPort();
    const std::wstring secure = L"HTTPS://127.0.0.1:" + port;  // TLS to a plain server
    // WinHttpConnect does not contact the server yet, so a refused port shows up only as a send
    // failure. Port 99999 is above 65535 and is rejected one step earlier. The upper-case scheme
    // must still select TLS.
    const Case cases[] = {
        {L"", kAppId, "验证参数未配置"},
        {CloudBaseUrl.c_str(), L"", "验证参数未配置"},
        {L"http://127.0.0.1:1", kAppId, "发送请求失败(GetLastError="},
        {L"http://127.0.0.1:99999", kAppId, "连接服务器失败(GetLastError=12005)"},
        {secure.c_str(), kAppId, "发送请求失败(GetLastError="},
    };
    const std::wstring base = CloudBaseUrl;
    for (const Case& c : cases) {
        CloudBaseUrl = c.baseUrl;
        CloudAppId = c.appId;
        // Starts at 0 so that the -1 checked below can only come from the call.
        int code = 0;
        std::string message;
        const std::string result = CallCloudApi("ini", "", code, message);
        EXPECT_EQ(code, -1) << message;
        EXPECT_TRUE(result.empty()) << message;
        EXPECT_TRUE(StartsWith(message, c.error)) << message;
        // The prefix comparison stops before the number, so the end is checked separately: the
        // closing bracket must follow it.
        if (message.find("GetLastError=") != std::string::npos) {
            EXPECT_EQ(message.back(), ')') << message;
        }
    }
    CloudBaseUrl = base;
    CloudAppId = kAppId;
    // None of them reached the API: not configured, refused, or not HTTP.
    EXPECT_EQ(ApiRequestCount(), before);
}

TEST_F(CloudServerTest, KeyMismatchesAreRefusedByTheServer) {
    ASSERT_TRUE(SelectScenario("no-update"));
    // The same length as the real key, so only the signature is wrong and the refusal comes from
    // the server's check.
    CloudSignKey = L"00000000000000000000000000000000";
    CloudInitInfo info;
    std::string error;
    EXPECT_FALSE(FetchCloudInit(info, error));
    EXPECT_EQ(error, "签名校验失败");

    // The right key goes back first, so that the second refusal can only be due to the unknown
    // application id.
    CloudSignKey = kSignKey;
    CloudAppId = L"99";
    EXPECT_FALSE(FetchCloudInit(info, error));
    EXPECT_EQ(error, "应用不存在");
}

TEST_F(CloudServerTest, SlowAndTooSlowAnswers) {
    ASSERT_TRUE(SelectScenario("slow"));
    CloudInitInfo info;
    std::string error;
    EXPECT_TRUE(FetchCloudInit(info, error)) << error;
    EXPECT_EQ(info.latestVersion, L"3.2");

    // Past the 5 s receive time-out the call gives up with the platform's
    // error. Wine 8 does not apply that time-out while waiting for headers.
    if (RunningUnderWine()) GTEST_SKIP() << "Wine's WinHTTP ignores the receive time-out";
    ASSERT_TRUE(SelectScenario("too-slow"));
    EXPECT_FALSE(FetchCloudInit(info, error));
    EXPECT_TRUE(StartsWith(error, "接收响应失败(GetLastError=")) << error;
}

TEST_F(CloudServerTest, AnAnswerThatStallsMidwayFailsTheQueryAtTheReceiveTimeOut) {
    // The server sends the headers and 16 bytes of the answer, then nothing
    // for 120 s. The bound here only stops a hung test: the failure must come
    // from the client's own time-out, injected (1 s) or the program's (5 s).
    constexpr DWORD kBoundMs = 20000;
    ASSERT_TRUE(SelectScenario("stall-midway"));
    // A time-out, not a cut connection (12030); Wine's WinHTTP passes the
    // socket's WSAETIMEDOUT on.
    const DWORD timedOut = RunningUnderWine() ? WSAETIMEDOUT : ERROR_WINHTTP_TIMEOUT;
    HttpTimeouts quick = kCloudApiTimeouts;
    quick.receiveMs = 1000;
    const HWND window = Receiver::Create();
    ASSERT_NE(window, nullptr);
    for (const bool injected : {true, false}) {
        Receiver::posts = 0;
        std::thread worker;
        if (injected)
            worker = std::thread([window, quick] { CloudInitThread(window, quick); });
        else
            StartCloudInit(window);
        const bool posted = testing_support::WaitFor([] { return Receiver::posts > 0; }, kBoundMs);
        if (worker.joinable()) worker.join();
        ASSERT_TRUE(posted) << "injected " << injected;
        const CloudInitResult& r = Receiver::last;
        EXPECT_FALSE(r.ok) << injected;
        EXPECT_FALSE(r.updateAvailable) << injected;
        EXPECT_EQ(r.error, "读取响应失败(GetLastError=" + std::to_string(timedOut) + ")") << injected;
        EXPECT_TRUE(r.info.latestVersion.empty() && r.info.companyName.empty()) << injected;
        // The joined worker has posted all it will; a detached one gets a
        // short while for a second post.
        if (!injected) testing_support::WaitFor([] { return Receiver::posts > 1; }, 300);
        ASSERT_TRUE(Receiver::Drain(window));
        EXPECT_EQ(Receiver::posts, 1) << injected;
    }
    DestroyWindow(window);

    // The injected values are the ones WinHTTP is given: one it refuses fails
    // the first step.
    HttpTimeouts refused = kCloudApiTimeouts;
    refused.receiveMs = -2;
    CloudInitInfo info;
    std::string error;
    EXPECT_FALSE(FetchCloudInit(info, error, refused));
    EXPECT_EQ(error, "网络初始化失败(GetLastError=" + std::to_string(ERROR_INVALID_PARAMETER) + ")");
}

TEST_F(CloudServerTest, StartCloudInitPostsOnceFromItsOwnThread) {
    ASSERT_TRUE(SelectScenario("update"));
    const HWND window = Receiver::Create();
    ASSERT_NE(window, nullptr);
    StartCloudInit(window);
    ASSERT_TRUE(testing_support::WaitFor([] { return Receiver::posts > 0; }, kSignTimeoutMs));
    EXPECT_TRUE(Receiver::last.ok) << Receiver::last.error;
    EXPECT_TRUE(Receiver::last.updateAvailable);
    EXPECT_EQ(Receiver::last.info.updateNotes, L"修复了已知问题；新增频谱样式");
    // Nothing tells when the detached worker has ended: a short while for a
    // second post.
    testing_support::WaitFor([] { return Receiver::posts > 1; }, 300);
    ASSERT_TRUE(Receiver::Drain(window));
    EXPECT_EQ(Receiver::posts, 1);
    DestroyWindow(window);
}

TEST_F(CloudServerTest, LateAnswerAfterTheWindowIsGone) {
    // The answer comes after its receiver was destroyed: the post fails and
    // the worker frees the result itself; nothing reaches a later window.
    // The worker runs on a thread of the test's, to be joined once it is done.
    ASSERT_TRUE(SelectScenario("slow"));
    HWND window = Receiver::Create();
    ASSERT_NE(window, nullptr);
    const int before = ApiRequestCount();
    std::thread worker([window] { CloudInitThread(window); });
    DestroyWindow(window);
    const HWND later = Receiver::Create();
    worker.join();
    EXPECT_GT(ApiRequestCount(), before);
    ASSERT_TRUE(Receiver::Drain(later));
    EXPECT_EQ(Receiver::posts, 0);

    // The same, run on this thread: returns, posts nothing.
    CloudInitThread(window);
    CloudInitThread(nullptr);
    ASSERT_TRUE(Receiver::Drain(later));
    EXPECT_EQ(Receiver::posts, 0);
    DestroyWindow(later);
}
