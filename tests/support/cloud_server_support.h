// Talking to the local cloud server that the test runner starts for a test
// (tests/cloud_server/run_with_server.py, port in TONFEL_CLOUD_PORT): the port
// and requests to the server's control paths.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>

namespace testing_support {

// The server's port as text; empty when the test was started without it.
inline std::wstring ServerPort() {
    wchar_t buffer[16];
    const DWORD n = GetEnvironmentVariableW(L"TONFEL_CLOUD_PORT", buffer, 16);
    return n > 0 && n < 16 ? std::wstring(buffer, n) : std::wstring();
}

// One request to the server with the given user agent; returns the body of a
// 200 answer, else "". A receive time-out of 0 keeps WinHTTP's default.
inline std::string ControlRequest(const wchar_t* agent, const wchar_t* verb, const std::wstring& path,
                                  const std::string& data = std::string(), DWORD receiveTimeoutMs = 0) {
    std::string body;
    HINTERNET session = WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET connection =
        session ? WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(_wtoi(ServerPort().c_str())), 0)
                : nullptr;
    HINTERNET request =
        connection ? WinHttpOpenRequest(connection, verb, path.c_str(), nullptr, nullptr, nullptr, 0) : nullptr;
    if (request && receiveTimeoutMs != 0)
        WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs, sizeof receiveTimeoutMs);
    DWORD status = 0, size = sizeof status;
    const DWORD length = static_cast<DWORD>(data.size());
    if (request && WinHttpSendRequest(request, nullptr, 0, const_cast<char*>(data.data()), length, length, 0) &&
        WinHttpReceiveResponse(request, nullptr) &&
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                            nullptr) &&
        status == 200) {
        DWORD available = 0;
        while (WinHttpQueryDataAvailable(request, &available) && available > 0) {
            std::string chunk(available, '\0');
            DWORD read = 0;
            if (!WinHttpReadData(request, &chunk[0], available, &read) || read == 0) break;
            body.append(chunk, 0, read);
        }
    }
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    return body;
}

}  // namespace testing_support
