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

ServerUrl CloudServer() {
    if (CloudBaseUrl.empty()) return ServerUrl{};
    return SplitServerUrl(WideToUtf8(CloudBaseUrl));
}

std::wstring DownloadUserAgent() { return L"TonfelSpectrum/" + AppVersion; }
