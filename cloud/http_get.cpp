/*
 * Wraps SendHttpRequest for GET requests, either to a caller's sink or straight into a file.
 * HttpGetToFile ties the two hooks together through shared locals: the headers hook opens the file
 * and the sink then writes each chunk to it.
 */
#include "cloud/http_get.h"

#include "core/app_identity.h"
#include "core/text_convert.h"

HttpOutcome HttpGet(const ServerUrl& server, const std::wstring& path, const std::wstring& userAgent, HttpBody body,
                    const HttpChunkSink& sink, const HttpHeadersHook& onHeaders, const HttpTimeouts& timeouts,
                    std::uint64_t maxBodyBytes) {
    HttpRequest request;
    request.path = path;
    request.userAgent = userAgent;
    request.answer = body;
    request.timeouts = timeouts;
    request.maxBodyBytes = maxBodyBytes;
    return SendHttpRequest(server, request, sink, onHeaders);
}

FileFetchOutcome HttpGetToFile(const std::wstring& url, const std::wstring& path, const std::wstring& userAgent,
                               const HttpTimeouts& timeouts, const FileFetchProgress& progress) {
    FileFetchOutcome out;
    const ServerUrl server = SplitServerUrl(WideToUtf8(url));
    // Stays invalid until the headers hook runs; that comes before the first chunk, so the sink
    // never sees an unopened file.
    HANDLE file = INVALID_HANDLE_VALUE;
    std::uint64_t total = 0;
    out.http = HttpGet(
        server, Utf8ToWide(server.path), userAgent, HttpBody::Read,
        [&](const char* data, DWORD size) {
            DWORD done = 0;
            // A short write counts as a failure too; written grows only by whole chunks.
            if (!WriteFile(file, data, size, &done, nullptr) || done != size) {
                out.writeFailed = true;
                return false;
            }
            out.written += size;
            if (progress) progress(out.written, total);
            return true;
        },
        [&](std::uint64_t contentLength) {
            total = contentLength;
            // Share mode 0 keeps others from opening the file while it is incomplete.
            file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            out.created = file != INVALID_HANDLE_VALUE;
            out.createFailed = !out.created;
            // False ends the request before any of the body is read.
            return out.created;
        },
        timeouts);
    // Closed after failures as well, so that the caller can delete what is left.
    if (out.created) CloseHandle(file);
    return out;
}

ServerUrl CloudServer() {
    if (CloudBaseUrl.empty()) return ServerUrl{};
    return SplitServerUrl(WideToUtf8(CloudBaseUrl));
}

std::wstring DownloadUserAgent() { return L"TonfelSpectrum/" + AppVersion; }
