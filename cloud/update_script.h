// The update's hand-over to its apply script: the script's text, its
// command line and its environment. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Attempts of the apply script to copy the package beside the executable and
// move it over it, one second apart, before it gives up.
constexpr int kApplyCopyAttempts = 60;

// The apply script's inputs, passed in its environment so that no path is
// ever parsed by cmd.exe as part of a command line.
constexpr wchar_t kApplyPidVariable[] = L"TONFEL_UPDATE_PID";
constexpr wchar_t kApplyPackageVariable[] = L"TONFEL_UPDATE_PACKAGE";
constexpr wchar_t kApplyTargetVariable[] = L"TONFEL_UPDATE_TARGET";
constexpr wchar_t kApplySystemVariable[] = L"TONFEL_UPDATE_SYSTEM";

// The apply script. It waits while the old process is listed, copies the
// package to "<executable>.new" and moves that over the executable, then
// starts the new program and deletes itself. When it gives up it deletes its
// temporary file, and the package only while the executable is still there.
const std::string& ApplyScriptText();

// "<system>\cmd.exe" /d /v:off /c call ".\<script name>": the script is
// found in the current directory, so no path appears on the line.
std::wstring ApplyCommandLine(const std::wstring& systemFolder, const std::wstring& scriptName);

// The script's environment block ("name=value" entries, each ending in a
// zero, and one more zero): the parent's entries without the script's own
// variables and ComSpec, plus those with the given values (ComSpec is
// <system>\cmd.exe, for the command interpreters of a pipe), sorted by name
// without regard to letter case.
std::wstring ApplyScriptEnvironment(const std::vector<std::wstring>& parentEntries, std::uint32_t processId,
                                    const std::wstring& package, const std::wstring& executable,
                                    const std::wstring& systemFolder);
