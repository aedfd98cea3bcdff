/*
 * Judges tool names by their text alone, without touching the disk. The extension helpers serve
 * both larger checks: one guesses from words or a version number whether a name is an installer,
 * the other admits a name as a file name only after every rule has passed.
 */
#include "cloud/tools/tool_names.h"

#include "core/ascii_text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// CON, PRN, AUX, NUL, COM0-9, LPT0-9: reserved before any extension.
bool IsDeviceName(const std::wstring& name) {
    // Cuts at the first dot, not the last, so that "nul.tar.exe" is still seen as "nul".
    std::wstring base = LowerAscii(name.substr(0, name.find(L'.')));
    while (!base.empty() && (base.back() == L' ')) base.pop_back();
    if (base == L"con" || base == L"prn" || base == L"aux" || base == L"nul" || base == L"conin$" || base == L"conout$")
        return true;
    // 0xB9, 0xB2 and 0xB3 are the superscript digits 1, 2 and 3, which Windows also takes as port
    // numbers.
    return base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0) &&
           (IsDigit(base[3]) || base[3] == 0xB9 || base[3] == 0xB2 || base[3] == 0xB3);
}

}  // namespace

bool HasExeExtension(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && LowerAscii(name.substr(dot)) == L".exe";
}

std::wstring StripExtension(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool LooksLikeInstaller(const std::wstring& name) {
    const std::wstring stem = StripExtension(name);
    const std::wstring lower = LowerAscii(stem);
    if (lower.find(L"安装") != std::wstring::npos || lower.find(L"setup") != std::wstring::npos ||
        lower.find(L"install") != std::wstring::npos || stem.find(L"驱动") != std::wstring::npos)
        return true;
    // A version written as v<digit>...<dot><digit>: "Tool V1.2", "abc_V10.3.1".
    const size_t v = stem.find_last_of(L"vV");
    // Just the last v is tried: "V1.2 vip" stops at "vip" and does not count as a version.
    if (v == std::wstring::npos) return false;
    // Digit, dot and digit need three characters after the v; this also keeps stem[v + 1] in
    // range.
    if (stem.size() - v - 1 < 3 || !IsDigit(stem[v + 1])) return false;
    const size_t dot = stem.find(L'.', v + 2);
    return dot != std::wstring::npos && dot + 1 < stem.size() && IsDigit(stem[dot + 1]);
}

bool IsPlainExeFileName(const std::wstring& name) {
    // More than four characters, so a bare ".exe" is refused.
    if (name.size() <= 4 || !HasExeExtension(name)) return false;
    if (name.find(L"..") != std::wstring::npos) return false;
    if (name.front() == L' ' || name.back() == L' ') return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case L'\\':
            case L'/':
            case L':':
            case L'*':
            case L'?':
            case L'"':
            case L'<':
            case L'>':
            case L'|':
                return false;
            default:
                break;
        }
    }
    return !IsDeviceName(name);
}
