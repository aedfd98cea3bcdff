// The spectrum window's frame road: every frame is drawn off screen into a
// 32-bit top-down DIB through a Direct2D DC render target (premultiplied
// BGRA) and pushed with UpdateLayeredWindow; nothing is drawn in WM_PAINT.
// One frame: band copy, RMS, background, the selected style, then the
// overlays (style-step arrows, resize grip, style-name banner). UI thread only.
#pragma once

#include <windows.h>

#include <d2d1.h>

#include <cstdint>

#include "core/com_ptr.h"
#include "render/styles/style_table.h"

// Overlay state, also written by the main window procedure.
extern bool MouseInside;                   // pointer over the main window
extern int HoveredArrow;                   // 0 none, 1 left, 2 right style arrow
extern std::uint64_t StyleBannerDeadline;  // GetTickCount64 ms until which the banner shows

// The one back buffer of the spectrum window (all null / 0 when there is none).
struct BackBuffer {
    HDC memoryDc = nullptr;
    HBITMAP bitmap = nullptr;          // DIB section selected into memoryDc
    HGDIOBJ previousBitmap = nullptr;  // selected back before the DIB is deleted
    int width = 0;
    int height = 0;
};
extern BackBuffer SpectrumBackBuffer;

struct TargetSize {
    int width = 0;
    int height = 0;
};
extern ComPtr<ID2D1DCRenderTarget> SpectrumRenderTarget;
extern TargetSize SpectrumTargetSize;  // size the target was last made for
// The two solid brushes of SpectrumRenderTarget (the working brush and the
// default brush of the frames): made by its first frame, recoloured by every
// frame after, dropped with the target.
extern ComPtr<ID2D1SolidColorBrush> SpectrumFrameBrush;
extern ComPtr<ID2D1SolidColorBrush> SpectrumDefaultBrush;

// Renders one frame of the spectrum window and pushes it to the screen;
// nothing while the window is missing or hidden.
void PaintSpectrumWindow(HWND window);

// Draws one complete frame of the selected style into a memory DC.
void RenderSpectrum(HDC memoryDc, int width, int height, float time);
// The same with the style routine given (nullptr: background and overlays
// only); for measurements and tests.
void RenderSpectrumWith(HDC memoryDc, int width, int height, float time, StyleRoutine routine);

// Seconds since the program's start for the frame being drawn now, wrapped
// every few hours so that the float keeps millisecond steps.
float CurrentFrameTime();

bool BindRenderTarget(HDC dc, int width, int height);
// Releases SpectrumRenderTarget and its two brushes (a brush belongs to the
// target that made it); the next frame makes new ones.
void DropRenderTarget();
// After D2DERR_RECREATE_TARGET from EndDraw the target is dropped, so the
// next frame makes a new one.
void NoteEndDrawResult(HRESULT result);
bool EnsureBackBuffer(HDC screenDc, int width, int height);
void FreeBackBuffer();

// 0, or 1 / 2 when (x, y) lies on the left / right style arrow of the client rectangle.
int HitTestArrowButtons(const RECT& client, int x, int y);
