/*
 * Converts text through the Windows code page functions in two calls, the first for the size and
 * the second to fill a string of that size. Lengths are passed explicitly, so embedded nulls are
 * converted too and no terminator is counted in the result. Empty input returns early, since
 * Windows reports a length of zero as an error.
 */
#include "core/text_convert.h"

#include <windows.h>

namespace {

std::string FromWide(UINT codePage, const std::wstring& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring ToWide(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int chars = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (chars <= 0) return {};
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, &out[0], chars);
    return out;
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }

std::wstring Utf8ToWide(const std::string& text) { return ToWide(CP_UTF8, text); }

std::string WideToAnsi(const std::wstring& text) { return FromWide(CP_ACP, text); }

std::string Cp936ToUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int chars = MultiByteToWideChar(936, 0, text.data(), length, nullptr, 0);
    // A failure gives back the input bytes, where ToWide would give an empty string.
    if (chars <= 0) return text;
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(936, 0, text.data(), length, &wide[0], chars);
    return WideToUtf8(wide);
}
