// What the custom windows share in their making: a window class registered
// once per process, and the window's object, made by its opener, passed as the
// creation parameter and kept in GWLP_USERDATA from WM_NCCREATE on. The
// windows that own their object free it on WM_NCDESTROY. UI thread only.
#pragma once

#include <windows.h>

#include <memory>

// Registers the class of the given name and procedure for the instance, with
// the class icon of that resource id (none for 0), the class style and
// cursor, and no background brush, unless a class of that name is registered
// there already, by an earlier call or by anyone else. A failure is not
// reported; the next call tries again.
void RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, WORD iconId = 0,
                             UINT style = 0, const wchar_t* cursor = IDC_ARROW);

// The object kept in the window's user data; null before WM_NCCREATE.
template <typename Object>
Object* BoundWindowObject(HWND window) {
    return reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Stores the creation parameter of WM_NCCREATE in the window's user data.
void BindCreationParameter(HWND window, LPARAM lParam);

// For the window procedure, on every message: binds the object on WM_NCCREATE
// and returns the bound one, null for the messages that come before.
template <typename Object>
Object* BindWindowObject(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) BindCreationParameter(window, lParam);
    return BoundWindowObject<Object>(window);
}

// CreateWindowExW (no menu) with object as the creation parameter; bound
// tells whether WM_NCCREATE bound it.
HWND CreateWindowWithObject(void* object, bool& bound, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                            DWORD style, int x, int y, int width, int height, HWND owner, HINSTANCE instance);

// Creates a window that owns its object. Once WM_NCCREATE has bound the
// object, the window frees it on WM_NCDESTROY, also when its creation fails
// later; a creation that fails before that frees it here. The window, or null.
template <typename Object>
HWND CreateOwningWindow(std::unique_ptr<Object> object, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                        DWORD style, int x, int y, int width, int height, HWND owner, HINSTANCE instance) {
    Object* made = object.release();
    bool bound = false;
    HWND window =
        CreateWindowWithObject(made, bound, exStyle, className, title, style, x, y, width, height, owner, instance);
    if (!bound) delete made;
    return window;
}
