// The renderer's Direct2D and DirectWrite factories, made on its first frame
// and shared with the popup menu. UI thread only.
#pragma once

#include <d2d1.h>
#include <dwrite.h>

#include "core/com_ptr.h"

extern ComPtr<ID2D1Factory> SharedD2DFactory;     // single-threaded
extern ComPtr<IDWriteFactory> SharedDWriteFactory;  // shared

// Creates whichever factory (and the banner text format) is missing.
void EnsureGraphicsFactories();
