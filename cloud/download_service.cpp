// The download service over WinHTTP: the catalogue, signed addresses, the
// completion notice, DownloadUrl, and tool files streamed to disk.
#include "cloud/download_service.h"

#include <windows.h>

#include "cloud/cloud_api.h"
#include "cloud/cloud_info.h"
#include "cloud/cloud_protocol.h"
#include "cloud/download_protocol.h"
#include "cloud/http_get.h"
#include "core/app_identity.h"
#include "core/text_convert.h"

namespace {

// UTF-8 comes first because UrlEncode works on bytes; one non-ASCII character may become several
// %XX groups.
std::string EncodedKey(const std::wstring& key) { return UrlEncode(WideToUtf8(key)); }

// An empty base address yields a default ServerUrl instead of being handed to SplitServerUrl.
ServerUrl ServiceServer(const DownloadServiceSettings& settings) {
    if (settings.baseUrl.empty()) return ServerUrl{};
    return SplitServerUrl(WideToUtf8(settings.baseUrl));
}

// The sink holds a reference, so the string must outlive the request; that holds here because
// HttpGet returns only when the request has ended.
HttpChunkSink AppendTo(std::string& bytes) {
    return [&bytes](const char* data, DWORD size) {
        bytes.append(data, size);
        return true;
    };
}

std::wstring DownloadErrorText(const HttpOutcome& outcome) {
    // Status 0 means that no status was read, for instance when connecting failed, so the Windows
    // error number is reported instead.
    return outcome.status != 0 ? L"下载失败(HTTP状态=" + std::to_wstring(outcome.status) + L")"
                               : L"下载失败(GetLastError=" + std::to_wstring(outcome.error) + L")";
}

// Deletes the partial downloads that earlier runs left in the target's folder
// (a program that ended part-way).
void RemovePartialDownloads(const std::wstring& targetPath) {
    const size_t slash = targetPath.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : targetPath.substr(0, slash + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*" + kPartialDownloadSuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPartialDownloadName(found.cFileName))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Streams the file at url into its partial file beside path and renames that
// onto path (replacing it) once whole. Returns the tool download's error
// text, empty on success; only a whole file is ever left at path.
std::wstring FetchToFile(const DownloadServiceSettings& settings, const std::wstring& url, const std::wstring& path) {
    if (!HasHttpScheme(url)) return L"文件下载失败: 地址无效";
    const std::wstring partial = PartialDownloadPath(path);
    const FileFetchOutcome fetched = HttpGetToFile(url, partial, settings.userAgent, settings.timeouts);
    if (fetched.http.ok && fetched.written > 0) {
        if (MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
        DeleteFileW(partial.c_str());
        return L"无法写入本地文件";
    }
    if (fetched.created) DeleteFileW(partial.c_str());
    if (fetched.createFailed) return L"无法写入本地文件";
    if (fetched.writeFailed) return L"写入文件失败";
    return L"文件下载失败: " + (fetched.http.ok ? std::wstring() : DownloadErrorText(fetched.http));
}

}  // namespace

// The time-outs are not set here and keep the defaults of HttpTimeouts.
DownloadServiceSettings CurrentDownloadServiceSettings() {
    DownloadServiceSettings settings;
    settings.baseUrl = CloudBaseUrl;
    settings.userAgent = L"TonfelSpectrum/" + AppVersion;
    settings.toolsEnabled = GlobalCloudInfo.toolsEnabled;
    return settings;
}

// Unlike the service's own answers, this body is read without a length bound and with the default
// time-outs.
bool DownloadUrl(const std::wstring& url, std::string& bytes, std::wstring& error) {
    bytes.clear();
    error.clear();
    if (!HasHttpScheme(url)) {
        error = L"地址无效";
        return false;
    }
    ServerUrl server = SplitServerUrl(WideToUtf8(url));
    const HttpOutcome outcome =
        HttpGet(server, Utf8ToWide(server.path), DownloadUserAgent(), HttpBody::Read, AppendTo(bytes));
    if (outcome.ok) return true;
    // Chunks received before the failure are already in bytes; dropping them keeps a cut body from
    // being taken for a whole one.
    bytes.clear();
    error = DownloadErrorText(outcome);
    return false;
}

std::vector<PeripheralTool> ListPeripheralTools(const DownloadServiceSettings& settings, bool& ok) {
    // Set first, so that each early return reports failure; only ParseToolCatalogue can turn it to
    // true.
    ok = false;
    if (!settings.toolsEnabled || settings.baseUrl.empty()) return {};
    std::string body;
    // An answer of the service is read into memory only up to the API client's bound.
    if (!HttpGet(ServiceServer(settings), CatalogueRequestPath(), settings.userAgent, HttpBody::Read, AppendTo(body),
                 nullptr, settings.timeouts, kMaxCloudAnswerBytes)
             .ok)
        return {};
    return ParseToolCatalogue(Utf8ToWide(body), ok);
}

// Reads the program's globals at the time of the call; a worker should use the overload that takes
// settings.
std::vector<PeripheralTool> ListPeripheralTools(bool& ok) {
    return ListPeripheralTools(CurrentDownloadServiceSettings(), ok);
}

std::wstring DownloadPeripheralTool(const DownloadServiceSettings& settings, const PeripheralTool& tool,
                                    const std::wstring& targetPath) {
    if (settings.baseUrl.empty()) return L"验证服务器未配置";
    RemovePartialDownloads(targetPath);
    const ServerUrl server = ServiceServer(settings);
    const std::string key = EncodedKey(tool.key);
    std::string answer;
    const HttpOutcome signedRequest = HttpGet(server, SignedAddressRequestPath(key), settings.userAgent, HttpBody::Read,
                                              AppendTo(answer), nullptr, settings.timeouts, kMaxCloudAnswerBytes);
    if (signedRequest.tooLong) return Utf8ToWide(WithErrorNumber(kCloudReadFailed, ERROR_NOT_ENOUGH_MEMORY));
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
    const std::wstring error = FetchToFile(settings, url, targetPath);
    if (!error.empty()) return error;
    // The notice cannot fail the download; its answer is not read.
    HttpGet(server, CompletionNoticePath(key), L"TonfelSpectrum", HttpBody::Ignore, nullptr, nullptr,
            settings.timeouts);
    return {};
}

std::wstring DownloadPeripheralTool(const PeripheralTool& tool, const std::wstring& targetPath) {
    return DownloadPeripheralTool(CurrentDownloadServiceSettings(), tool, targetPath);
}

PeripheralToolCallbacks MakePeripheralToolCallbacks(const DownloadServiceSettings& settings) {
    PeripheralToolCallbacks callbacks;
    // Each lambda owns a copy of the settings, so the callbacks may outlive the caller's object
    // and run on another thread.
    callbacks.listTools = [settings](bool& ok) { return ListPeripheralTools(settings, ok); };
    callbacks.downloadTool = [settings](const PeripheralTool& tool, const std::wstring& targetPath) {
        return DownloadPeripheralTool(settings, tool, targetPath);
    };
    return callbacks;
}

// The globals are read here, once: a later change of the base address or of toolsEnabled reaches
// the window only through newly made callbacks.
PeripheralToolCallbacks MakePeripheralToolCallbacks() {
    return MakePeripheralToolCallbacks(CurrentDownloadServiceSettings());
}
