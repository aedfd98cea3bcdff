// Authenticode check of a file through WinVerifyTrust, and who signed it.
#pragma once

#include <windows.h>

#include <string>

// The generic verify action's result (ERROR_SUCCESS when trusted), with no
// user interface and no revocation check. With an open handle to the file,
// the bytes checked are those of that file object.
LONG VerifyFileTrust(const std::wstring& path, HANDLE file = nullptr);

enum class FileSigner {
    None,        // a PE file whose certificate table is empty: it carries no signature
    Unreadable,  // anything else that names no signer: not readable, not a PE file, a signature without its certificate
    Found,
};

// Reads, without verifying it, who made the primary signature embedded in the
// file open for reading as file: signerKey receives the signing
// certificate's public key (algorithm and key bits), which names the signer
// whatever the certificate's dates. Empty unless Found.
FileSigner ReadFileSigner(HANDLE file, std::string& signerKey);
// The same for the file at path, opened for reading while others may do anything.
FileSigner ReadFileSigner(const std::wstring& path, std::string& signerKey);
