/*
 * Draws the common parts of the custom windows with Direct2D and looks after the off-screen buffer
 * that layered windows are shown from. A frame needs the memory DC and bitmap from
 * EnsureLayeredBuffer and a target from MakeLayeredTarget bound to that DC; PushLayeredFrame then
 * hands the finished pixels to the screen. DrawShadowPanel comes before the other card pieces,
 * because it moves the origin to the card's corner. The handles, factories and flags live with the
 * caller and are passed by reference, so the functions here keep no state between calls.
 */
#include "ui/draw_helpers.h"

#include <algorithm>
#include <cwchar>

namespace {

// The bytes run blue, green, red, the reverse of the web notation beside them: 0x695547 is red
// 0x47, green 0x55, blue 0x69.
constexpr ColorRef kTitleFill = 0xFFFFFF;
constexpr ColorRef kSeparator = 0xF0E8E2;    // #E2E8F0, also the scroll bar track
constexpr ColorRef kTitleText = 0x695547;    // #475569
constexpr ColorRef kThumbHot = 0xF7971F;     // #1F97F7
constexpr ColorRef kThumbNormal = 0xA3978C;  // #8C97A3

D2D1_ROUNDED_RECT Rounded(const D2D1_RECT_F& r, float radius) { return D2D1_ROUNDED_RECT{r, radius, radius}; }

}  // namespace

void DrawCloseButton(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float cardWidth, bool hot,
                     const D2D1_COLOR_F& normalColor, const D2D1_COLOR_F& hotColor) {
    // The strokes stay 6 pixels inside the button's rectangle, so a 24 x 24 button shows a 12 x 12
    // cross while the whole square can still take the pointer.
    const D2D1_RECT_F r = CloseButtonRect(cardWidth);
    brush->SetColor(hot ? hotColor : normalColor);
    target->DrawLine(D2D1_POINT_2F{r.left + 6.0f, r.top + 6.0f}, D2D1_POINT_2F{r.right - 6.0f, r.bottom - 6.0f}, brush,
                     1.5f);
    target->DrawLine(D2D1_POINT_2F{r.right - 6.0f, r.top + 6.0f}, D2D1_POINT_2F{r.left + 6.0f, r.bottom - 6.0f}, brush,
                     1.5f);
}

void DrawShadowPanel(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float w, float h, int n,
                     const D2D1_COLOR_F& cardColor) {
    // The layers overlap, so the shadow darkens towards the card. With n = 10 the widest layer has
    // alpha 0.004 + 0.008 * 1 / 10 = 0.0048 and the innermost 0.012. With n = 0 the loop is
    // skipped, which also avoids the division by n.
    for (int k = n; k >= 1; --k) {
        const ShadowLayer layer = ShadowLayerAt(w, h, n, k);
        brush->SetColor(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, layer.alpha});
        target->FillRoundedRectangle(Rounded(ToD2D(layer.rect), layer.radius), brush);
    }
    const float fn = static_cast<float>(n);
    brush->SetColor(cardColor);
    target->FillRoundedRectangle(Rounded(D2D1_RECT_F{fn, fn, fn + w, fn + h}, 5.0f), brush);
    // The translation stays set on return, so later drawing uses card coordinates. The shadow and
    // card above are in window coordinates: the transform must be back to identity before the next
    // frame, or they land n pixels off.
    target->SetTransform(D2D1::Matrix3x2F::Translation(fn, fn));
}

void DrawTitleBar(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, IDWriteTextFormat* format,
                  const std::wstring& title, float cardWidth) {
    brush->SetColor(ColorFromRef(kTitleFill, 255));
    target->FillRoundedRectangle(Rounded(D2D1_RECT_F{0.0f, 0.0f, cardWidth, kTitleBarHeight}, 5.0f), brush);
    target->FillRectangle(D2D1_RECT_F{0.0f, 5.0f, cardWidth, 58.0f}, brush);

    brush->SetColor(ColorFromRef(kSeparator, 255));
    target->DrawLine(D2D1_POINT_2F{22.0f, kTitleBarSeparatorY}, D2D1_POINT_2F{cardWidth - 22.0f, kTitleBarSeparatorY},
                     brush, 1.0f);

    brush->SetColor(ColorFromRef(kTitleText, 255));
    // Without a text format the bar and its separator are still drawn, just with no title.
    if (!format) return;
    // This changes the caller's format for good, so anything else drawn with it is centred
    // vertically too.
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    // The length stops at the first null character, even if the string goes on. Clipping ends a
    // long title at cardWidth - 62, short of the close button's area.
    target->DrawText(title.c_str(), static_cast<UINT32>(std::wcslen(title.c_str())), format,
                     ToD2D(TitleTextBox(cardWidth)), brush, D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
}

void DrawScrollbar(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const D2D1_RECT_F& track, float thumbTop,
                   float thumbHeight, bool hot) {
    brush->SetColor(ColorFromRef(kSeparator, 255));
    target->FillRoundedRectangle(Rounded(track, 3.0f), brush);
    brush->SetColor(ColorFromRef(hot ? kThumbHot : kThumbNormal, 255));
    // thumbTop is in the same coordinates as the track, not an offset into it, and nothing here
    // clamps it: the caller keeps the thumb within the track.
    target->FillRoundedRectangle(Rounded(D2D1_RECT_F{track.left, thumbTop, track.right, thumbTop + thumbHeight}, 3.0f),
                                 brush);
}

ComPtr<IDWriteTextFormat> MakeTextFormat(IDWriteFactory* factory, DWRITE_FONT_WEIGHT weight, float size,
                                         TextPlacement placement) {
    ComPtr<IDWriteTextFormat> format;
    // A missing factory or a failed creation gives an empty pointer, which callers have to expect.
    if (!factory || FAILED(factory->CreateTextFormat(L"Microsoft YaHei UI", nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                                     DWRITE_FONT_STRETCH_NORMAL, size, L"zh-cn", format.put())))
        return {};
    if (placement == TextPlacement::Centred) format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    // Centred gets both alignments, TopLeading neither, and any other placement is centred
    // vertically only.
    if (placement != TextPlacement::TopLeading) format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    return format;
}

ComPtr<IDWriteInlineObject> CutWithEllipsis(IDWriteFactory* factory, IDWriteTextFormat* format) {
    ComPtr<IDWriteInlineObject> sign;
    if (!factory || !format) return sign;
    // Text that wraps would go on to a next line instead of being cut at the box's width. This
    // setting remains on the format even if making the sign fails below.
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    if (FAILED(factory->CreateEllipsisTrimmingSign(format, sign.put()))) return {};
    const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    format->SetTrimming(&trimming, sign.get());
    return sign;
}

void PushLayeredFrame(HWND window, HDC screenDc, HDC memoryDc, int width, int height) {
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    // The window's present corner is passed back as its position, so pushing a frame never moves
    // it.
    POINT position{windowRect.left, windowRect.top};
    SIZE size{width, height};
    POINT source{0, 0};
    // The constant alpha of 255 leaves the per-pixel alpha as the only transparency. AC_SRC_ALPHA
    // expects premultiplied colours, which is the format MakeLayeredTarget asks for.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screenDc, &position, &size, memoryDc, &source, 0, &blend, ULW_ALPHA);
}

HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Row 0 is the top one, so pixel (x, y) starts at byte (y * width + x) * 4; in a 470 wide
    // bitmap (10, 2) is at 3800.
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void EnsureLayeredBuffer(int width, int height, HDC& memoryDc, HBITMAP& dib, HGDIOBJ& previousBitmap, void*& bits) {
    if (!memoryDc) {
        HDC screen = GetDC(nullptr);
        memoryDc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
    }
    // An existing bitmap is kept whatever size is asked for; a new size needs ReleaseLayeredBuffer
    // first. If creation fails, dib stays null and the next call tries again.
    if (memoryDc && !dib) {
        void* made = nullptr;
        dib = CreateTopDownDib(memoryDc, width, height, &made);
        if (dib) {
            bits = made;
            previousBitmap = SelectObject(memoryDc, dib);
        }
    }
}

void ReleaseLayeredBuffer(HDC& memoryDc, HBITMAP& dib, HGDIOBJ& previousBitmap, void*& bits) {
    // A bitmap cannot be deleted while selected into a DC, so the original one goes back first.
    // Every handle is nulled, which makes a second call harmless and lets EnsureLayeredBuffer
    // start afresh.
    if (memoryDc && previousBitmap) SelectObject(memoryDc, previousBitmap);
    previousBitmap = nullptr;
    if (dib) DeleteObject(dib);
    dib = nullptr;
    bits = nullptr;
    if (memoryDc) DeleteDC(memoryDc);
    memoryDc = nullptr;
}

void MakeLayeredTarget(ID2D1Factory* factory, ComPtr<ID2D1DCRenderTarget>& target) {
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    if (FAILED(factory->CreateDCRenderTarget(&props, target.put()))) target.Reset();
}

void EnsureWindowFactories(ComPtr<ID2D1Factory>& d2dFactory, ComPtr<IDWriteFactory>& dwriteFactory) {
    // Results are not reported: a factory that could not be made stays empty, and the next call
    // tries again.
    if (!d2dFactory)
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, d2dFactory.put_void());
    if (!dwriteFactory)
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(dwriteFactory.put()));
}

POINT CentredOnWorkArea(HWND owner, int width, int height) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without an owner the point (0, 0) selects the primary monitor.
    HMONITOR nearest = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoW(nearest, &monitor);
    const RECT& work = monitor.rcWork;
    // A 470 x 390 window on a 1920 x 1040 work area at the origin lands at (725, 325). One 1200
    // high would give -80, so the maximum pins it to the top edge and keeps its title bar visible.
    return POINT{work.left + std::max<int>(0, (work.right - work.left - width) / 2),
                 work.top + std::max<int>(0, (work.bottom - work.top - height) / 2)};
}

void TrackMouseLeave(HWND window, bool& armed) {
    // Windows drops the request once it has sent WM_MOUSELEAVE, so the caller must clear the flag
    // then. A failed request leaves it false, and the next call retries.
    if (armed) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    if (TrackMouseEvent(&track)) armed = true;
}

void ShowAgainOnTop(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(window, nullptr, TRUE);
    // Paints at once instead of waiting for the message queue, so the content is current before
    // the window is brought to the foreground.
    UpdateWindow(window);
    SetForegroundWindow(window);
}
