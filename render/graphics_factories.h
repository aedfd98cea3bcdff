// The renderer's Direct2D and DirectWrite factories and the banner's text
// format, made on first need (the first frame at the latest) and kept until
// the program ends; the popup menu draws with the same factories. UI thread only.
#pragma once

#include <d2d1.h>
#include <dwrite.h>

#include "core/com_ptr.h"

extern ComPtr<ID2D1Factory> SharedD2DFactory;       // single-threaded
extern ComPtr<IDWriteFactory> SharedDWriteFactory;  // shared
// "Segoe UI Symbol", bold, 24, default alignments; null while DirectWrite or
// the font is missing (then no banner is drawn).
extern ComPtr<IDWriteTextFormat> BannerTextFormat;

// Creates whichever of the three is missing; a failure leaves it null and the
// next call tries again.
void EnsureGraphicsFactories();

// Releases the three; at exit, after everything made from them is gone and
// before COM ends.
void ReleaseGraphicsFactories();
