#include "cloud/tools/tools_launch.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "cloud/file_trust.h"
#include "cloud/tools/tool_names.h"
#include "core/com_ptr.h"
#include "core/settings_file.h"

const wchar_t kToolSignatureFailedText[] = L"工具签名校验失败，未启动";

std::wstring GetToolsFolder() {
    const std::wstring folder = GetAppDataDir() + L"\\tools";
    // An existing folder is the normal case; one that cannot be made shows
    // later as a failed write or start.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

namespace {

// Opened for reading with only read sharing: while it is held nobody can
// rewrite or replace the file, so what starts is what was verified.
HANDLE OpenLocked(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

bool VerifyToolSignature(const std::wstring& exePath) {
    HANDLE file = OpenLocked(exePath);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = VerifyFileTrust(exePath, file) == ERROR_SUCCESS;
    CloseHandle(file);
    return ok;
}

bool CreateDesktopShortcut(const std::wstring& exePath, const std::wstring& name) {
    PWSTR desktop = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &desktop))) {
        CoTaskMemFree(desktop);
        return false;
    }
    const std::wstring linkPath = std::wstring(desktop) + L"\\" + StripExtension(name) + L".lnk";
    CoTaskMemFree(desktop);

    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
        return false;
    if (FAILED(link->SetPath(exePath.c_str()))) return false;
    if (FAILED(link->SetWorkingDirectory(GetToolsFolder().c_str()))) return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

bool LaunchTool(const std::wstring& exePath, const std::wstring& name, std::wstring& status) {
    // The name comes from the network: only a plain .exe file name is run.
    if (!IsPlainExeFileName(name)) {
        status = L"仅支持 EXE 工具";
        return false;
    }
    HANDLE locked = OpenLocked(exePath);
    if (locked == INVALID_HANDLE_VALUE) {
        status = kToolSignatureFailedText;
        return false;
    }
    if (VerifyFileTrust(exePath, locked) != ERROR_SUCCESS) {
        // A file that fails its check (unsigned, changed, cut) would fail on
        // every click: it goes, so that its tile offers the download again.
        CloseHandle(locked);
        DeleteFileW(exePath.c_str());
        status = kToolSignatureFailedText;
        return false;
    }
    if (!LooksLikeInstaller(name)) CreateDesktopShortcut(exePath, name);

    const std::wstring folder = GetToolsFolder();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(exePath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                        &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(locked);
    if (!started) {
        status = L"工具启动失败（" + std::to_wstring(error) + L"）";
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
