// Which addresses may be handed to the shell to open in the browser. Pure.
#pragma once

#include <string>

// True only for an http:// or https:// address with a non-empty host, the
// only kind of address from the cloud answer that is handed to the shell.
bool IsWebAddress(const std::wstring& address);
