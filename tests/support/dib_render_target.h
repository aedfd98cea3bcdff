// A Direct2D DC render target bound to the whole of a DibCanvas, for drawing
// tests that read the pixels back after EndDraw.
#pragma once

#include <windows.h>

#include <d2d1.h>

#include "core/com_ptr.h"
#include "support/dib_canvas.h"

// Creates the target (premultiplied BGRA, like the windows' layered surfaces),
// binds it to the canvas, begins drawing and clears to transparent. The first
// failing HRESULT is returned and the target left as far as it got.
inline HRESULT BeginDibRenderTarget(ID2D1Factory* factory, const DibCanvas& canvas,
                                    ComPtr<ID2D1DCRenderTarget>& target) {
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    HRESULT hr = factory->CreateDCRenderTarget(&props, target.put());
    if (FAILED(hr)) return hr;
    const RECT rect{0, 0, canvas.width(), canvas.height()};
    hr = target->BindDC(canvas.dc(), &rect);
    if (FAILED(hr)) return hr;
    target->BeginDraw();
    target->Clear(D2D1_COLOR_F{0, 0, 0, 0});
    return S_OK;
}
