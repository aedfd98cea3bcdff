// The update's hand-over to its apply script: the script's text, its
// command line, its environment and the folder it runs from. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Attempts of the apply script to copy the package beside the executable, and
// to move that copy over it, one second apart, before it gives up.
constexpr int kApplyCopyAttempts = 60;

// The apply script's inputs, passed in its environment so that no path is
// ever parsed by cmd.exe as part of a command line. Every variable whose name
// begins with kApplyVariablePrefix belongs to the script.
constexpr wchar_t kApplyVariablePrefix[] = L"TONFEL_UPDATE_";
constexpr wchar_t kApplyPidVariable[] = L"TONFEL_UPDATE_PID";
constexpr wchar_t kApplyPackageVariable[] = L"TONFEL_UPDATE_PACKAGE";
constexpr wchar_t kApplyTargetVariable[] = L"TONFEL_UPDATE_TARGET";
constexpr wchar_t kApplySystemVariable[] = L"TONFEL_UPDATE_SYSTEM";
constexpr wchar_t kApplyFailedVariable[] = L"TONFEL_UPDATE_FAILED";
constexpr wchar_t kApplyScratchVariable[] = L"TONFEL_UPDATE_SCRATCH";

// Beside the script: the file the program makes and holds open, without
// delete sharing, from before the script starts until the program ends. The
// script appends a line to it first (the program's sign that it runs) and
// deletes it once it can, which is when the program has ended.
constexpr wchar_t kApplyRunFileName[] = L"apply-update.run";

// The apply script. It shows that it runs, copies the package to
// "<executable>.new" while the program still holds it, waits for the program
// to end, moves the copy over the executable, starts the new program and
// deletes itself. When it gives up it deletes the copy and, only while the
// executable is still there, the package; it writes the failure mark and
// starts the old program again.
const std::string& ApplyScriptText();

// "<system>\cmd.exe" /d /v:off /c call ".\<script name>": the script is
// found in the current directory, so no path appears on the line.
std::wstring ApplyCommandLine(const std::wstring& systemFolder, const std::wstring& scriptName);

struct ApplyScriptInputs {
    std::uint32_t processId = 0;  // the program the script waits for
    std::wstring package;
    std::wstring executable;
    std::wstring systemFolder;
    std::wstring failureMark;    // written when the script gives up, deleted when it replaced the program
    std::wstring scratchFolder;  // the script's own folder, removed at its end; empty for none
};

// The script's environment block ("name=value" entries, each ending in a
// zero, and one more zero): the parent's entries without the script's
// variables and ComSpec, plus those with the given values (ComSpec is
// <system>\cmd.exe, for the command interpreters of a pipe; no failure mark
// or scratch variable while that input is empty), sorted by name without
// regard to letter case.
std::wstring ApplyScriptEnvironment(const std::vector<std::wstring>& parentEntries, const ApplyScriptInputs& inputs);

// The folder cmd.exe can run the script of an application-data folder from:
// the folder itself on a drive ("C:\..."), the same without its prefix for
// "\\?\C:\...", and empty for every other form (a share, "\\?\UNC\...", a
// device path), which cmd.exe refuses as its current folder: the script then
// runs from a fresh local folder.
std::wstring CmdUsableFolder(const std::wstring& folder);
