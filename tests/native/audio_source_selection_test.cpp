/*
 * Checks how an audio endpoint is found by id in a device list and how that choice is kept in the
 * settings. The id identifies an endpoint, while an index is meaningful for one particular list,
 * so a list that is read again needs the index translated through the id. A result of -1 means
 * that nothing is selected. Explicit choice and default choice treat the settings differently: the
 * first stores the id and leaves the index to the caller, the second clears the id and writes the
 * index.
 */
#include <gtest/gtest.h>

#include "audio/source_selection.h"
#include "core/app_settings.h"

namespace {

// The id {render-2} occurs at positions 1 and 3, so a lookup that returned the last match would be
// noticed.
DeviceList Devices() {
    return {{L"{render-1}", L"Speakers", true},
            {L"{render-2}", L"Headphones", true},
            {L"{capture-1}", L"Microphone", false},
            {L"{render-2}", L"Duplicate id", false}};
}

// A null name and an empty one are both replaced by the same placeholder, while a real name comes
// back as it is.
TEST(SourceSelection, EndpointWithoutNameIsListedAsUnnamed) {
    const std::wstring unnamed = L"\u672A\u547D\u540D\u8BBE\u5907";  // "未命名设备"
    EXPECT_EQ(unnamed, EndpointDisplayName(nullptr));
    EXPECT_EQ(unnamed, EndpointDisplayName(L""));
    EXPECT_EQ(L"Speakers (USB)", EndpointDisplayName(L"Speakers (USB)"));
}

// The comparison covers the whole string and its case: a prefix or an upper-case variant is not a
// match. An empty id and an empty list both give -1.
TEST(SourceSelection, FindsFirstExactMatch) {
    const DeviceList list = Devices();
    EXPECT_EQ(0, FindDeviceIndex(list, L"{render-1}"));
    EXPECT_EQ(1, FindDeviceIndex(list, L"{render-2}"));
    EXPECT_EQ(2, FindDeviceIndex(list, L"{capture-1}"));
    EXPECT_EQ(-1, FindDeviceIndex(list, L"{RENDER-1}"));
    EXPECT_EQ(-1, FindDeviceIndex(list, L"{render-1"));
    EXPECT_EQ(-1, FindDeviceIndex(list, L""));
    EXPECT_EQ(-1, FindDeviceIndex({}, L"{render-1}"));
}

TEST(SourceSelection, SelectingStoresIdOnlyWhenListed) {
    const DeviceList list = Devices();
    AppSettings s;
    s.sourceId = L"{old}";
    // The value 3 differs from both results expected below, 2 and -1, so a write to the index by
    // the function would show up.
    s.selectedSourceIndex = 3;
    EXPECT_EQ(2, ApplySourceSelection(s, list, L"{capture-1}"));
    EXPECT_EQ(L"{capture-1}", s.sourceId);
    EXPECT_EQ(3, s.selectedSourceIndex);  // the caller's to set

    EXPECT_EQ(-1, ApplySourceSelection(s, list, L"{gone}"));
    EXPECT_EQ(L"{capture-1}", s.sourceId);
    EXPECT_EQ(3, s.selectedSourceIndex);
}

// The list read again (a device plugged in ahead of the selected one, or
// unplugged): the selection stays on its endpoint, or is dropped with it.
TEST(SourceSelection, SelectionFollowsItsEndpointIntoAListReadAgain) {
    const DeviceList old = {{L"{render-1}", L"Speakers", true}, {L"{capture-1}", L"Microphone", false}};
    const DeviceList plugged = {{L"{render-1}", L"Speakers", true},
                                {L"{render-usb}", L"USB Headset", true},
                                {L"{capture-usb}", L"USB Headset Mic", false},
                                {L"{capture-1}", L"Microphone", false}};
    const DeviceList unplugged = {{L"{render-usb}", L"USB Headset", true}};
    const DeviceList none;
    // The row holds a reference to the fresh list, so the lists are named locals that outlive the
    // table.
    struct Case {
        const char* what;
        const DeviceList& fresh;
        int index;
        int expected;
    };
    // The index is looked up in the old list first: index 1 is {capture-1}, which sits at 3 after
    // two endpoints were inserted before it. Index 2 is past the end of the two-entry old list and
    // must give -1 without being read.
    const Case cases[] = {
        {"recording endpoint moved down", plugged, 1, 3}, {"first entry stays", plugged, 0, 0},
        {"selected endpoint gone", unplugged, 0, -1},     {"nothing selected", plugged, -1, -1},
        {"index beyond the old list", plugged, 2, -1},    {"list now empty", none, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, FollowSourceIndex(old, c.fresh, c.index)) << c.what;
}

// The recording default is considered when the playback id is empty. A playback id that is set but
// not listed gives -1 even though the recording endpoint is present.
TEST(SourceSelection, DefaultSourceCases) {
    struct Case {
        const char* what;
        std::wstring playback;
        std::wstring recording;
        int expected;
    };
    const Case cases[] = {
        {"default playback listed", L"{render-2}", L"{capture-1}", 1},
        {"no default playback: recording", L"", L"{capture-1}", 2},
        {"playback default not listed: no fallback", L"{unplugged}", L"{capture-1}", -1},
        {"neither", L"", L"", -1},
        {"recording default not listed", L"", L"{gone}", -1},
    };
    for (const Case& c : cases) {
        // Fresh settings with an explicit choice for each case, so that clearing the id and
        // replacing index 0 can be observed, also when the result is -1.
        AppSettings s;
        s.sourceId = L"{render-1}";
        s.selectedSourceIndex = 0;
        EXPECT_EQ(c.expected, DefaultDeviceIndex(Devices(), c.playback, c.recording)) << c.what;
        EXPECT_EQ(c.expected, ApplyDefaultSource(s, Devices(), c.playback, c.recording)) << c.what;
        // The default source leaves sourceId empty until the capture start stores the real id.
        EXPECT_EQ(L"", s.sourceId) << c.what;
        EXPECT_EQ(c.expected, s.selectedSourceIndex) << c.what;
    }
}

}  // namespace
