#include "cloud/update_script.h"

#include <algorithm>
#include <utility>

// The paths are read from the environment once, with delayed expansion off,
// and used only inside double quotes: what percent expansion puts in is not
// expanded again, so "%", "^", "!", "&" and brackets in a folder name stay
// plain characters. The script has no parenthesised block. Its own variables
// are cleared before the new program starts, which inherits the rest.
const std::string& ApplyScriptText() {
    // Never destroyed: the update worker may still write it at exit.
    static const std::string& text = *new std::string(
        "@echo off\r\n"
        "setlocal DisableDelayedExpansion\r\n"
        "set \"pid=%TONFEL_UPDATE_PID%\"\r\n"
        "set \"source=%TONFEL_UPDATE_PACKAGE%\"\r\n"
        "set \"target=%TONFEL_UPDATE_TARGET%\"\r\n"
        "set \"system=%TONFEL_UPDATE_SYSTEM%\"\r\n"
        "set \"TONFEL_UPDATE_PID=\"\r\n"
        "set \"TONFEL_UPDATE_PACKAGE=\"\r\n"
        "set \"TONFEL_UPDATE_TARGET=\"\r\n"
        "set \"TONFEL_UPDATE_SYSTEM=\"\r\n"
        "set \"fresh=%target%.new\"\r\n"
        ":wait\r\n"
        "\"%system%\\tasklist.exe\" /fi \"PID eq %pid%\" /nh | \"%system%\\find.exe\" \"%pid%\" >nul\r\n"
        "if errorlevel 1 goto gone\r\n"
        "\"%system%\\timeout.exe\" /t 1 /nobreak >nul 2>nul\r\n"
        "goto wait\r\n"
        ":gone\r\n"
        "set \"tries=0\"\r\n"
        ":copy\r\n"
        "copy /y \"%source%\" \"%fresh%\" >nul 2>nul\r\n"
        "if not errorlevel 1 goto move\r\n"
        "set /a tries+=1\r\n"
        "if %tries% geq " +
        std::to_string(kApplyCopyAttempts) +
        " goto giveup\r\n"
        "\"%system%\\timeout.exe\" /t 1 /nobreak >nul 2>nul\r\n"
        "goto copy\r\n"
        ":move\r\n"
        "move /y \"%fresh%\" \"%target%\" >nul 2>nul\r\n"
        "if not errorlevel 1 goto replaced\r\n"
        "set /a tries+=1\r\n"
        "if %tries% geq " +
        std::to_string(kApplyCopyAttempts) +
        " goto giveup\r\n"
        "\"%system%\\timeout.exe\" /t 1 /nobreak >nul 2>nul\r\n"
        "goto move\r\n"
        ":giveup\r\n"
        "del /f /q \"%fresh%\" >nul 2>nul\r\n"
        "if exist \"%target%\" del /f /q \"%source%\" >nul 2>nul\r\n"
        "del /f /q \"%~f0\" & exit /b 1\r\n"
        ":replaced\r\n"
        "del /f /q \"%source%\" >nul 2>nul\r\n"
        "start \"\" \"%target%\"\r\n"
        "del /f /q \"%~f0\"\r\n");
    return text;
}

std::wstring ApplyCommandLine(const std::wstring& systemFolder, const std::wstring& scriptName) {
    return L"\"" + systemFolder + L"\\cmd.exe\" /d /v:off /c call \".\\" + scriptName + L"\"";
}

namespace {

// The name of an environment entry; a leading "=" belongs to the name (the
// hidden "=C:" entries of the current folders).
std::wstring EntryName(const std::wstring& entry) {
    const size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

std::wstring UpperAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

}  // namespace

std::wstring ApplyScriptEnvironment(const std::vector<std::wstring>& parentEntries, std::uint32_t processId,
                                    const std::wstring& package, const std::wstring& executable,
                                    const std::wstring& systemFolder) {
    const std::vector<std::pair<std::wstring, std::wstring>> own = {
        {kApplyPidVariable, std::to_wstring(processId)},
        {kApplyPackageVariable, package},
        {kApplyTargetVariable, executable},
        {kApplySystemVariable, systemFolder},
        {L"ComSpec", systemFolder + L"\\cmd.exe"},
    };
    std::vector<std::pair<std::wstring, std::wstring>> entries;  // upper-case name, entry
    for (const std::wstring& entry : parentEntries) {
        if (entry.empty()) continue;
        const std::wstring name = UpperAscii(EntryName(entry));
        bool replaced = false;
        for (const auto& variable : own) replaced = replaced || name == UpperAscii(variable.first);
        if (!replaced) entries.emplace_back(name, entry);
    }
    for (const auto& variable : own)
        entries.emplace_back(UpperAscii(variable.first), variable.first + L"=" + variable.second);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry.second;
        block += L'\0';
    }
    block += L'\0';
    return block;
}
