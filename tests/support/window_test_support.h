// Helpers for tests that drive one of the program's own windows: a stand-in
// owner and the pixels of the window's DIB.
#pragma once

#include <windows.h>

#include <cstdint>
#include <tuple>

namespace testing_support {

inline LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden popup window standing in for the main window as owner.
inline HWND MakeOwnerWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TonfelTestOwner";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"TonfelTestOwner", L"owner", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Premultiplied channels of one pixel.
struct Bgra {
    int b, g, r, a;
};

// The pixel (x, y) of a top-down 32-bit BGRA image of the given width.
inline Bgra BgraAt(const void* bits, int width, int x, int y) {
    const std::uint32_t v = static_cast<const std::uint32_t*>(bits)[y * width + x];
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
            static_cast<int>(v >> 24)};
}

// The same pixel as 0xAARRGGBB.
inline std::uint32_t PixelValue(const void* bits, int width, int x, int y) {
    return static_cast<const std::uint32_t*>(bits)[y * width + x];
}

// The class style, icon and cursor of a window's class.
using ClassLook = std::tuple<LONG_PTR, LONG_PTR, LONG_PTR>;
inline ClassLook ClassLookOf(HWND window) {
    return ClassLook{GetClassLongPtrW(window, GCL_STYLE), GetClassLongPtrW(window, GCLP_HICON),
                     GetClassLongPtrW(window, GCLP_HCURSOR)};
}
// What a class registered with this style, icon resource of the program (0
// for none) and system cursor shows.
inline ClassLook RegisteredClassLook(UINT style, WORD iconId, const wchar_t* cursor) {
    const HICON icon = iconId ? LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId)) : nullptr;
    return ClassLook{static_cast<LONG_PTR>(style), reinterpret_cast<LONG_PTR>(icon),
                     reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, cursor))};
}

// Where the two strokes of a card's close button cross, in window coordinates
// of a card of the given width at (margin, margin): that pixel is all button.
inline POINT CloseButtonCross(int cardWidth, int margin) { return POINT{margin + cardWidth - 28, margin + 29}; }

}  // namespace testing_support
