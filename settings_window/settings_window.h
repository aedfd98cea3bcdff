// The settings window: a custom-drawn, layered, topmost tool window with a
// card titled "选项设置" that edits AppSettings in place and reaches the rest
// of the program only through SettingsWindowCallbacks. One object for the
// run; closing only hides it. A non-activating popup under a box shows one of
// five lists or the block panel. Changes are saved 80 ms after the last one
// (SettingsFlushTimer), or at once when the window is hidden or destroyed
// first. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>

#include "core/app_settings.h"
#include "core/com_ptr.h"
#include "settings_window/settings_callbacks.h"

constexpr wchar_t kSettingsWindowClass[] = L"TonfelSpectrumSettingsD2D";
constexpr wchar_t kSettingsPopupClass[] = L"TonfelSpectrumSettingsDropdown";
constexpr UINT_PTR kSettingsFlushTimer = 2;  // SettingsFlushTimer
constexpr UINT kSettingsFlushMs = 80;

// The system colour dialog; false when cancelled or failed.
bool PickColor(HWND owner, COLORREF initial, COLORREF& chosen);
// The colour picker the window calls; tests replace it (the dialog is modal).
using ColorPickerFunction = bool (*)(HWND owner, COLORREF initial, COLORREF& chosen);
extern ColorPickerFunction SettingsColorPicker;
// Starts the system's window move for a press that no control took
// (ReleaseCapture, WM_NCLBUTTONDOWN with HTCAPTION); tests replace it, as the
// move loop waits for the real mouse button.
using WindowDragFunction = void (*)(HWND window);
void BeginSystemWindowDrag(HWND window);
extern WindowDragFunction SettingsWindowDrag;

struct SettingsWindow {
    SettingsWindow(HINSTANCE instance, HWND owner, AppSettings* settings, SettingsWindowCallbacks callbacks);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    HINSTANCE instance;
    HWND ownerWindow;
    HWND window = nullptr;
    HWND popupWindow = nullptr;
    HWND tooltipWindow = nullptr;
    AppSettings* settings;
    SettingsWindowCallbacks callbacks;
    std::int32_t activeSlider = 0;
    std::int32_t draggedStop = -1;
    std::int32_t dragStartX = 0;
    std::int32_t dragStartY = 0;
    bool stopMoved = false;
    std::uint64_t hintDeadline = 0;
    bool closeHover = false;
    bool restoreHover = false;
    std::int32_t hoveredSlider = -1;
    bool scrollbarHover = false;
    bool deviceListOpen = false;
    std::int32_t deviceHoverRow = -1;
    std::int32_t deviceFirstRow = 0;
    bool deviceScrollDrag = false;
    std::int32_t deviceScrollGrab = 0;
    bool styleListOpen = false;
    std::int32_t styleHoverRow = -1;
    std::int32_t styleFirstRow = 0;
    bool categoryListOpen = false;
    std::int32_t categoryHoverRow = -1;
    std::int32_t categoryFirstRow = 0;
    bool colorModeListOpen = false;
    std::int32_t colorModeHoverRow = -1;
    std::int32_t colorModeFirstRow = 0;
    bool paletteListOpen = false;
    bool blockPanelOpen = false;
    std::int32_t blockHover = -1;
    std::int32_t blockDragSlider = -1;
    std::int32_t paletteHoverRow = -1;
    std::int32_t paletteFirstRow = 0;
    bool paletteScrollDrag = false;
    std::int32_t paletteScrollGrab = 0;
    bool styleScrollDrag = false;
    std::int32_t styleScrollGrab = 0;
    bool categoryScrollDrag = false;
    std::int32_t categoryScrollGrab = 0;
    bool colorModeScrollDrag = false;
    std::int32_t colorModeScrollGrab = 0;
    std::int32_t hoveredArrowZone = -1;
    int lastLinearMode = 1;
    bool flushPending = false;  // SettingsFlushTimer runs: a change is not saved yet
    ComPtr<ID2D1Factory> d2dFactory;
    ComPtr<ID2D1DCRenderTarget> renderTarget;
    HDC memoryDC = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    void* dibBits = nullptr;
    ComPtr<IDWriteFactory> dwriteFactory;
    ComPtr<IDWriteTextFormat> bodyFormat;
    ComPtr<IDWriteTextFormat> titleFormat;
    ComPtr<IDWriteTextFormat> buttonFormat;

    void Show();
    void Refresh();
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandlePopupMessage(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);
    void ScheduleFlush(HWND target);
    void FlushChanges(bool apply);
    // A change the flush timer still holds is saved now: the window is being
    // hidden or destroyed, or the session ends.
    void FlushPending(bool apply);
    void RestoreDefaults();
    void Paint(HWND target);
    void EnsureGraphics(HWND target);
    void ReleaseGraphics();
    // Draws the page into the back buffer (between BindDC and the push).
    void DrawPage();

    void OpenDeviceList();
    void OpenCategoryList();
    void OpenStyleList();
    void OpenPaletteList();
    void OpenColorModeList();
    void CloseDeviceList();
    void CloseCategoryList();
    void CloseStyleList();
    void ClosePaletteList();
    void CloseColorModeList();
    void CloseAllLists();  // the five close operations
    void OpenBlockPanel();
    void CloseBlockPanel();
    bool AnyListOpen() const;
    int PopupHeight();
    void RenderPopup();
    // Draws the open list or the block panel of width x height into a target
    // between BeginDraw and EndDraw; false when the list format cannot be made.
    bool DrawPopup(ID2D1RenderTarget* target, int width, int height);
};

LRESULT CALLBACK SettingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SettingsPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
