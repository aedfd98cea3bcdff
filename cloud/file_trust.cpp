#include "cloud/file_trust.h"

#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>
#include <imagehlp.h>

#include <cstddef>
#include <vector>

LONG VerifyFileTrust(const std::wstring& path, HANDLE file) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path.c_str();
    // Null lets WinVerifyTrust open the file by its path.
    fileInfo.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window: no user interface at all.
    const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves provider state behind in data; this second call with the same
    // structure releases it and is needed after a failed check too. Its own return value is
    // dropped, as result already holds the verdict.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

namespace {

// The first certificate of the file's certificate table, as WinVerifyTrust
// takes it: a PKCS #7 signed message.
FileSigner ReadSignedMessage(HANDLE file, std::vector<BYTE>& message) {
    DWORD count = 0;
    if (!ImageEnumerateCertificates(file, CERT_SECTION_TYPE_ANY, &count, nullptr, 0)) return FileSigner::Unreadable;
    if (count == 0) return FileSigner::None;
    DWORD length = 0;
    ImageGetCertificateData(file, 0, nullptr, &length);
    if (length <= offsetof(WIN_CERTIFICATE, bCertificate)) return FileSigner::Unreadable;
    std::vector<BYTE> buffer(length);
    WIN_CERTIFICATE* certificate = reinterpret_cast<WIN_CERTIFICATE*>(buffer.data());
    if (!ImageGetCertificateData(file, 0, certificate, &length) ||
        certificate->wCertificateType != WIN_CERT_TYPE_PKCS_SIGNED_DATA || certificate->dwLength > length ||
        certificate->dwLength <= offsetof(WIN_CERTIFICATE, bCertificate))
        return FileSigner::Unreadable;
    message.assign(certificate->bCertificate, buffer.data() + certificate->dwLength);
    return FileSigner::Found;
}

}  // namespace

FileSigner ReadFileSigner(HANDLE file, std::string& signerKey) {
    signerKey.clear();
    std::vector<BYTE> signedMessage;
    const FileSigner table = ReadSignedMessage(file, signedMessage);
    if (table != FileSigner::Found) return table;
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(signedMessage.size()), signedMessage.data()};
    DWORD encoding = 0;
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, nullptr, nullptr, &store, &message, nullptr))
        return FileSigner::Unreadable;
    FileSigner result = FileSigner::Unreadable;
    // Issuer and serial number of signer 0, the signature WinVerifyTrust checks.
    DWORD size = 0;
    std::vector<BYTE> signer;
    if (CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) && size >= sizeof(CERT_INFO)) {
        signer.resize(size);
        if (!CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, signer.data(), &size)) signer.clear();
    }
    PCCERT_CONTEXT certificate =
        signer.empty() ? nullptr
                       : CertFindCertificateInStore(store, encoding, 0, CERT_FIND_SUBJECT_CERT, signer.data(), nullptr);
    if (certificate) {
        const CERT_PUBLIC_KEY_INFO& key = certificate->pCertInfo->SubjectPublicKeyInfo;
        if (key.Algorithm.pszObjId) signerKey = key.Algorithm.pszObjId;
        signerKey += '\n';
        signerKey.append(reinterpret_cast<const char*>(key.PublicKey.pbData), key.PublicKey.cbData);
        result = FileSigner::Found;
        CertFreeCertificateContext(certificate);
    }
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return result;
}

FileSigner ReadFileSigner(const std::wstring& path, std::string& signerKey) {
    signerKey.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileSigner::Unreadable;
    const FileSigner result = ReadFileSigner(file, signerKey);
    CloseHandle(file);
    return result;
}
