// The download service and the update hand-over as text: request paths, the
// readers of the service's answers, percent coding, the progress texts and
// the apply script with its command line. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cloud/download_service.h"

constexpr wchar_t kDownloadServicePath[] = L"/extend/api/download.php";

// ASCII letters, digits and "-._~" stay; every other byte becomes %XX (upper case).
std::string UrlEncode(const std::string& bytes);
// %XX with two hex digits (either case) gives that byte, "+" a blank; every
// other byte, a "%" without two digits after it included, is copied.
std::string UrlDecode(const std::string& bytes);
// 0..15 for a hex digit of either case, else -1.
int HexDigitValue(char c);

// The text between the two double quotes that follow the first colon after
// the quoted key, verbatim (no escape is decoded); empty when any is missing.
std::wstring JsonQuotedValue(const std::wstring& text, const std::wstring& key);

// Request paths; encodedKey is UrlEncode of the key's UTF-8 bytes.
std::wstring CatalogueRequestPath();
std::wstring SignedAddressRequestPath(const std::string& encodedKey);
std::wstring CompletionNoticePath(const std::string& encodedKey);

// Longer than ".exe", ends in ".exe" (any case), no "\", "/" or ":".
bool IsPlainExeName(const std::wstring& name);

// Reads a catalogue answer: ok is false when its "code" reads non-zero;
// entries with an empty key or an unusable name are skipped.
std::vector<PeripheralTool> ParseToolCatalogue(const std::wstring& body, bool& ok);

enum class SignedUrlRead { Ok, Missing, Malformed };
// The signed_url value with every "\/" turned into "/".
SignedUrlRead ReadSignedUrl(const std::wstring& body, std::wstring& url);

// A Content-Length value: decimal digits, blanks or tabs around them allowed;
// false for anything else and for a value that does not fit 64 bits.
bool ParseContentLength(const std::wstring& text, std::uint64_t& value);

// "http://" or "https://" at the start, in any letter case (the one rule of
// SplitServerUrl).
bool HasHttpScheme(const std::wstring& url);

// The download-service key of an update package address: the path and query
// after the host of an http(s) URL (empty without a slash after the host), or
// the address less a leading "/".
std::wstring UpdatePackageKey(const std::wstring& address);
// A key that may already be percent-encoded, encoded exactly once.
std::string ReencodeKey(const std::string& keyUtf8);

// "1023 B", "1 KB", "5 MB": truncating shifts.
std::wstring FormatByteSize(std::uint32_t bytes);
// "正在下载 3 MB / 10 MB  (30%)"; without a total only the size.
std::wstring FormatDownloadProgress(std::uint32_t received, std::uint32_t total);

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
