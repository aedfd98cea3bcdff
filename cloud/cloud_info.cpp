/*
 * Keeps the process-wide start-up information and offers two helpers for judging such an answer: a
 * numeric comparison of dotted version texts and a yes/no reading of a JSON value.
 */
#include "cloud/cloud_info.h"

#include <vector>

#include "cloud/cloud_protocol.h"
#include "core/ascii_text.h"

// Held on the heap and never freed (see the header).
CloudInitInfo& GlobalCloudInfo = *new CloudInitInfo();

namespace {

// The result has one part more than the text has dots, so empty text gives one empty part.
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

}  // namespace

int CompareVersions(const std::wstring& a, const std::wstring& b) {
    const std::vector<std::wstring> left = SplitAtDots(a);
    const std::vector<std::wstring> right = SplitAtDots(b);
    const size_t count = left.size() > right.size() ? left.size() : right.size();
    for (size_t i = 0; i < count; ++i) {
        // Parts compare as numbers, so 1.10 is newer than 1.9 (10 against 9). The 0 for a missing
        // part makes 1.2 equal to 1.2.0.
        const int x = i < left.size() ? ReadDecimal(left[i]) : 0;
        const int y = i < right.size() ? ReadDecimal(right[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool JsonBool(const std::string& json, const std::string& key) {
    const std::string value = JsonRawValue(json, key);
    return value == "y" || value == "Y" || value == "1" || value == "true" || value == "True" || value == "TRUE";
}
