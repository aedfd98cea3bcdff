#include "cloud/cloud_info.h"

#include <climits>
#include <vector>

#include "cloud/cloud_protocol.h"

// Held on the heap and never freed (see the header).
CloudInitInfo& GlobalCloudInfo = *new CloudInitInfo();

namespace {

std::vector<std::wstring> SplitAtDots(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find(L'.', start);
        if (dot == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

bool IsWideSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }

// Like _wtoi: white space, optional sign, digits; saturates instead of overflowing.
long long ReadPart(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && IsWideSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - L'0');
    if (value > INT_MAX) value = INT_MAX;
    return negative ? -value : value;
}

}  // namespace

int CompareVersions(const std::wstring& a, const std::wstring& b) {
    const std::vector<std::wstring> left = SplitAtDots(a);
    const std::vector<std::wstring> right = SplitAtDots(b);
    const size_t count = left.size() > right.size() ? left.size() : right.size();
    for (size_t i = 0; i < count; ++i) {
        const long long x = i < left.size() ? ReadPart(left[i]) : 0;
        const long long y = i < right.size() ? ReadPart(right[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool JsonBool(const std::string& json, const std::string& key) {
    const std::string value = JsonRawValue(json, key);
    return value == "y" || value == "Y" || value == "1" || value == "true" || value == "True" || value == "TRUE";
}
