/*
 * Runs one HTTP exchange step by step and reports the first step that fails. SendHttpRequest opens
 * session, connection and request, sends, reads the status and the announced length, lets the
 * headers hook decide, then passes the body to the sink chunk by chunk. Failures after a WinHTTP
 * call, the hook or the sink take their number from the thread's last error, so nothing may come
 * between such a call and LastErrorOr that could change it.
 */
#include "cloud/http_request.h"

#include <winhttp.h>

#include <vector>

#include "cloud/download_protocol.h"
#include "cloud/winhttp_handle.h"
#include "core/text_convert.h"

namespace {

// Guarantees a non-zero number, since 0 in an outcome stands for a refused status.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// Keeps what out already holds, such as the status, so a body failure still shows the status
// received.
HttpOutcome Failed(HttpOutcome& out, HttpStep step, DWORD error) {
    out.failed = step;
    out.error = error;
    return out;
}

// The announced length, read as text: a number beyond 32 bits stays whole.
bool ReadContentLength(HINTERNET request, std::uint64_t& length) {
    // Room for 31 characters; the largest 64-bit number has 20 digits.
    wchar_t text[32] = {};
    // In bytes, before and after the call; on success WinHTTP leaves out the terminating null,
    // hence the plain division below.
    DWORD size = sizeof text;
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                               WINHTTP_NO_HEADER_INDEX) &&
           ParseContentLength(std::wstring(text, size / sizeof(wchar_t)), length);
}

}  // namespace

HttpOutcome SendHttpRequest(const ServerUrl& server, const HttpRequest& request, const HttpChunkSink& sink,
                            const HttpHeadersHook& onHeaders) {
    HttpOutcome out;
    const HttpTimeouts& timeouts = request.timeouts;
    // Declared in opening order, so that they close request, connection, session.
    HttpHandle session, connection, handle;
    session.reset(WinHttpOpen(request.userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session ||
        !WinHttpSetTimeouts(session.get(), timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs, timeouts.receiveMs))
        return Failed(out, HttpStep::Open, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    // Checked only after the session is open, so a failing session is reported first, as Open.
    if (!server.valid) return Failed(out, HttpStep::Connect, ERROR_WINHTTP_INVALID_URL);
    connection.reset(
        WinHttpConnect(session.get(), Utf8ToWide(server.host).c_str(), static_cast<INTERNET_PORT>(server.port), 0));
    if (!connection) return Failed(out, HttpStep::Connect, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    handle.reset(WinHttpOpenRequest(connection.get(), request.verb, request.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, server.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) return Failed(out, HttpStep::OpenRequest, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    // A variable is needed because the option is passed by address.
    DWORD headersTimeout = static_cast<DWORD>(timeouts.receiveMs);
    if (request.boundHeaderWait && !WinHttpSetOption(handle.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                                                     &headersTimeout, sizeof headersTimeout))
        return Failed(out, HttpStep::OpenRequest, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));

    // Passed both as the size of the data at hand and as the total, since the whole body goes out
    // with the headers.
    const DWORD length = static_cast<DWORD>(request.body.size());
    void* data = length ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA;
    const BOOL sent =
        request.headers
            ? WinHttpSendRequest(handle.get(), request.headers, static_cast<DWORD>(-1L), data, length, length, 0)
            : WinHttpSendRequest(handle.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, length, length, 0);
    if (!sent) return Failed(out, HttpStep::Send, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    if (!WinHttpReceiveResponse(handle.get(), nullptr))
        return Failed(out, HttpStep::Receive, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    // Here ok means only that an answer arrived; status stays 0, and even a 500 would count as
    // success.
    if (request.answer == HttpBody::Ignore) {
        out.ok = true;
        return out;
    }

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status == 0)
        return Failed(out, HttpStep::Status, LastErrorOr(ERROR_WINHTTP_INTERNAL_ERROR));
    // Stored before the range check, so that a refused answer such as 404 still reports its
    // number.
    out.status = status;
    if (request.answer == HttpBody::Read && (status < 200 || status > 299)) return Failed(out, HttpStep::Status, 0);
    std::uint64_t announced = 0;
    // Kept apart from the value, because an absent or unreadable length must not be compared with
    // the bytes received at the end.
    const bool hasLength = ReadContentLength(handle.get(), announced);
    out.contentLength = hasLength ? announced : 0;
    // Clears what earlier calls left, so that a hook refusing without an error of its own yields
    // ERROR_WRITE_FAULT and not a stale number.
    SetLastError(0);
    if (onHeaders && !onHeaders(out.contentLength))
        return Failed(out, HttpStep::Headers, LastErrorOr(ERROR_WRITE_FAULT));

    // One buffer of the announced size per chunk. A failing availability
    // query is a cut answer, not the end of a good one.
    std::uint64_t received = 0;
    std::vector<char> buffer;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(handle.get(), &available))
            return Failed(out, HttpStep::Body, LastErrorOr(ERROR_WINHTTP_CONNECTION_ERROR));
        if (available == 0) break;
        // Compared before the chunk is read, so the sink never gets more than the bound. received
        // never exceeds the bound, so the subtraction cannot wrap: with a bound of 10 and 8
        // received, 3 more available bytes are refused.
        if (request.maxBodyBytes != 0 && available > request.maxBodyBytes - received) {
            out.tooLong = true;
            return Failed(out, HttpStep::Body, ERROR_NOT_ENOUGH_MEMORY);
        }
        buffer.resize(available);
        DWORD read = 0;
        if (!WinHttpReadData(handle.get(), buffer.data(), available, &read))
            return Failed(out, HttpStep::Body, LastErrorOr(ERROR_WINHTTP_CONNECTION_ERROR));
        // Nothing read is the end of the answer; the announced length below
        // tells whether it came whole.
        if (read == 0) break;
        // read may be less than available, so the count and the sink both use read.
        received += read;
        // Cleared for each chunk for the same reason as before the headers hook.
        SetLastError(0);
        if (sink && !sink(buffer.data(), read)) return Failed(out, HttpStep::Body, LastErrorOr(ERROR_WRITE_FAULT));
    }
    // A connection that closes before the announced length is a cut answer
    // too, whether or not the platform reports it as a failing read.
    if (hasLength && received < announced) return Failed(out, HttpStep::Body, ERROR_WINHTTP_CONNECTION_ERROR);
    out.ok = true;
    return out;
}
