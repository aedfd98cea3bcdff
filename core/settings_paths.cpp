/*
 * Converts paths between the plain and the prefixed long form, chooses the folder form that fits
 * the profile functions, and makes and recognises the names of temporary files. PlainPath takes
 * off what FileCallPath puts on, and ProfileFolder strips both its folders with it before
 * measuring them. IsSaveTempName must accept what SaveTempName makes, so the two have to change
 * together.
 */
#include "core/settings_paths.h"

#include <cwchar>

#include "core/ascii_text.h"

namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The range is tested before the narrowing cast; otherwise U+0141 would be cut to 0x41 and pass as
// "A".
bool IsHexDigit(wchar_t c) { return c < 0x80 && HexDigitValue(static_cast<char>(c)) >= 0; }

}  // namespace

std::wstring FileCallPath(const std::wstring& fullPath) {
    if (fullPath.size() <= kMaxPlainPath || StartsWith(fullPath, kLongPrefix) || StartsWith(fullPath, L"\\\\.\\"))
        return fullPath;
    if (StartsWith(fullPath, L"\\\\")) return kLongUncPrefix + fullPath.substr(2);
    return kLongPrefix + fullPath;
}

std::wstring PlainPath(const std::wstring& path) {
    // The UNC prefix is tested first because it begins with the shorter one, which would otherwise
    // match and leave "UNC\" in the path.
    if (StartsWith(path, kLongUncPrefix)) return L"\\\\" + path.substr(std::wcslen(kLongUncPrefix));
    if (StartsWith(path, kLongPrefix)) return path.substr(std::wcslen(kLongPrefix));
    return path;
}

std::wstring ProfileFolder(const std::wstring& folder, const std::wstring& shortFolder, std::size_t longestName) {
    // The folder, a backslash and the name.
    auto fits = [longestName](const std::wstring& f) {
        return !f.empty() && f.size() + 1 + longestName <= kMaxProfilePath;
    };
    const std::wstring plain = PlainPath(folder);
    if (fits(plain)) return plain;
    const std::wstring plainShort = PlainPath(shortFolder);
    if (fits(plainShort)) return plainShort;
    // Without the prefix the profile functions would cut the path and reach another file.
    return StartsWith(plain, L"\\\\") ? kLongUncPrefix + plain.substr(2) : kLongPrefix + plain;
}

std::wstring SaveTempName(const std::wstring& configName, unsigned long processId, unsigned n) {
    wchar_t tail[40];
    std::swprintf(tail, sizeof tail / sizeof tail[0], L".%lx-%u.tmp", processId, n);
    return configName + tail;
}

bool IsSaveTempName(const std::wstring& fileName, const std::wstring& configName) {
    // configName, ".", hex digits, "-", decimal digits, ".tmp"; names compare without regard to case.
    const std::wstring name = LowerAscii(fileName);
    const std::wstring head = LowerAscii(configName) + L".";
    // Seven is the shortest tail after the dot: one hex digit, "-", one digit and ".tmp".
    if (name.size() < head.size() + 7 || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - 4, 4, L".tmp") != 0)
        return false;
    size_t i = head.size();
    const size_t end = name.size() - 4;
    const size_t hexStart = i;
    while (i < end && IsHexDigit(name[i])) ++i;
    if (i == hexStart || i >= end || name[i] != L'-') return false;
    const size_t digitStart = ++i;
    while (i < end && name[i] >= L'0' && name[i] <= L'9') ++i;
    return i == end && i > digitStart;
}
