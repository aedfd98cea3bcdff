// WinHTTP transport of the cloud API: one session, connection and request per
// call, 5 s time-outs, server certificates checked as WinHTTP does by default.
#include "cloud/cloud_api.h"

#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <ctime>
#include <cstdlib>

#include "cloud/cloud_protocol.h"
#include "cloud/server_url.h"
#include "cloud/winhttp_handle.h"
#include "core/app_identity.h"
#include "core/text_convert.h"

namespace {

constexpr int kTimeoutMs = 5000;

// rand() keeps its state per thread; each worker seeds its own once.
void SeedRandomOnce() {
    static thread_local bool seeded = false;
    if (seeded) return;
    seeded = true;
    std::srand(static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentThreadId()) << 16) ^
               static_cast<unsigned>(std::time(nullptr)));
}

std::string Failure(const char* text) { return WithErrorNumber(text, GetLastError()); }

// Sends the request and reads status and body. Returns the status, or 0 with
// the message of the failing step.
CloudTransport Exchange(const ServerUrl& server, const CloudRequest& request) {
    CloudTransport out;
    // Declared in opening order, so that they close request, connection, session.
    HttpHandle session, connection, handle;
    session.reset(WinHttpOpen(L"BremsaVerify/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        out.message = Failure("网络初始化失败(GetLastError=");
        return out;
    }
    WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

    if (!server.valid) {
        out.message = WithErrorNumber("连接服务器失败(GetLastError=", ERROR_WINHTTP_INVALID_URL);
        return out;
    }
    connection.reset(WinHttpConnect(session.get(), Utf8ToWide(server.host).c_str(),
                                    static_cast<INTERNET_PORT>(server.port), 0));
    if (!connection) {
        out.message = Failure("连接服务器失败(GetLastError=");
        return out;
    }
    const std::wstring path = Utf8ToWide(request.path);
    handle.reset(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, server.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) {
        out.message = Failure("创建请求失败(GetLastError=");
        return out;
    }
    const DWORD length = static_cast<DWORD>(request.body.size());
    if (!WinHttpSendRequest(handle.get(), L"Content-Type: application/x-www-form-urlencoded\r\n",
                            static_cast<DWORD>(-1L), const_cast<char*>(request.body.data()), length, length, 0)) {
        out.message = Failure("发送请求失败(GetLastError=");
        return out;
    }
    if (!WinHttpReceiveResponse(handle.get(), nullptr)) {
        out.message = Failure("接收响应失败(GetLastError=");
        return out;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status == 0) {
        out.message = Failure("读取HTTP状态失败(GetLastError=");
        return out;
    }
    out.status = status;

    // A body cut short, by a failing read or a failing availability query, is
    // no answer: it is discarded and reported.
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(handle.get(), &available)) {
            out.body.clear();
            out.message = Failure(kCloudReadFailed);
            break;
        }
        if (available == 0) break;
        if (out.body.size() + available > kMaxCloudAnswerBytes) {
            out.body.clear();
            out.message = WithErrorNumber(kCloudReadFailed, ERROR_NOT_ENOUGH_MEMORY);
            break;
        }
        const size_t before = out.body.size();
        out.body.resize(before + available);
        DWORD read = 0;
        if (!WinHttpReadData(handle.get(), &out.body[before], available, &read)) {
            out.body.clear();
            out.message = Failure(kCloudReadFailed);
            break;
        }
        out.body.resize(before + read);
        if (read == 0) break;
    }
    // A connection that closes before the announced length is a cut answer
    // too, whether or not the platform reports it as a failing read.
    DWORD announced = 0;
    size = sizeof announced;
    if (out.message.empty() &&
        WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size, WINHTTP_NO_HEADER_INDEX) &&
        out.body.size() < announced) {
        out.body.clear();
        out.message = WithErrorNumber(kCloudReadFailed, ERROR_WINHTTP_CONNECTION_ERROR);
    }
    return out;
}

}  // namespace

std::string Md5Hex(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return {};
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        CryptReleaseContext(provider, 0);
        return {};
    }
    BYTE digest[16] = {};
    DWORD digestSize = sizeof digest;
    const bool ok =
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &digestSize, 0) && digestSize == sizeof digest;
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    if (!ok) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string CallCloudApi(const std::string& act, const std::string& params, int& code, std::string& message) {
    code = -1;
    message.clear();
    CloudKeys keys;
    keys.baseUrl = WideToUtf8(GetCloudBaseUrl());
    keys.appId = WideToUtf8(GetCloudAppId());
    keys.signKey = WideToUtf8(GetCloudSignKey());
    keys.cipherKey = WideToUtf8(GetCloudCipherKey());
    if (keys.baseUrl.empty() || keys.appId.empty()) {
        message = kCloudNotConfigured;
        return {};
    }

    SeedRandomOnce();
    const std::string suffix = RandomLetters(5) + RandomDigits(5);
    const CloudRequest request = BuildCloudRequest(act, params, keys, static_cast<std::int64_t>(std::time(nullptr)),
                                                   suffix, Md5Hex);
    const CloudTransport transport = Exchange(SplitServerUrl(keys.baseUrl), request);
    CloudAnswer answer = ReadCloudAnswer(transport, keys.cipherKey, Cp936ToUtf8);
    code = answer.code;
    message = std::move(answer.message);
    return std::move(answer.result);
}
