/*
 * Holds the shared drawing factories and creates each one only while it is null, so repeated calls
 * are cheap and fill in just what failed before.
 */
#include "render/graphics_factories.h"

ComPtr<ID2D1Factory> SharedD2DFactory;
ComPtr<IDWriteFactory> SharedDWriteFactory;
ComPtr<IDWriteTextFormat> BannerTextFormat;

void EnsureGraphicsFactories() {
    if (!SharedD2DFactory)
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                          SharedD2DFactory.put_void());
    if (!SharedDWriteFactory)
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(SharedDWriteFactory.put()));
    // Comes after the DirectWrite factory because it is made from it, and is skipped while that
    // factory is missing.
    if (!BannerTextFormat && SharedDWriteFactory)
        SharedDWriteFactory->CreateTextFormat(L"Segoe UI Symbol", nullptr, DWRITE_FONT_WEIGHT_BOLD,
                                              DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 24.0f, L"",
                                              BannerTextFormat.put());
}

// Releases in reverse order of creation, the text format before its factory. A later
// EnsureGraphicsFactories would create them again.
void ReleaseGraphicsFactories() {
    BannerTextFormat.Reset();
    SharedDWriteFactory.Reset();
    SharedD2DFactory.Reset();
}
