// Transport of the cloud API: one POST through the shared WinHTTP request,
// answers of at most kMaxCloudAnswerBytes.
#include "cloud/cloud_api.h"

#include <windows.h>
#include <wincrypt.h>

#include <ctime>
#include <cstdlib>

#include "cloud/cloud_protocol.h"
#include "cloud/http_request.h"
#include "cloud/server_url.h"
#include "core/app_identity.h"
#include "core/text_convert.h"

namespace {

// rand() keeps its state per thread; each worker seeds its own once.
void SeedRandomOnce() {
    static thread_local bool seeded = false;
    if (seeded) return;
    seeded = true;
    std::srand(static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentThreadId()) << 16) ^
               static_cast<unsigned>(std::time(nullptr)));
}

// The message of a request that failed before its answer was read whole:
// the failing step's text and its Windows error number.
const char* FailureText(HttpStep step) {
    switch (step) {
        case HttpStep::Open:
            return "网络初始化失败(GetLastError=";
        case HttpStep::Connect:
            return "连接服务器失败(GetLastError=";
        case HttpStep::OpenRequest:
            return "创建请求失败(GetLastError=";
        case HttpStep::Send:
            return "发送请求失败(GetLastError=";
        case HttpStep::Receive:
            return "接收响应失败(GetLastError=";
        case HttpStep::Status:
            return "读取HTTP状态失败(GetLastError=";
        default:
            return kCloudReadFailed;
    }
}

// Sends the request and reads status and body. Returns the status, or 0 with
// the message of the failing step. A body cut short or too long is no
// answer: it is discarded and reported, the status kept.
CloudTransport Exchange(const ServerUrl& server, const CloudRequest& request, const HttpTimeouts& timeouts) {
    HttpRequest http;
    http.verb = L"POST";
    http.path = Utf8ToWide(request.path);
    http.userAgent = L"BremsaVerify/1.0";
    http.headers = L"Content-Type: application/x-www-form-urlencoded\r\n";
    http.body = request.body;
    http.answer = HttpBody::ReadAny;
    http.timeouts = timeouts;
    http.boundHeaderWait = false;
    http.maxBodyBytes = kMaxCloudAnswerBytes;
    CloudTransport out;
    const HttpOutcome outcome = SendHttpRequest(server, http, [&out](const char* data, DWORD size) {
        out.body.append(data, size);
        return true;
    });
    out.status = outcome.status;
    if (!outcome.ok) {
        out.body.clear();
        out.message = WithErrorNumber(FailureText(outcome.failed), outcome.error);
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

std::string CallCloudApi(const std::string& act, const std::string& params, int& code, std::string& message,
                         const HttpTimeouts& timeouts) {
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
    const CloudRequest request =
        BuildCloudRequest(act, params, keys, static_cast<std::int64_t>(std::time(nullptr)), suffix, Md5Hex);
    const CloudTransport transport = Exchange(SplitServerUrl(keys.baseUrl), request, timeouts);
    CloudAnswer answer = ReadCloudAnswer(transport, keys.cipherKey, Cp936ToUtf8);
    code = answer.code;
    message = std::move(answer.message);
    return std::move(answer.result);
}
