#include "cloud/http_get.h"

#include <winhttp.h>

#include <string>
#include <vector>

#include "cloud/download_protocol.h"
#include "cloud/winhttp_handle.h"
#include "core/app_identity.h"
#include "core/text_convert.h"

namespace {

DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// The announced length, read as text: a number beyond 32 bits stays whole.
bool ReadContentLength(HINTERNET request, std::uint64_t& length) {
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                               WINHTTP_NO_HEADER_INDEX) &&
           ParseContentLength(std::wstring(text, size / sizeof(wchar_t)), length);
}

}  // namespace

HttpGetOutcome HttpGet(const ServerUrl& server, const std::wstring& path, const std::wstring& userAgent,
                       HttpBody body, const HttpChunkSink& sink, const HttpHeadersHook& onHeaders,
                       const HttpTimeouts& timeouts) {
    HttpGetOutcome out;
    // Declared in opening order, so that they close request, connection, session.
    HttpHandle session, connection, request;
    session.reset(WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session || !WinHttpSetTimeouts(session.get(), timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs,
                                        timeouts.receiveMs)) {
        out.error = LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR);
        return out;
    }
    if (!server.valid) {
        out.error = ERROR_WINHTTP_INVALID_URL;
        return out;
    }
    connection.reset(
        WinHttpConnect(session.get(), Utf8ToWide(server.host).c_str(), static_cast<INTERNET_PORT>(server.port), 0));
    if (!connection) {
        out.error = LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR);
        return out;
    }
    request.reset(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, server.secure ? WINHTTP_FLAG_SECURE : 0));
    // Waiting for the headers has a time-out of its own (90 s by default):
    // it gets the same bound as the wait between received bytes.
    DWORD headersTimeout = static_cast<DWORD>(timeouts.receiveMs);
    if (!request || !WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersTimeout,
                                      sizeof headersTimeout)) {
        out.error = LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR);
        return out;
    }
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        out.error = LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR);
        return out;
    }
    if (body == HttpBody::Ignore) {
        out.ok = true;
        return out;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        out.error = LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR);
        return out;
    }
    out.status = status;
    if (status < 200 || status > 299) return out;
    std::uint64_t announced = 0;
    const bool hasLength = ReadContentLength(request.get(), announced);
    out.contentLength = hasLength ? announced : 0;
    SetLastError(0);
    if (onHeaders && !onHeaders(out.contentLength)) {
        out.error = LastErrorOr(ERROR_WRITE_FAULT);
        return out;
    }

    // One buffer of the announced size per chunk. A failing availability
    // query is a cut answer, not the end of a good one.
    std::uint64_t received = 0;
    std::vector<char> buffer;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) {
            out.error = LastErrorOr(ERROR_WINHTTP_CONNECTION_ERROR);
            return out;
        }
        if (available == 0) break;
        buffer.resize(available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), buffer.data(), available, &read) || read == 0) {
            out.error = LastErrorOr(ERROR_WINHTTP_CONNECTION_ERROR);
            return out;
        }
        received += read;
        SetLastError(0);
        if (sink && !sink(buffer.data(), read)) {
            out.error = LastErrorOr(ERROR_WRITE_FAULT);
            return out;
        }
    }
    if (hasLength && received < announced) {
        out.error = ERROR_WINHTTP_CONNECTION_ERROR;
        return out;
    }
    out.ok = true;
    return out;
}

ServerUrl CloudServer() {
    if (CloudBaseUrl.empty()) return ServerUrl{};
    return SplitServerUrl(WideToUtf8(CloudBaseUrl));
}

std::wstring DownloadUserAgent() { return L"TonfelSpectrum/" + AppVersion; }
