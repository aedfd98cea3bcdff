// File-name rules of the peripheral tools: which catalogue names may become a
// file in the tools folder, the caption and shortcut name, and which names
// look like installers (no desktop shortcut for those). Pure.
#pragma once

#include <string>

// True when the text from the last "." on is ".exe" in any case.
bool HasExeExtension(const std::wstring& name);

// The text before the last "."; the whole name when there is none.
std::wstring StripExtension(const std::wstring& name);

// Installer, driver package or versioned setup file by its name.
bool LooksLikeInstaller(const std::wstring& name);

// A name from the network that may be joined to the tools folder: ends in
// ".exe", a single plain path component (no separators, colon, wildcard,
// quote, control character or ".."), no leading or trailing blank and no
// reserved device name (CON, NUL, COM1, ...).
bool IsPlainExeFileName(const std::wstring& name);
