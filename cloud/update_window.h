// The mandatory update window: local and cloud version, the update notes, the
// download's progress and failures. It starts the download by itself after
// 2 s and ends the program when it is closed or the hand-over has begun.
// Borderless, layered, topmost tool window drawn with Direct2D. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <functional>
#include <string>

#include "cloud/cloud_info.h"
#include "core/com_ptr.h"

constexpr wchar_t kUpdateWindowClass[] = L"TonfelSpectrumUpdateWindow";
constexpr UINT_PTR kUpdateAutoStartTimer = 1;  // UpdateAutoStartTimer
constexpr UINT kUpdateAutoStartMs = 2000;

// Payload of WM_UPDATE_PROGRESS; made by the sender, owned by the receiver.
struct DownloadProgress {
    std::uint32_t received = 0;  // bytes written so far
    std::uint32_t total = 0;     // Content-Length, 0 when the answer gave none
};

// The window's object; made by the opener, freed on WM_NCDESTROY.
struct SoftwareUpdateWindow {
    CloudInitInfo info;
    std::wstring localVersion;
    // Ends the program (RequestExit): called on the UI thread by closing, and
    // a copy on the update worker's thread after the hand-over.
    std::function<void()> onExit;
    bool closeHot = false;
    bool buttonHot = false;  // only while no run is busy
    bool trackingMouse = false;
    bool busy = false;  // a download and hand-over run is in progress
    std::wstring statusText;
    // The notes as drawn, cut to the notes box; made once, on the first paint
    // that has the body format.
    std::wstring shownNotes;
    bool notesFitted = false;

    HDC memoryDc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    void* bits = nullptr;

    ComPtr<ID2D1Factory> d2dFactory;  // single-threaded, this window's own
    ComPtr<IDWriteFactory> dwriteFactory;
    ComPtr<ID2D1DCRenderTarget> target;
    ComPtr<IDWriteTextFormat> titleFormat;
    ComPtr<IDWriteTextFormat> bodyFormat;
    ComPtr<IDWriteTextFormat> buttonFormat;
};

// Creates, shows and paints the window centred on the primary screen and
// starts the 2 s auto-start timer; after the apply script gave up
// (UpdateFailedEarlier) it shows kUpdateDownloadFailed instead and starts no
// timer. Returns the window, or null when it could not be created (the
// object is freed then).
HWND ShowSoftwareUpdateWindow(HINSTANCE instance, const CloudInitInfo& info, const std::wstring& localVersion,
                              std::function<void()> onExit);

// The same with a plain exit function: fits the main window's
// UpdateWindowOpener hook (OpenUpdateWindow = OpenSoftwareUpdateWindow).
// False when the window could not be created.
bool OpenSoftwareUpdateWindow(HINSTANCE instance, const CloudInitInfo& info, const std::wstring& localVersion,
                              void (*exitRequest)());

LRESULT CALLBACK UpdateWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void PaintUpdateWindow(HWND window, SoftwareUpdateWindow& self);
void EnsureUpdateResources(SoftwareUpdateWindow& self);
void ReleaseUpdateSurface(SoftwareUpdateWindow& self);
