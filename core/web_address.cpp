#include "core/web_address.h"

#include "core/ascii_text.h"

bool IsWebAddress(const std::wstring& address) {
    size_t schemeEnd = 0;
    if (StartsWithNoCase(address, L"https://"))
        schemeEnd = 8;
    else if (StartsWithNoCase(address, L"http://"))
        schemeEnd = 7;
    else
        return false;
    // Blanks, control characters and quotes never belong in an address; a
    // quote would also end the quoted argument of the browser's command line.
    for (wchar_t c : address)
        if (c <= L' ' || c == 0x7F || c == L'"') return false;
    const size_t authorityEnd = address.find_first_of(L"/?#\\", schemeEnd);
    std::wstring authority =
        address.substr(schemeEnd, authorityEnd == std::wstring::npos ? std::wstring::npos : authorityEnd - schemeEnd);
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == L'[') {  // an IPv6 literal
        const size_t close = authority.find(L']');
        return close != std::wstring::npos && close > 1;
    }
    const size_t colon = authority.find(L':');
    return (colon == std::wstring::npos ? authority.size() : colon) > 0;
}
