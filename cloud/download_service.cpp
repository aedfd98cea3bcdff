// The download service over WinHTTP: the catalogue, signed addresses, the
// completion notice, and DownloadUrl for the files themselves.
#include "cloud/download_service.h"

#include <windows.h>

#include "cloud/cloud_info.h"
#include "cloud/download_protocol.h"
#include "cloud/http_get.h"
#include "core/app_identity.h"
#include "core/text_convert.h"

namespace {

std::string EncodedKey(const std::wstring& key) { return UrlEncode(WideToUtf8(key)); }

HttpChunkSink AppendTo(std::string& bytes) {
    return [&bytes](const char* data, DWORD size) {
        bytes.append(data, size);
        return true;
    };
}

}  // namespace

bool DownloadUrl(const std::wstring& url, std::string& bytes, std::wstring& error) {
    bytes.clear();
    error.clear();
    if (!HasHttpScheme(url)) {
        error = L"地址无效";
        return false;
    }
    ServerUrl server = SplitServerUrl(WideToUtf8(url));
    const HttpGetOutcome outcome =
        HttpGet(server, Utf8ToWide(server.path), DownloadUserAgent(), HttpBody::Read, AppendTo(bytes));
    if (outcome.ok) return true;
    bytes.clear();
    error = outcome.status != 0 ? L"下载失败(HTTP状态=" + std::to_wstring(outcome.status) + L")"
                                : L"下载失败(GetLastError=" + std::to_wstring(outcome.error) + L")";
    return false;
}

std::vector<PeripheralTool> ListPeripheralTools(bool& ok) {
    ok = false;
    if (!GlobalCloudInfo.toolsEnabled || CloudBaseUrl.empty()) return {};
    std::string body;
    if (!HttpGet(CloudServer(), CatalogueRequestPath(), DownloadUserAgent(), HttpBody::Read, AppendTo(body)).ok)
        return {};
    return ParseToolCatalogue(Utf8ToWide(body), ok);
}

std::wstring DownloadPeripheralTool(const PeripheralTool& tool, const std::wstring& targetPath) {
    if (CloudBaseUrl.empty()) return L"验证服务器未配置";
    const ServerUrl server = CloudServer();
    const std::string key = EncodedKey(tool.key);
    std::string answer;
    const HttpGetOutcome signedRequest =
        HttpGet(server, SignedAddressRequestPath(key), DownloadUserAgent(), HttpBody::Read, AppendTo(answer));
    if (!signedRequest.ok) return L"签名请求失败 (HTTP " + std::to_wstring(signedRequest.status) + L")";

    std::wstring url;
    switch (ReadSignedUrl(Utf8ToWide(answer), url)) {
        case SignedUrlRead::Missing:
            return L"服务器未返回签名地址";
        case SignedUrlRead::Malformed:
            return L"签名地址格式错误";
        case SignedUrlRead::Ok:
            break;
    }
    std::string bytes;
    std::wstring error;
    if (!DownloadUrl(url, bytes, error) || bytes.empty()) return L"文件下载失败: " + error;

    const HANDLE file =
        CreateFileW(targetPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"无法写入本地文件";
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    if (!wrote) {
        DeleteFileW(targetPath.c_str());
        return L"写入文件失败";
    }
    // The notice cannot fail the download; its answer is not read.
    HttpGet(server, CompletionNoticePath(key), L"TonfelSpectrum", HttpBody::Ignore, nullptr);
    return {};
}

PeripheralToolCallbacks MakePeripheralToolCallbacks() {
    PeripheralToolCallbacks callbacks;
    callbacks.listTools = ListPeripheralTools;
    callbacks.downloadTool = DownloadPeripheralTool;
    return callbacks;
}
