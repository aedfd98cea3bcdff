/*
 * Maps mouse messages to actions, with one flag carried from a double click to its closing
 * release.
 */
#include "app/tray_clicks.h"

namespace {
constexpr unsigned kLButtonUp = 0x0202;
constexpr unsigned kLButtonDblClk = 0x0203;
constexpr unsigned kRButtonUp = 0x0205;
}  // namespace

TrayAction TrayClickFilter::OnMessage(unsigned mouseMessage) {
    switch (mouseMessage) {
        case kRButtonUp:
            return TrayAction::OpenMenu;
        case kLButtonUp:
            if (swallowNextRelease) {
                swallowNextRelease = false;
                return TrayAction::None;
            }
            return TrayAction::Toggle;
        case kLButtonDblClk:
            // On a shown window the first release hides it, this shows it, and the flag voids the
            // last release.
            swallowNextRelease = true;
            return TrayAction::Show;
        default:
            return TrayAction::None;
    }
}
