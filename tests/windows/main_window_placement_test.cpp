// The real CreateMainWindow among the monitors it is given: the saved place
// is kept where the window meets a monitor's work area, else the window is
// centred on the primary work area; and the program's own monitor list.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/startup.h"
#include "core/app_settings.h"

namespace {

// Unlike Xvfb's one screen: a primary whose work area does not start at
// (0,0), a smaller monitor to its right and one on its left reaching above
// it, listed before the primary.
const MonitorWorkArea Primary{{100, 40, 2020, 1080}, true};
const MonitorWorkArea Right{{2020, 40, 3300, 760}, false};
const MonitorWorkArea Left{{-1180, -260, 100, 764}, false};

TEST(MainWindowPlacement, SavedPlaceOnAMonitorElseCentredOnThePrimary) {
    const int w = 760, h = 360;
    const int cx = 100 + (1920 - w) / 2, cy = 40 + (1040 - h) / 2;
    const std::vector<MonitorWorkArea> all{Left, Primary, Right};
    struct Case {
        const char* what;
        std::vector<MonitorWorkArea> monitors;
        int x, y;
        int wantX, wantY;
    };
    const Case cases[] = {
        {"on the right monitor", all, 2200, 100, 2200, 100},
        {"on the left monitor, above the primary", all, -1000, -200, -1000, -200},
        {"gap below the right monitor", all, 2200, 800, cx, cy},
        {"right monitor removed", {Left, Primary}, 2200, 100, cx, cy},
        {"unset", all, -1, -1, cx, cy},
    };
    AppSettings& s = GetSettings();
    s.windowWidth = w;
    s.windowHeight = h;
    for (const Case& c : cases) {
        s.windowX = c.x;
        s.windowY = c.y;
        const HWND window = CreateMainWindow(GetModuleHandleW(nullptr), [&] { return c.monitors; });
        ASSERT_NE(window, nullptr) << c.what;
        EXPECT_EQ(MainWindowHandle, window);
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_EQ(r.left, c.wantX) << c.what;
        EXPECT_EQ(r.top, c.wantY) << c.what;
        EXPECT_EQ(r.right - r.left, w) << c.what;
        EXPECT_EQ(r.bottom - r.top, h) << c.what;
        EXPECT_FALSE(IsWindowVisible(window)) << c.what;
        DestroyWindow(window);
        MainWindowHandle = nullptr;
    }
}

// Xvfb's one monitor: its work area, marked primary.
TEST(MainWindowPlacement, TheProgramsListHoldsThePrimaryWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const std::vector<MonitorWorkArea> monitors = ListMonitorWorkAreas();
    ASSERT_EQ(monitors.size(), static_cast<size_t>(GetSystemMetrics(SM_CMONITORS)));
    int primaries = 0;
    for (const MonitorWorkArea& m : monitors) {
        if (!m.primary) continue;
        ++primaries;
        EXPECT_EQ(m.work.left, work.left);
        EXPECT_EQ(m.work.top, work.top);
        EXPECT_EQ(m.work.right, work.right);
        EXPECT_EQ(m.work.bottom, work.bottom);
    }
    EXPECT_EQ(primaries, 1);
}

}  // namespace
