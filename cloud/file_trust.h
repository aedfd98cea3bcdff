// Authenticode check of a file through WinVerifyTrust, and who signed it.
#pragma once

#include <windows.h>

#include <string>

// The generic verify action's result (ERROR_SUCCESS when trusted), with no
// user interface and no revocation check. With an open handle to the file,
// the bytes checked are those of that file object.
LONG VerifyFileTrust(const std::wstring& path, HANDLE file = nullptr);

enum class FileSigner {
    None,        // no Authenticode signature is embedded (or the file cannot be read)
    Unreadable,  // a signature whose signing certificate is not in it
    Found,
};

// Reads, without verifying it, who made the primary signature embedded in the
// file: signerKey receives the signing certificate's public key (algorithm
// and key bits), which names the signer whatever the certificate's dates.
FileSigner ReadFileSigner(const std::wstring& path, std::string& signerKey);
