// A borderless layered tool window like the spectrum window, of a class of
// its own, for frames pushed with UpdateLayeredWindow in tests and benchmarks.
#pragma once

#include <windows.h>

inline HWND MakeLayeredWindow(const wchar_t* className, int x, int y, int width, int height, bool shown) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);  // fails harmlessly once the class exists
    const HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, className, L"", WS_POPUP, x, y, width, height,
                                        nullptr, nullptr, wc.hInstance, nullptr);
    if (window && shown) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}
