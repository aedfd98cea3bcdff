// The peripheral tools window ("周边工具"): the cloud's tools catalogue as a
// grid of tiles, four to a row. A click on a tile downloads the tool into the
// tools folder and starts it, or starts it at once when it is there. The
// catalogue is requested once, when the window is made; list and download run
// on detached worker threads that only post their results. One window per
// process, hidden (never destroyed) when closed. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <functional>
#include <string>
#include <vector>

#include "cloud/download_service.h"
#include "core/com_ptr.h"
#include "ui/svg_icon.h"

constexpr wchar_t kToolsWindowClass[] = L"TonfelSpectrumPeripheralTools";
constexpr UINT_PTR ToolsSpinnerTimer = 121;  // 80 ms, while loading
constexpr UINT_PTR ToolsStatusTimer = 122;   // 2000 ms, clears the status line
constexpr UINT kToolsSpinnerMs = 80;
constexpr UINT kToolsStatusMs = 2000;

// A tool file's icon as a 48 x 48 bitmap of the window's render target; null
// when the file was absent or has no usable icon.
struct ToolIconCacheEntry {
    std::wstring path;
    ComPtr<ID2D1Bitmap> bitmap;
};

// The window's object: made by OpenPeripheralToolsWindow, owned by the window
// from creation until WM_NCDESTROY.
struct PeripheralToolsWindow {
    HINSTANCE instance = nullptr;
    PeripheralToolCallbacks callbacks;
    std::vector<PeripheralTool> tools;  // changed only by WM_TOOLS_LOADED
    bool loading = true;
    bool loadFailed = false;
    bool downloading = false;
    bool closeHot = false;
    bool draggingThumb = false;
    bool thumbHot = false;
    bool trackingMouse = false;
    int hotTile = -1;
    int hotButtonTile = -1;
    int downloadingTile = -1;
    int spinnerStep = 0;  // 0..7
    float scrollRows = 0.0f;
    float thumbGrabOffset = 0.0f;
    std::wstring statusText;

    // Drawing resources.
    ComPtr<ID2D1Factory> d2dFactory;
    ComPtr<IDWriteFactory> dwriteFactory;
    ComPtr<ID2D1DCRenderTarget> target;
    ComPtr<IDWriteTextFormat> titleFormat;
    ComPtr<IDWriteTextFormat> textFormat;
    ComPtr<IDWriteTextFormat> buttonFormat;
    ComPtr<IDWriteTextFormat> nameFormat;
    ComPtr<IDWriteInlineObject> ellipsisSign;
    std::vector<ToolIconCacheEntry> iconCache;
    SvgIcon defaultToolIcon;
    HDC memoryDc = nullptr;
    HBITMAP dib = nullptr;  // 580 x 470, top-down, 32 bpp
    HGDIOBJ previousBitmap = nullptr;
    void* dibBits = nullptr;
};

// Heap payload of WM_TOOLS_LOADED.
struct ToolListResult {
    bool ok = false;
    std::vector<PeripheralTool> tools;
};

// Heap payload of WM_TOOL_DOWNLOADED.
struct ToolDownloadResult {
    int index = -1;
    bool ok = false;
    std::wstring message;  // the error text; empty when ok
};

extern HWND ToolsWindowHandle;  // the one window, null when there is none

// Opens the window (requesting the catalogue once) or shows the existing one
// again; the callbacks of a second call are dropped.
void OpenPeripheralToolsWindow(HINSTANCE instance, HWND owner, PeripheralToolCallbacks callbacks);

LRESULT CALLBACK PeripheralToolsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How the window starts its two workers (StartDetachedJob); tests put in one
// that fails.
extern bool (*ToolsWorkerStarter)(std::function<void()> job) noexcept;

// Status text of a download whose worker could not be started.
extern const wchar_t kToolDownloadStartFailedText[];

// Worker thread bodies; they touch no window but through PostMessageW.
void LoadToolsThread(HWND window, std::function<std::vector<PeripheralTool>(bool&)> listTools);
void DownloadToolThread(HWND window,
                        std::function<std::wstring(const PeripheralTool&, const std::wstring&)> downloadTool,
                        PeripheralTool tool, std::wstring targetPath, int index);

// The full path a catalogue name is stored under, or empty when the name is
// not a plain .exe file name (it is then never written, probed or run).
std::wstring ToolFilePath(const std::wstring& softwareName);

// Painting (tools_paint.cpp).
void EnsureToolsResources(PeripheralToolsWindow& tools);
void ReleaseToolsSurface(PeripheralToolsWindow& tools);
void ReleaseToolsFactories(PeripheralToolsWindow& tools);
void PaintToolsWindow(HWND window, PeripheralToolsWindow& tools);
ID2D1Bitmap* GetToolIconBitmap(PeripheralToolsWindow& tools, const std::wstring& path, bool load);
void DrawDefaultToolIcon(PeripheralToolsWindow& tools, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                         const D2D1_RECT_F& rect);
