// Splitting a server address ("https://host:port/path") into what WinHTTP
// takes apart: host name, port, secure flag and path. Every place that
// connects to a server goes through this one rule. Pure.
#pragma once

#include <string>

struct ServerUrl {
    bool valid = false;      // false: no host, or a port that is not 1..65535
    bool hasScheme = false;  // began with "http://" or "https://" (any letter case)
    bool secure = false;     // began with "https://" (any letter case)
    std::string host;        // without the port; "[...]" kept for IPv6 literals
    unsigned port = 0;       // the written port, else 443 when secure, else 80
    std::string path;        // from the first "/" after the host (query included), else "/"
};

// Without a scheme the whole text up to the first "/" is the host (port 80).
ServerUrl SplitServerUrl(const std::string& url);
