// The program's popup menu: a layered, non-activating, topmost tool window
// owned by the main window, drawn with the renderer's shared Direct2D and
// DirectWrite factories. It opens at a screen point, highlights the row under
// the pointer, and is destroyed whenever it closes. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>

#include "ui/svg_icon.h"

constexpr wchar_t kMenuWindowClass[] = L"TonfelSpectrumMenu";

extern HWND MenuWindowHandle;  // the open menu, null when none
extern int MenuHoverRow;       // row under the pointer, -1 none; the row a click acts on
extern bool MenuHeaderHot;     // pointer over the header link
extern bool MenuArmed;         // the pointer was well inside; leaving now closes the menu
extern bool MenuClassRegistered;

// The menu's icons, built on first draw with SharedD2DFactory.
extern SvgIcon MenuHeaderIcon;
extern SvgIcon MenuSettingsIcon;
extern SvgIcon MenuLockIcon;
extern SvgIcon MenuToolsIcon;
extern SvgIcon MenuHelpIcon;
extern SvgIcon MenuFeedbackIcon;
extern SvgIcon MenuAboutIcon;
extern SvgIcon MenuExitIcon;

// Drops the icons' geometries; at exit, before the shared factory goes.
void ReleaseMenuIconGeometries();

// Openers of the settings, peripheral tools and about windows, set by the
// code that brings those windows. A row whose opener is null only closes the
// menu. openTools is called only while the cloud answer offers the catalogue.
struct MenuWindowOpeners {
    void (*openSettings)() = nullptr;
    void (*openTools)() = nullptr;
    void (*openAbout)() = nullptr;
};
extern MenuWindowOpeners MenuOpeners;

// Closes an open menu and opens a new one with its panel at the point
// (screen coordinates), kept inside the monitor's work area.
void OpenMenuAt(POINT point);

// Destroys the open menu, if any; its WM_DESTROY resets the state.
void CloseMenu();

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws shadow, panel, header and rows for a width x height window buffer
// into a target between BeginDraw and EndDraw; the transform is identity
// afterwards. Used by the menu's paint.
void DrawMenu(ID2D1RenderTarget* target, int width, int height);
