#include "cloud/update_script.h"

#include <algorithm>
#include <utility>

#include "core/settings_paths.h"

// The paths are read from the environment once, with delayed expansion off,
// and used only inside double quotes: what percent expansion puts in is not
// expanded again, so "%", "^", "!", "&" and brackets in a folder name stay
// plain characters. The script has no parenthesised block. Its own variables
// are cleared before the new program starts, which inherits the rest. The
// script's own path and folder are taken before anything changes the current
// folder, against which cmd.exe resolves a relative %0.
const std::string& ApplyScriptText() {
    const std::string attempts = std::to_string(kApplyCopyAttempts);
    const std::string pause = "\"%system%\\timeout.exe\" /t 1 /nobreak >nul 2>nul\r\n";
    // Never destroyed: the update worker may still write it at exit.
    static const std::string& text = *new std::string(
        "@echo off\r\n"
        "setlocal DisableDelayedExpansion\r\n"
        "set \"self=%~f0\"\r\n"
        "set \"here=%~dp0\"\r\n"
        "echo started>>\"%here%apply-update.run\"\r\n"
        "set \"pid=%TONFEL_UPDATE_PID%\"\r\n"
        "set \"source=%TONFEL_UPDATE_PACKAGE%\"\r\n"
        "set \"target=%TONFEL_UPDATE_TARGET%\"\r\n"
        "set \"system=%TONFEL_UPDATE_SYSTEM%\"\r\n"
        "set \"failed=%TONFEL_UPDATE_FAILED%\"\r\n"
        "set \"scratch=%TONFEL_UPDATE_SCRATCH%\"\r\n"
        "set \"TONFEL_UPDATE_PID=\"\r\n"
        "set \"TONFEL_UPDATE_PACKAGE=\"\r\n"
        "set \"TONFEL_UPDATE_TARGET=\"\r\n"
        "set \"TONFEL_UPDATE_SYSTEM=\"\r\n"
        "set \"TONFEL_UPDATE_FAILED=\"\r\n"
        "set \"TONFEL_UPDATE_SCRATCH=\"\r\n"
        // Out of the scratch folder, so that it can be removed at the end.
        "if defined scratch cd /d \"%system%\"\r\n"
        "set \"fresh=%target%.new\"\r\n"
        "set \"copied=\"\r\n"
        "set \"tries=0\"\r\n"
        // Copied while the program still holds the package it checked.
        ":copy\r\n"
        "copy /y \"%source%\" \"%fresh%\" >nul 2>nul\r\n"
        "if not errorlevel 1 goto copied\r\n"
        "set /a tries+=1\r\n"
        "if %tries% geq " +
        attempts + " goto release\r\n" + pause +
        "goto copy\r\n"
        ":copied\r\n"
        "set \"copied=1\"\r\n"
        ":release\r\n"
        "del /f /q \"%here%apply-update.run\" >nul 2>nul\r\n"
        "if not exist \"%here%apply-update.run\" goto wait\r\n" +
        pause +
        "goto release\r\n"
        ":wait\r\n"
        "\"%system%\\tasklist.exe\" /fi \"PID eq %pid%\" /nh | \"%system%\\find.exe\" \"%pid%\" >nul\r\n"
        "if errorlevel 1 goto gone\r\n" +
        pause +
        "goto wait\r\n"
        ":gone\r\n"
        "if not defined copied goto giveup\r\n"
        "set \"tries=0\"\r\n"
        ":move\r\n"
        "move /y \"%fresh%\" \"%target%\" >nul 2>nul\r\n"
        "if not errorlevel 1 goto replaced\r\n"
        "set /a tries+=1\r\n"
        "if %tries% geq " +
        attempts + " goto giveup\r\n" + pause +
        "goto move\r\n"
        ":giveup\r\n"
        "del /f /q \"%fresh%\" >nul 2>nul\r\n"
        "if exist \"%target%\" del /f /q \"%source%\" >nul 2>nul\r\n"
        "if defined failed echo failed>\"%failed%\"\r\n"
        "if exist \"%target%\" start \"\" \"%target%\"\r\n"
        "goto end\r\n"
        ":replaced\r\n"
        "del /f /q \"%source%\" >nul 2>nul\r\n"
        "if defined failed del /f /q \"%failed%\" >nul 2>nul\r\n"
        "start \"\" \"%target%\"\r\n"
        ":end\r\n"
        "del /f /q \"%self%\" & if defined scratch rd \"%scratch%\" >nul 2>nul\r\n");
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

bool HasScriptPrefix(const std::wstring& upperName) {
    const std::wstring prefix = kApplyVariablePrefix;
    return upperName.compare(0, prefix.size(), prefix) == 0;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\..." or "X:/...".
bool IsDrivePath(const std::wstring& path) {
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

}  // namespace

std::wstring ApplyScriptEnvironment(const std::vector<std::wstring>& parentEntries, const ApplyScriptInputs& inputs) {
    std::vector<std::pair<std::wstring, std::wstring>> own = {
        {kApplyPidVariable, std::to_wstring(inputs.processId)},
        {kApplyPackageVariable, inputs.package},
        {kApplyTargetVariable, inputs.executable},
        {kApplySystemVariable, inputs.systemFolder},
        {L"ComSpec", inputs.systemFolder + L"\\cmd.exe"},
    };
    if (!inputs.failureMark.empty()) own.emplace_back(kApplyFailedVariable, inputs.failureMark);
    if (!inputs.scratchFolder.empty()) own.emplace_back(kApplyScratchVariable, inputs.scratchFolder);
    std::vector<std::pair<std::wstring, std::wstring>> entries;  // upper-case name, entry
    for (const std::wstring& entry : parentEntries) {
        if (entry.empty()) continue;
        const std::wstring name = UpperAscii(EntryName(entry));
        if (!HasScriptPrefix(name) && name != L"COMSPEC") entries.emplace_back(name, entry);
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

std::wstring CmdUsableFolder(const std::wstring& folder) {
    const std::wstring plain = PlainPath(folder);
    return IsDrivePath(plain) ? plain : std::wstring();
}
