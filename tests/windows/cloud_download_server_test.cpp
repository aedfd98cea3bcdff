// The download service client against the local cloud server, which the test
// runner starts on a free port (TONFEL_CLOUD_PORT). Each case sets how the
// service answers through the server's control paths and reads back what the
// server received.
#include <windows.h>
#include <psapi.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "cloud/cloud_info.h"
#include "cloud/download_protocol.h"
#include "cloud/download_service.h"
#include "core/app_identity.h"
#include "core/text_convert.h"
#include "support/cloud_server_support.h"
#include "support/file_bytes.h"
#include "support/win_test_support.h"

// The download code's buffers are counted in this program's C++ heap.
#include "support/heap_count.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ServerPort;
using testing_support::WriteFileBytes;

// A request to the server's control paths; returns the body of a 200 answer, else "".
std::string Control(const wchar_t* verb, const std::wstring& path, const std::string& data = std::string()) {
    return testing_support::ControlRequest(L"download-test", verb, path, data);
}

// Only the exact body "ok" counts as success. Control returns "" for a failed request, so a caller
// that asserts on this knows the server took the settings before the case goes on.
bool Configure(const std::wstring& query) { return Control(L"GET", L"/_control/download?" + query) == "ok"; }
bool StoreFile(const std::wstring& name, const std::string& data) {
    return Control(L"POST", L"/_control/file?name=" + name, data) == "ok";
}
// The server's log: [path, user agent, verdict] per request, as JSON text.
std::string Log() { return Control(L"GET", L"/_control/downloads"); }
// Rebuilds one log entry exactly as the server prints it, including the ", " between fields, so it
// can be searched for in Log(). The parts are inserted unescaped, and a percent-encoded path must
// be given in its encoded form, such as "file=tools%2Fa1".
std::string Entry(const std::string& path, const std::string& agent, const std::string& verdict) {
    return "[\"" + path + "\", \"" + agent + "\", \"" + verdict + "\"]";
}

// Peak working set of this process in KB (under Wine the peak resident
// memory of its Linux process); -1 where it is not reported.
long long PeakWorkingSetKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // A peak of zero is treated like a failed call, so callers have just one value, -1, to test
    // for.
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) || counters.PeakWorkingSetSize == 0)
        return -1;
    return static_cast<long long>(counters.PeakWorkingSetSize >> 10);
}

// Runs the call on a thread of its own and waits up to 10 s for it to end;
// false when it has not ended by then (the thread is joined all the same).
bool EndsWithinTenSeconds(const std::function<void()>& call) {
    // Written by the worker and polled by the waiting thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    // The result is taken before the join. Afterwards done would be true even for a call that took
    // a minute.
    const bool ended = testing_support::WaitFor([&] { return done.load(); }, 10000);
    // The join cannot be skipped: destroying a joinable std::thread terminates the program, and
    // the call uses the caller's locals by reference. A call that hangs therefore delays the false
    // result until it returns.
    worker.join();
    return ended;
}

class DownloadServerTest : public ::testing::Test {
protected:
    // Puts the globals that the download service reads into a known state and gives the server one
    // tool file. A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_FALSE(ServerPort().empty()) << "run through tests/cloud_server/run_with_server.py";
        AppVersion = L"3.2";
        CloudBaseUrl = L"http://127.0.0.1:" + ServerPort();
        GlobalCloudInfo = CloudInitInfo{};
        GlobalCloudInfo.toolsEnabled = true;
        // Clears the settings and the request log left by the previous case. Files are stored
        // separately: a reset later in a case leaves them in place.
        ASSERT_TRUE(Configure(L"reset=1"));
        // 200005 bytes with a distinct start and end, so a cut or shifted transfer cannot compare
        // equal.
        payload_ = std::string("MZ") + std::string(200000, 'x') + "end";
        ASSERT_TRUE(StoreFile(L"tools%2Fa1", payload_));
    }
    void TearDown() override {
        CloudBaseUrl.clear();
        GlobalCloudInfo = CloudInitInfo{};
    }
    std::wstring base() const { return CloudBaseUrl; }
    std::string payload_;
    testing_support::ScratchDir dir_{L"download"};
};

TEST_F(DownloadServerTest, CatalogueListsPlainExeNames) {
    // Starts as the opposite of the expected value, so the check also proves that the call sets
    // it.
    bool ok = false;
    const auto tools = ListPeripheralTools(ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].key, L"tools/a1");
    EXPECT_EQ(tools[0].softwareName, L"Tool.EXE");
    EXPECT_NE(Log().find(Entry("/extend/api/download.php?action=list", "TonfelSpectrum/3.2", "list")),
              std::string::npos);
}

TEST_F(DownloadServerTest, CatalogueFailures) {
    // An answer can be readable and still list nothing. The body {"code":200} counts as a failure,
    // while {"code":"1"}, with the code as a string, is a success with an empty list.
    const struct {
        const wchar_t* query;
        bool ok;
    } cases[] = {
        {L"list_status=404", false},
        {L"list_body=%7B%22code%22%3A200%7D", false},
        {L"list_body=%7B%22code%22%3A%221%22%7D", true},
        {L"list_body=", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Configure(std::wstring(L"reset=1&") + c.query));
        // Preset to the wrong value for each case, so a call that leaves ok untouched fails the
        // check.
        bool ok = !c.ok;
        EXPECT_TRUE(ListPeripheralTools(ok).empty()) << c.query;
        EXPECT_EQ(ok, c.ok) << c.query;
    }
    // Not offered: nothing is requested.
    ASSERT_TRUE(Configure(L"reset=1"));
    GlobalCloudInfo.toolsEnabled = false;
    bool ok = true;
    EXPECT_TRUE(ListPeripheralTools(ok).empty());
    EXPECT_FALSE(ok);
    // The reset above emptied the log, so "[]" shows that the switched-off feature sent no request
    // at all.
    EXPECT_EQ(Log(), "[]");
}

TEST_F(DownloadServerTest, ToolDownloadReplacesTheFileAndSendsTheNotice) {
    const std::wstring target = dir_.path() + L"\\Tool.EXE";
    // The old file is longer than the payload, 300000 against 200005 bytes. Writing over it
    // without truncating would leave 99995 old bytes at the end and fail the comparison.
    WriteFileBytes(target, std::string(300000, 'o'));
    const PeripheralToolCallbacks callbacks = MakePeripheralToolCallbacks();
    ASSERT_TRUE(callbacks.listTools && callbacks.downloadTool);
    // An empty string means success; anything else is the error text for the user.
    EXPECT_EQ(callbacks.downloadTool(PeripheralTool{L"tools/a1", L"Tool.EXE"}, target), L"");
    EXPECT_EQ(ReadFileBytes(target), payload_);
    const std::string log = Log();
    EXPECT_NE(log.find(Entry("/extend/api/download.php?file=tools%2Fa1", "TonfelSpectrum/3.2", "file")),
              std::string::npos)
        << log;
    // The escaped signed address was fetched with plain slashes.
    EXPECT_NE(log.find("[\"/files/tools%2Fa1?sig="), std::string::npos) << log;
    EXPECT_NE(log.find("\"TonfelSpectrum/3.2\", \"file\"]"), std::string::npos) << log;
    // The completion notice carries the agent without a version, unlike the requests before it.
    EXPECT_NE(log.find(Entry("/extend/api/download.php?action=complete&file=tools%2Fa1", "TonfelSpectrum", "complete")),
              std::string::npos)
        << log;
}

TEST_F(DownloadServerTest, AToolIsRenamedIntoPlaceWholeAndLeftoversOfEarlierRunsGo) {
    const std::wstring target = dir_.path() + L"\\Tool.EXE";
    // Cut files that runs ended part-way left, of this tool and of another.
    const std::wstring leftovers[] = {PartialDownloadPath(target), PartialDownloadPath(dir_.path() + L"\\B.exe")};
    for (const std::wstring& leftover : leftovers) WriteFileBytes(leftover, "MZ cut");
    WriteFileBytes(dir_.path() + L"\\B.exe", "other tool");
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"tools/a1", L"Tool.EXE"}, target), L"");
    EXPECT_EQ(ReadFileBytes(target), payload_);
    for (const std::wstring& leftover : leftovers) EXPECT_FALSE(testing_support::FileExists(leftover)) << leftover;
    EXPECT_EQ(ReadFileBytes(dir_.path() + L"\\B.exe"), "other tool");

    // A target that cannot be replaced (open without sharing) keeps its file.
    ASSERT_TRUE(Configure(L"reset=1"));
    WriteFileBytes(target, "old");
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"tools/a1", L"Tool.EXE"}, target), L"无法写入本地文件");
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_FALSE(testing_support::FileExists(PartialDownloadPath(target)));
    EXPECT_EQ(Log().find("complete"), std::string::npos);
}

TEST_F(DownloadServerTest, ToolDownloadFailureTexts) {
    ASSERT_TRUE(StoreFile(L"empty", ""));
    const std::wstring port = ServerPort();
    const struct {
        const wchar_t* query;
        const wchar_t* key;
        std::wstring error;
    } cases[] = {
        {L"signed_status=404", L"tools/a1", L"签名请求失败 (HTTP 404)"},
        {L"signed_form=missing", L"tools/a1", L"服务器未返回签名地址"},
        {L"signed_form=malformed", L"tools/a1", L"签名地址格式错误"},
        {L"signed_form=plain&signed_url=ftp%3A%2F%2F127.0.0.1%2Fx", L"tools/a1", L"文件下载失败: 地址无效"},
        {L"signed_form=plain", L"empty", L"文件下载失败: "},
        {L"signed_form=plain", L"nothing-here", L"文件下载失败: 下载失败(HTTP状态=404)"},
        {L"file_mode=cut", L"tools/a1", L"文件下载失败: 下载失败(HTTP状态=200)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Configure(std::wstring(L"reset=1&") + c.query));
        const std::wstring target = dir_.path() + L"\\t.exe";
        EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{c.key, L"t.exe"}, target), c.error) << c.query;
        EXPECT_FALSE(testing_support::FileExists(target)) << c.query;
        EXPECT_FALSE(testing_support::FileExists(PartialDownloadPath(target))) << c.query;
        EXPECT_EQ(Log().find("complete"), std::string::npos) << c.query;
    }
    ASSERT_TRUE(Configure(L"reset=1"));
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"tools/a1", L"t.exe"}, dir_.path() + L"\\no\\t.exe"),
              L"无法写入本地文件");
    CloudBaseUrl = L"http://127.0.0.1:1";
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"tools/a1", L"t.exe"}, dir_.path() + L"\\t.exe"),
              L"签名请求失败 (HTTP 0)");
    CloudBaseUrl.clear();
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"tools/a1", L"t.exe"}, dir_.path() + L"\\t.exe"),
              L"验证服务器未配置");
}

TEST_F(DownloadServerTest, DownloadUrlForms) {
    // Holds old content, so a call that appends instead of replacing would be noticed.
    std::string bytes = "stale";
    std::wstring error;
    // A port in the URL is connected to; the body arrives without Content-Length too.
    ASSERT_TRUE(Configure(L"file_mode=no_length"));
    EXPECT_TRUE(DownloadUrl(base() + L"/files/tools%2Fa1", bytes, error)) << error;
    EXPECT_EQ(bytes, payload_);
    // No slash after the host: the path is "/".
    EXPECT_FALSE(DownloadUrl(base(), bytes, error));
    EXPECT_EQ(error, L"下载失败(HTTP状态=404)");
    // The buffer still held the payload from the first call, so a failed download has to clear it.
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(Log().find("[\"/\", \"TonfelSpectrum/3.2\""), std::string::npos);
    EXPECT_FALSE(DownloadUrl(L"file:///c:/x", bytes, error));
    EXPECT_EQ(error, L"地址无效");
    EXPECT_FALSE(DownloadUrl(L"http://127.0.0.1:1/x", bytes, error));
    EXPECT_EQ(error, L"下载失败(GetLastError=" + std::to_wstring(ERROR_WINHTTP_CANNOT_CONNECT) + L")");
    // The upper-case scheme passes the check that refuses file: above. Port 99999 is beyond 65535,
    // so the failure is WinHTTP's invalid URL error instead of the address text.
    EXPECT_FALSE(DownloadUrl(L"HTTP://127.0.0.1:99999/x", bytes, error));
    EXPECT_EQ(error, L"下载失败(GetLastError=" + std::to_wstring(ERROR_WINHTTP_INVALID_URL) + L")");
}

TEST_F(DownloadServerTest, AnswersLongerThanTheApiClientsBoundFail) {
    const std::wstring target = dir_.path() + L"\\t.exe";
    const PeripheralTool tool{L"tools/a1", L"t.exe"};
    bool ok = true;
    // 6 MiB of catalogue and of signed address
    ASSERT_TRUE(Configure(L"list_pad=6291456&signed_pad=6291456"));
    EXPECT_TRUE(ListPeripheralTools(ok).empty());
    EXPECT_FALSE(ok);
    // The tool download names the reason for an oversized answer, while the catalogue call reports
    // it only through ok.
    EXPECT_EQ(DownloadPeripheralTool(tool, target),
              L"读取响应失败(GetLastError=" + std::to_wstring(ERROR_NOT_ENOUGH_MEMORY) + L")");
    EXPECT_FALSE(testing_support::FileExists(target));
    // just under 4 MiB is read as before
    ASSERT_TRUE(Configure(L"reset=1&list_pad=4000000&signed_pad=4000000"));
    EXPECT_EQ(ListPeripheralTools(ok).size(), 1u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DownloadPeripheralTool(tool, target), L"");
    EXPECT_EQ(ReadFileBytes(target), payload_);
}

TEST_F(DownloadServerTest, AServerThatStopsAnsweringEndsEveryRequest) {
    // The program waits 30 s between received bytes; here 1 s.
    DownloadServiceSettings settings = CurrentDownloadServiceSettings();
    // Copied before the change below, so the checks see the program's own time-outs.
    const HttpTimeouts standard = settings.timeouts;
    EXPECT_EQ(standard.connectMs, 5000);
    EXPECT_EQ(standard.sendMs, 5000);
    EXPECT_EQ(standard.receiveMs, 30000);
    settings.timeouts.receiveMs = 1000;
    const std::wstring target = dir_.path() + L"\\t.exe";
    const PeripheralTool tool{L"tools/a1", L"t.exe"};

    // The server stays silent for 60 s, far beyond the 10 s allowed, so only the client's own 1 s
    // time-out can end the call in time.
    ASSERT_TRUE(Configure(L"stall=list&stall_seconds=60"));
    bool ok = true;
    // The lambda runs on the worker thread and writes ok by reference. Reading ok afterwards is
    // sound because the helper has joined the thread.
    EXPECT_TRUE(EndsWithinTenSeconds([&] { EXPECT_TRUE(ListPeripheralTools(settings, ok).empty()); }));
    EXPECT_FALSE(ok);
    std::wstring error;
    ASSERT_TRUE(Configure(L"reset=1&stall=signed&stall_seconds=60"));
    EXPECT_TRUE(EndsWithinTenSeconds([&] { error = DownloadPeripheralTool(settings, tool, target); }));
    EXPECT_EQ(error, L"签名请求失败 (HTTP 0)");
    // the file stops half-way
    ASSERT_TRUE(Configure(L"reset=1&stall=file&stall_seconds=60"));
    EXPECT_TRUE(EndsWithinTenSeconds([&] { error = DownloadPeripheralTool(settings, tool, target); }));
    // Here the status is 200, as the headers came before the stall; a stalled signed-address
    // request got no status and reports 0.
    EXPECT_EQ(error, L"文件下载失败: 下载失败(HTTP状态=200)");
    EXPECT_FALSE(testing_support::FileExists(target));
}

TEST_F(DownloadServerTest, CallbacksKeepTheSettingsTheyWereMadeWith) {
    const PeripheralToolCallbacks callbacks = MakePeripheralToolCallbacks();
    // What the workers would read is gone by the time they run.
    CloudBaseUrl.clear();
    AppVersion.clear();
    GlobalCloudInfo = CloudInitInfo{};
    bool ok = false;
    // The global switch is off again by now, so a list of one tool proves that the callback uses
    // its own copy of the settings.
    EXPECT_EQ(callbacks.listTools(ok).size(), 1u);
    EXPECT_TRUE(ok);
    const std::wstring target = dir_.path() + L"\\Tool.EXE";
    EXPECT_EQ(callbacks.downloadTool(PeripheralTool{L"tools/a1", L"Tool.EXE"}, target), L"");
    EXPECT_NE(Log().find(Entry("/extend/api/download.php?file=tools%2Fa1", "TonfelSpectrum/3.2", "file")),
              std::string::npos);
}

TEST_F(DownloadServerTest, AToolOfSeveralHundredMegabytesStreamsToItsFile) {
    // 314572800 bytes. Only the size is sent in the next request; the server makes up the content,
    // so the test uploads nothing of that length.
    constexpr long long kSize = 300LL << 20;
    ASSERT_EQ(Control(L"POST", L"/_control/file?name=big&size=" + std::to_wstring(kSize)), "ok");
    const std::wstring target = dir_.path() + L"\\Big.exe";
    const long long heapBefore = LiveHeapBytes;
    // Lowers the recorded peak to the present level, so that the growth measured below belongs to
    // this download alone.
    PeakHeapBytes = heapBefore;
    // This peak covers the whole life of the process and is not reset here. The growth is thus
    // only what exceeds earlier peaks, and may be 0.
    const long long residentBefore = PeakWorkingSetKb();
    EXPECT_EQ(DownloadPeripheralTool(PeripheralTool{L"big", L"Big.exe"}, target), L"");
    const long long heapGrowth = PeakHeapBytes - heapBefore;
    const long long residentGrowth = residentBefore < 0 ? -1 : PeakWorkingSetKb() - residentBefore;
    std::printf("streamed %lld MB: peak C++ heap +%lld KB, peak working set +%lld KB\n", kSize >> 20, heapGrowth >> 10,
                residentGrowth);
    // The limits are 4 MiB of heap and, below, 65536 KB of working set. Holding the 300 MiB file
    // in memory would break both.
    EXPECT_LT(heapGrowth, 4LL << 20);
    if (residentBefore >= 0) {
        EXPECT_LT(residentGrowth, 64LL << 10);
    }

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data));
    // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
    EXPECT_EQ((static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, kSize);
    // byte i of the file is i mod 256, also at its end
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    unsigned char tail[4] = {};
    LARGE_INTEGER at;
    // Reads four bytes starting 254 before the end. The size is a multiple of 256, so the offset
    // is 2 modulo 256 and the expected bytes are 2, 3, 4 and 5; a zero-filled tail would not
    // match.
    at.QuadPart = kSize - 4 - 250;
    DWORD read = 0;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    ReadFile(file, tail, sizeof tail, &read, nullptr);
    CloseHandle(file);
    // read starts at 0, so a failed seek-and-read that delivers nothing is caught here.
    EXPECT_EQ(read, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tail[i], static_cast<unsigned char>((at.QuadPart + i) % 256));
    DeleteFileW(target.c_str());
}

}  // namespace
