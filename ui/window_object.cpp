/*
 * Registers window classes and ties each new window to its object. A per-thread pointer marks the
 * object as unbound during creation; BindCreationParameter clears it, and CreateWindowWithObject
 * reads the result to tell its caller who must free the object.
 */
#include "ui/window_object.h"

namespace {

// The object made for the window being created on this thread, until
// WM_NCCREATE binds it to the window.
thread_local void* UnboundObject = nullptr;

}  // namespace

void RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, WORD iconId, UINT style,
                             const wchar_t* cursor) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, className, &windowClass)) return;
    // Cleared again so that nothing from the lookup reaches the registration.
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    if (iconId) windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(iconId));
    windowClass.hCursor = LoadCursorW(nullptr, cursor);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

void BindCreationParameter(HWND window, LPARAM lParam) {
    void* object = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    // Compared first, because a window created with another parameter meanwhile must not clear the
    // mark.
    if (object == UnboundObject) UnboundObject = nullptr;
}

HWND CreateWindowWithObject(void* object, bool& bound, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                            DWORD style, int x, int y, int width, int height, HWND owner, HINSTANCE instance) {
    UnboundObject = object;
    HWND window =
        CreateWindowExW(exStyle, className, title, style, x, y, width, height, owner, nullptr, instance, object);
    // A null window alone can't tell whether WM_NCCREATE was reached, and CreateOwningWindow would
    // risk a double delete. Only the address is compared, as the object may be gone by now.
    bound = UnboundObject != object;
    UnboundObject = nullptr;
    return window;
}
