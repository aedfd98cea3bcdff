/*
 * Cuts an address in two passes: first into scheme, authority and path at the first slash, then
 * the authority into host and port. The result starts as not valid and turns valid only in the
 * last step, so each early return leaves a half-filled result that must not be used.
 */
#include "cloud/server_url.h"

#include "core/ascii_text.h"

namespace {

// 1..65535 in decimal digits only; 0 otherwise.
unsigned ParsePort(const std::string& text) {
    // Five digits give at most 99999, so the sum cannot overflow before the range check.
    if (text.empty() || text.size() > 5) return 0;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535 ? value : 0;
}

}  // namespace

ServerUrl SplitServerUrl(const std::string& url) {
    ServerUrl out;
    size_t start = 0;
    if (StartsWithNoCase(url, "https://")) {
        out.hasScheme = true;
        out.secure = true;
        start = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        out.hasScheme = true;
        start = 7;
    }
    const size_t slash = url.find('/', start);
    const std::string authority = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    out.path = slash == std::string::npos ? std::string("/") : url.substr(slash);
    out.port = out.secure ? 443u : 80u;

    // The port is what follows the last colon, except inside an IPv6 literal.
    size_t colon = std::string::npos;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return out;
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return out;
            colon = close + 1;
        }
    } else {
        colon = authority.rfind(':');
    }
    if (colon != std::string::npos) {
        // A colon with nothing after it, as in "host:", yields port 0 and an invalid result, not
        // the default port.
        out.port = ParsePort(authority.substr(colon + 1));
        if (out.port == 0) return out;
        out.host = authority.substr(0, colon);
    } else {
        out.host = authority;
    }
    out.valid = !out.host.empty();
    return out;
}
