#include "cloud/download_protocol.h"

#include <iterator>

#include "core/ascii_text.h"

namespace {

// Widens char by char, which is right only for ASCII; percent-encoded keys contain nothing else.
std::wstring AsciiToWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::string UrlEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    // Unsigned, so that a byte above 127 still splits into two table indexes of 0 to 15: 0xC3
    // gives 12 and 3, written %C3.
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string UrlDecode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // i + 2 must itself be a valid index: in "%41" (size 3) it is 2 and the result is "A",
        // while "%4" is copied as it stands.
        if (c == '%' && i + 2 < bytes.size() && HexDigitValue(bytes[i + 1]) >= 0 && HexDigitValue(bytes[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(bytes[i + 1]) * 16 + HexDigitValue(bytes[i + 2]));
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring JsonQuotedValue(const std::wstring& text, const std::wstring& key) {
    const size_t at = text.find(L"\"" + key + L"\"");
    if (at == std::wstring::npos) return {};
    const size_t colon = text.find(L':', at);
    // Each miss returns at once, because npos + 1 wraps to 0 and the next search would restart at
    // the beginning of the text.
    if (colon == std::wstring::npos) return {};
    const size_t open = text.find(L'"', colon + 1);
    if (open == std::wstring::npos) return {};
    const size_t close = text.find(L'"', open + 1);
    if (close == std::wstring::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

std::wstring CatalogueRequestPath() { return std::wstring(kDownloadServicePath) + L"?action=list"; }

std::wstring SignedAddressRequestPath(const std::string& encodedKey) {
    return std::wstring(kDownloadServicePath) + L"?file=" + AsciiToWide(encodedKey);
}

std::wstring CompletionNoticePath(const std::string& encodedKey) {
    return std::wstring(kDownloadServicePath) + L"?action=complete&file=" + AsciiToWide(encodedKey);
}

bool IsPlainExeName(const std::wstring& name) {
    // Keeps size() - 4 below from wrapping.
    if (name.size() <= 4) return false;
    if (LowerAscii(name.substr(name.size() - 4)) != L".exe") return false;
    // Without separators or a colon the name can carry neither a directory nor a drive.
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::wstring PartialDownloadPath(const std::wstring& targetPath) { return targetPath + kPartialDownloadSuffix; }

bool IsPartialDownloadName(const std::wstring& name) {
    const size_t n = std::size(kPartialDownloadSuffix) - 1;
    return name.size() > n && LowerAscii(name.substr(name.size() - n)) == kPartialDownloadSuffix;
}

std::vector<PeripheralTool> ParseToolCatalogue(const std::wstring& body, bool& ok) {
    ok = false;
    std::vector<PeripheralTool> tools;
    const size_t code = body.find(L"\"code\"");
    if (code != std::wstring::npos) {
        const size_t colon = body.find(L':', code);
        // Leaves with ok still false; a body without "code" goes on to the entries.
        if (colon != std::wstring::npos && ReadDecimal(body, colon + 1) != 0) return tools;
    }
    size_t pos = 0;
    for (;;) {
        const size_t start = body.find(L"\"key\"", pos);
        if (start == std::wstring::npos) break;
        const size_t brace = body.find(L'}', start);
        if (brace == std::wstring::npos) break;
        // The entry runs from "key" to the next closing brace, so the name is looked up in this
        // piece only and cannot come from the following entry.
        const std::wstring entry = body.substr(start, brace - start + 1);
        PeripheralTool tool;
        tool.key = JsonQuotedValue(entry, L"key");
        tool.softwareName = JsonQuotedValue(entry, L"software_name");
        if (!tool.key.empty() && IsPlainExeName(tool.softwareName)) tools.push_back(tool);
        pos = brace + 1;
    }
    // Reached without a single usable entry too: an empty catalogue counts as a good answer.
    ok = true;
    return tools;
}

SignedUrlRead ReadSignedUrl(const std::wstring& body, std::wstring& url) {
    url.clear();
    const size_t at = body.find(L"\"signed_url\"");
    if (at == std::wstring::npos) return SignedUrlRead::Missing;
    const size_t colon = body.find(L':', at);
    // A miss is handed on as npos, so the one test of close covers a missing colon, opening quote
    // or closing quote.
    const size_t open = colon == std::wstring::npos ? colon : body.find(L'"', colon + 1);
    const size_t close = open == std::wstring::npos ? open : body.find(L'"', open + 1);
    if (close == std::wstring::npos) return SignedUrlRead::Malformed;
    const std::wstring raw = body.substr(open + 1, close - open - 1);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == L'\\' && i + 1 < raw.size() && raw[i + 1] == L'/') {
            url += L'/';
            ++i;
        } else {
            url += raw[i];
        }
    }
    return SignedUrlRead::Ok;
}

bool ParseContentLength(const std::wstring& text, std::uint64_t& value) {
    value = 0;
    size_t begin = text.find_first_not_of(L" \t");
    const size_t end = text.find_last_not_of(L" \t");
    if (begin == std::wstring::npos) return false;
    std::uint64_t out = 0;
    for (; begin <= end; ++begin) {
        const wchar_t c = text[begin];
        if (c < L'0' || c > L'9') return false;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tests before multiplying, so out never wraps: after 1844674407370955161 a last digit 5
        // still fits (UINT64_MAX), a 6 is refused.
        if (out > (UINT64_MAX - digit) / 10u) return false;
        out = out * 10u + digit;
    }
    value = out;
    return true;
}

bool HasHttpScheme(const std::wstring& url) {
    return StartsWithNoCase(url, L"https://") || StartsWithNoCase(url, L"http://");
}

std::wstring UpdatePackageKey(const std::wstring& address) {
    if (!HasHttpScheme(address)) return !address.empty() && address[0] == L'/' ? address.substr(1) : address;
    const size_t scheme = address.find(L"://");
    const size_t slash = address.find(L'/', scheme + 3);
    return slash == std::wstring::npos ? std::wstring() : address.substr(slash + 1);
}

// Decoding first makes both forms meet: "a b" and "a%20b" each give "a%20b". A literal "+" counts
// as a blank and also ends as %20.
std::string ReencodeKey(const std::string& keyUtf8) { return UrlEncode(UrlDecode(keyUtf8)); }
