// The about window ("关于我们"): program icon, product name, version badge,
// the online-service button and a bottom line with the company's link. A
// layered popup drawn with Direct2D into a memory bitmap; one per process,
// created on first open, hidden (never destroyed) when closed. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <string>

#include "cloud/cloud_info.h"
#include "core/com_ptr.h"

constexpr wchar_t kAboutWindowClass[] = L"TonfelSpectrumAboutWindow";

// The window's object: made by OpenAboutWindow, owned by the window from
// creation until WM_NCDESTROY.
struct AboutWindow {
    CloudInitInfo info;  // copy taken at every open
    bool closeHot = false;
    bool serviceHot = false;  // only while info.serviceUrl is a usable link
    bool websiteHot = false;  // only while info.websiteUrl is a usable link
    bool trackingMouse = false;
    ComPtr<ID2D1Factory> d2dFactory;
    ComPtr<IDWriteFactory> dwriteFactory;
    ComPtr<ID2D1DCRenderTarget> target;
    HDC memoryDc = nullptr;
    HBITMAP dib = nullptr;  // 420 x 370, top-down, 32 bpp
    HGDIOBJ previousBitmap = nullptr;
    void* dibBits = nullptr;
    ComPtr<IDWriteTextFormat> footerFormat;  // one line, cut with an ellipsis
    ComPtr<IDWriteInlineObject> footerEllipsis;
    ComPtr<IDWriteTextFormat> nameFormat;
    ComPtr<IDWriteTextFormat> buttonFormat;
    ComPtr<IDWriteTextFormat> badgeFormat;
};

extern HWND AboutWindowHandle;  // the one window, null when there is none

// Opens the window, or shows the existing one again with a fresh copy of info.
void OpenAboutWindow(HINSTANCE instance, HWND owner, const CloudInitInfo& info);

LRESULT CALLBACK AboutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes every missing drawing resource; failures stay missing for a retry.
void EnsureAboutResources(AboutWindow& about);
// Render target, DIB and memory DC; factories and formats stay.
void ReleaseAboutSurface(AboutWindow& about);
void PaintAboutWindow(HWND window, AboutWindow& about);

// Draws text clipped to the rectangle in the colour (the brush is recoloured).
void DrawTextInRect(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const std::wstring& text,
                    const D2D1_RECT_F& rect, const D2D1_COLOR_F& color, IDWriteTextFormat* format);
// Laid-out width including trailing white space; 0 for empty text, a missing
// format or a failed layout.
float MeasureTextWidth(IDWriteFactory* factory, const std::wstring& text, IDWriteTextFormat* format);
