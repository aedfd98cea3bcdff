// The openers of the peripheral tools and about windows that the popup menu's
// rows call (MenuOpeners, set by InstallWindowOpeners): each passes the
// program's module and the main window, as owner, to its window. UI thread only.
#pragma once

// The tools window with a fresh MakePeripheralToolCallbacks().
void OpenToolsFromMenu();

// The about window with GlobalCloudInfo.
void OpenAboutFromMenu();
