// Drawing pieces shared by the custom windows: the shadowed card, the title
// bar, the close button and scroll bars, and the windows' text formats.
// Stateless: the caller owns the render target (between BeginDraw and
// EndDraw), its one solid brush, whose colour these functions change and
// leave at the last colour used, and its text formats.
// Also the plumbing of their layered windows: back buffer, render target,
// pushing a frame, placing and showing again, hearing the pointer leave.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <string>

#include "core/com_ptr.h"
#include "ui/draw_geometry.h"

inline D2D1_COLOR_F ToD2D(const ColorF& c) { return D2D1_COLOR_F{c.r, c.g, c.b, c.a}; }
inline D2D1_RECT_F ToD2D(const RectF& r) { return D2D1_RECT_F{r.left, r.top, r.right, r.bottom}; }
inline D2D1_POINT_2F ToD2D(const PointF& p) { return D2D1_POINT_2F{p.x, p.y}; }

// COLORREF (0x00BBGGRR) and alpha byte to a Direct2D colour; the one colour
// conversion of the program.
inline D2D1_COLOR_F ColorFromRef(ColorRef color, std::uint8_t alpha) { return ToD2D(RefToColor(color, alpha)); }

// A colour from its channels 0..255, opaque unless an alpha is given: the
// windows' own fixed colours.
inline D2D1_COLOR_F Rgb(int r, int g, int b, int a = 255) {
    return D2D1_COLOR_F{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                        static_cast<float>(a) / 255.0f};
}

// (w - 40, 17)-(w - 16, 41) in card coordinates.
inline D2D1_RECT_F CloseButtonRect(float cardWidth) { return ToD2D(CloseButtonBounds(cardWidth)); }

// The colours every window passes for its close button: grey, and red under
// the pointer.
constexpr ColorRef kCloseButtonColor = 0x84776B;     // (107, 119, 132)
constexpr ColorRef kCloseButtonHotColor = 0x2626DC;  // (220, 38, 38)

// The X of the close button, stroke width 1.5, in hotColor when hot.
void DrawCloseButton(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float cardWidth, bool hot,
                     const D2D1_COLOR_F& normalColor, const D2D1_COLOR_F& hotColor);

// Shadow layers and the card (corner radius 5) for a w x h card with a shadow
// margin of n; afterwards the target's transform is the translation (n, n).
void DrawShadowPanel(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, float w, float h, int n,
                     const D2D1_COLOR_F& cardColor);

// White title bar with its separator and the grey title, clipped to
// (22, 0)-(w - 62, 58). Sets the format's paragraph alignment to centre.
void DrawTitleBar(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, IDWriteTextFormat* format,
                  const std::wstring& title, float cardWidth);

// Rounded track and thumb (radius 3); the caller places the thumb.
void DrawScrollbar(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const D2D1_RECT_F& track, float thumbTop,
                   float thumbHeight, bool hot);

// Where a text format puts its text in the box it is drawn into.
enum class TextPlacement {
    TopLeading,     // DirectWrite's default
    MiddleLeading,  // centred vertically
    Centred,        // centred both ways
};

// A text format of the custom windows: "Microsoft YaHei UI" from the system
// collection, normal style and stretch, locale "zh-cn". Null on failure.
ComPtr<IDWriteTextFormat> MakeTextFormat(IDWriteFactory* factory, DWRITE_FONT_WEIGHT weight, float size,
                                         TextPlacement placement = TextPlacement::TopLeading);

// Keeps the format's text on one line and cuts what does not fit its box at a
// character, ending it in an ellipsis. Returns the sign, which the format holds
// too; null, with the text left on one line uncut, when the sign cannot be made
// (or there is no factory or format).
ComPtr<IDWriteInlineObject> CutWithEllipsis(IDWriteFactory* factory, IDWriteTextFormat* format);

// Shows the width x height frame of the memory DC's bitmap (premultiplied
// BGRA) in the layered window at its current place, blended by per-pixel alpha.
void PushLayeredFrame(HWND window, HDC screenDc, HDC memoryDc, int width, int height);

// A top-down 32-bit DIB section (BGRA) of width x height for dc; bits
// receives its pixels. Null on failure.
HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits);

// The back buffer of a layered window: a memory DC holding a top-down 32-bit
// DIB of width x height. Makes the parts still missing; one that fails stays
// null for a retry.
void EnsureLayeredBuffer(int width, int height, HDC& memoryDc, HBITMAP& dib, HGDIOBJ& previousBitmap, void*& bits);
// Frees what EnsureLayeredBuffer made and nulls all four.
void ReleaseLayeredBuffer(HDC& memoryDc, HBITMAP& dib, HGDIOBJ& previousBitmap, void*& bits);
// A DC render target for premultiplied BGRA, as such a buffer holds; null on failure.
void MakeLayeredTarget(ID2D1Factory* factory, ComPtr<ID2D1DCRenderTarget>& target);
// A window's own factories, each made when missing: Direct2D single-threaded,
// DirectWrite shared. One that fails stays null for a retry.
void EnsureWindowFactories(ComPtr<ID2D1Factory>& d2dFactory, ComPtr<IDWriteFactory>& dwriteFactory);

// The top-left corner that centres a width x height window on the work area
// of the owner's monitor (the primary one without an owner), kept inside it
// at the top left when the window is larger.
POINT CentredOnWorkArea(HWND owner, int width, int height);
// Asks for WM_MOUSELEAVE unless a request is armed already; armed is set once
// the request is made, and the caller clears it on WM_MOUSELEAVE.
void TrackMouseLeave(HWND window, bool& armed);
// Shows a hidden or covered secondary window again: topmost, without taking
// activation first, repainted at once and brought to the foreground.
void ShowAgainOnTop(HWND window);
