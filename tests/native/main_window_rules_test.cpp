/*
 * Runs a tray click filter and a startup device lookup through tables of inputs and expected
 * results. The click steps share one filter, so their order is part of the test, while each
 * startup case is an independent call on the same device list.
 */
#include <gtest/gtest.h>

#include "app/startup_source.h"
#include "app/tray_clicks.h"

namespace {

TEST(TrayClicks, DoubleClickLeavesTheWindowShown) {
    // The notification area sends release, double click, release.
    struct Step {
        unsigned message;
        TrayAction action;
    };
    // 0x0205 is the right button's release, which opens the menu; 0x0200 is mere mouse movement
    // and must do nothing.
    const Step sequence[] = {
        {0x0202, TrayAction::Toggle},  // first release: hides a shown window
        {0x0203, TrayAction::Show},    // double click: shows it
        {0x0202, TrayAction::None},    // the release that completes it is ignored
        {0x0202, TrayAction::Toggle},  // a later single click toggles again
        {0x0205, TrayAction::OpenMenu}, {0x0200, TrayAction::None},
    };
    TrayClickFilter filter;
    for (const Step& s : sequence) EXPECT_EQ(filter.OnMessage(s.message), s.action) << s.message;
}

TEST(StartupSource, Cases) {
    const DeviceList devices = {{L"render-a", L"A", true}, {L"render-b", L"B", true}, {L"capture-c", L"C", false}};
    struct Case {
        const char* what;
        const wchar_t* source;
        const wchar_t* playback;
        const wchar_t* recording;
        // Index into devices, or -1 when no device is chosen.
        int want;
    };
    const Case cases[] = {
        {"configured source", L"capture-c", L"render-a", L"capture-c", 2},
        {"configured source is gone: nothing, no fallback", L"gone", L"render-a", L"capture-c", -1},
        {"default playback", L"", L"render-b", L"capture-c", 1},
        {"no default playback: default recording", L"", L"", L"capture-c", 2},
        {"default playback not in the list: no recording fallback", L"", L"render-x", L"capture-c", -1},
        {"nothing at all", L"", L"", L"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindStartupSource(devices, c.source, c.playback, c.recording), c.want) << c.what;
    // With no devices, even a named default playback finds no match.
    EXPECT_EQ(FindStartupSource({}, L"", L"render-a", L""), -1);
}

}  // namespace
