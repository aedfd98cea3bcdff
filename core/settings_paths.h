// The forms of a path that the file functions and the profile functions
// take, and the names of the temporary files beside config.ini. Pure.
#pragma once

#include <cstddef>
#include <string>

// The longest path the profile functions open: MAX_PATH less its null.
constexpr std::size_t kMaxProfilePath = 259;
// The longest path every file function takes as it is (CreateDirectoryW
// stops at MAX_PATH - 12); longer ones need the long form.
constexpr std::size_t kMaxPlainPath = 247;

// A full path as the file functions take it at any length: from
// kMaxPlainPath + 1 characters on, "\\?\C:\..." or "\\?\UNC\server\...";
// a path already in that form, or shorter, as it is.
std::wstring FileCallPath(const std::wstring& fullPath);

// The path without a "\\?\" or "\\?\UNC\" prefix.
std::wstring PlainPath(const std::wstring& path);

// The folder as the profile functions are to be given it, for files with
// names of up to longestName characters: the folder itself when such a path
// fits kMaxProfilePath, else its short (8.3) form when that fits (empty when
// there is none), else its long form, which only a system whose profile
// functions open long paths can read and write.
std::wstring ProfileFolder(const std::wstring& folder, const std::wstring& shortFolder, std::size_t longestName);

// Names of the temporary files of a save beside config.ini:
// "config.ini.<process id in hex>-<n>.tmp", n counted from 0.
std::wstring SaveTempName(const std::wstring& configName, unsigned long processId, unsigned n);
constexpr unsigned kSaveTempTries = 16;  // names a save tries before it gives up
// Whether fileName is such a name, of any process: what a save that never
// finished left.
bool IsSaveTempName(const std::wstring& fileName, const std::wstring& configName);
