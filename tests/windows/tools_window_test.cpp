// The peripheral tools window driven with window messages and fake network
// operations: opening once, the states of the catalogue request, hover and
// clicks on tiles, downloads with their results, scrolling, and the picture
// its paint leaves in the window's DIB.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/window_openers.h"
#include "cloud/cloud_info.h"
#include "cloud/tools/tools_launch.h"
#include "cloud/tools/tools_layout.h"
#include "cloud/tools/tools_window.h"
#include "core/detached_thread.h"
#include "core/window_messages.h"
#include "core/app_identity.h"
#include "support/dib_canvas.h"
#include "support/dib_render_target.h"
#include "support/test_signer.h"
#include "support/win_test_support.h"
#include "support/window_test_support.h"

namespace {

using testing_support::Bgra;
using testing_support::FileExists;
using testing_support::kSignTimeoutMs;
using testing_support::MakeOwnerWindow;
using testing_support::WaitFor;

// What the fake operations answer. Set before a window is opened; the workers
// only read them.
struct FakeNetwork {
    HANDLE listGate = nullptr;      // manual-reset; the list waits for it
    HANDLE downloadGate = nullptr;  // manual-reset; a download waits for it
    std::vector<PeripheralTool> tools;
    bool listOk = true;
    std::wstring downloadError;   // returned by the download; empty writes the file
    std::wstring downloadSource;  // copied to the target path on success
    std::atomic<int> listCalls{0};
    std::atomic<int> downloadCalls{0};
    std::wstring lastTarget;  // written before downloadCalls counts the call
    // Workers the window started, and those whose job (the operation and the
    // post of its result) has returned.
    std::atomic<int> workersStarted{0};
    std::atomic<int> workersFinished{0};
};
FakeNetwork Net;

// The window's worker starter in these tests: StartDetachedJob, counted.
bool CountingStarter(std::function<void()> job) noexcept {
    ++Net.workersStarted;
    if (StartDetachedJob([job = std::move(job)] {
            job();
            ++Net.workersFinished;
        }))
        return true;
    --Net.workersStarted;
    return false;
}

PeripheralToolCallbacks FakeCallbacks(bool withDownload = true) {
    PeripheralToolCallbacks callbacks;
    callbacks.listTools = [](bool& ok) {
        ++Net.listCalls;
        WaitForSingleObject(Net.listGate, INFINITE);  // the teardown opens it at the latest
        ok = Net.listOk;
        return Net.tools;
    };
    if (withDownload)
        callbacks.downloadTool = [](const PeripheralTool&, const std::wstring& target) {
            Net.lastTarget = target;
            ++Net.downloadCalls;
            WaitForSingleObject(Net.downloadGate, INFINITE);
            if (Net.downloadError.empty()) CopyFileW(Net.downloadSource.c_str(), target.c_str(), FALSE);
            return Net.downloadError;
        };
    return callbacks;
}

std::vector<PeripheralTool> Tools(int n) {
    std::vector<PeripheralTool> out;
    for (int i = 0; i < n; ++i) out.push_back({L"k" + std::to_wstring(i), L"工具" + std::to_wstring(i) + L".exe"});
    return out;
}

bool FailToStart(std::function<void()>) noexcept { return false; }

// A copy of the probe tool whose only icon is 32 x 32 in 24 bits, without
// alpha: red inside a 4-pixel border that its mask leaves transparent.
bool MakeToolWith24BitIcon(const std::wstring& source, const std::wstring& path) {
    if (!CopyFileW(source.c_str(), path.c_str(), FALSE)) return false;
    constexpr int n = 32;
    std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + n * n * 3 + n * 4);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(image.data());
    header->biSize = sizeof *header;
    header->biWidth = n;
    header->biHeight = 2 * n;  // colour and mask
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = n * n * 3 + n * 4;
    BYTE* colour = image.data() + sizeof *header;  // rows of 96 bytes, blue green red
    BYTE* mask = colour + n * n * 3;               // rows of 4 bytes; a set bit is transparent
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (x >= 4 && x < 28 && y >= 4 && y < 28) {
                BYTE* p = colour + (y * n + x) * 3;
                p[0] = 30, p[1] = 30, p[2] = 230;
            } else {
                mask[y * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
#pragma pack(push, 2)
    struct IconGroup {
        WORD reserved, type, count;
        BYTE width, height, colours, reserved2;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const IconGroup group{0, 1, 1, n, n, 0, 0, 1, 24, static_cast<DWORD>(image.size()), 1};
    HANDLE update = BeginUpdateResourceW(path.c_str(), TRUE);  // the probe's own icon goes
    if (!update) return false;
    const WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    const bool ok = UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(1), language, image.data(),
                                    static_cast<DWORD>(image.size())) &&
                    UpdateResourceW(update, RT_GROUP_ICON, MAKEINTRESOURCEW(1), language,
                                    const_cast<IconGroup*>(&group), sizeof group);
    return EndUpdateResourceW(update, !ok) && ok;
}

LPARAM CardPoint(float x, float y) {
    return MAKELPARAM(static_cast<int>(x) + kToolsShadow, static_cast<int>(y) + kToolsShadow);
}

class ToolsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        appData_ = new testing_support::ScratchDir(L"toolswin-appdata");
        SetEnvironmentVariableW(L"APPDATA", appData_->path().c_str());
        AppName = L"Tonfel频谱";
        MakerShortName = L"orvek";
        AccentColor = 0x00F7971F;  // #1F97F7
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        self_ = self;
        // What the fake downloads deliver: a small program with an icon,
        // unsigned or signed.
        probe_ = testing_support::WindowsPathFromEnv(L"TONFEL_PROBE_TOOL");
        signer_ = new testing_support::TestSigner("TonfelWindowTest");
        signedProbe_ = signer_->folder() + L"\\probe-signed.exe";
        signer_->Sign(probe_, signedProbe_);
    }
    static void TearDownTestSuite() {
        delete signer_;
        signer_ = nullptr;
        delete appData_;
        appData_ = nullptr;
        CoUninitialize();
    }
    void SetUp() override {
        ToolsWorkerStarter = CountingStarter;
        owner_ = MakeOwnerWindow();
        ASSERT_NE(owner_, nullptr);
        Net.listGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Net.downloadGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Net.tools = Tools(3);
        Net.listOk = true;
        Net.downloadError.clear();
        Net.downloadSource = self_;  // an unsigned program with an icon
        Net.listCalls = 0;
        Net.downloadCalls = 0;
        folder_ = GetToolsFolder();
        testing_support::DeleteTree(folder_);
        folder_ = GetToolsFolder();
        started_ = appData_->path() + L"\\started.txt";
        DeleteFileW(started_.c_str());
        // The probe tool writes this file when it starts.
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", started_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"TONFEL_TOOL_PROBE", nullptr);
        if (ToolsWindowHandle) DestroyWindow(ToolsWindowHandle);
        EXPECT_EQ(ToolsWindowHandle, nullptr);
        SetEvent(Net.listGate);
        SetEvent(Net.downloadGate);
        // The gates go only once no worker can wait on them any more.
        const bool idle = WaitFor([] { return Net.workersFinished == Net.workersStarted; }, kSignTimeoutMs);
        EXPECT_TRUE(idle) << "a worker is still running";
        if (idle) {
            CloseHandle(Net.listGate);
            CloseHandle(Net.downloadGate);
        }
        ToolsWorkerStarter = StartDetachedJob;
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }

    void Open(bool withDownload = true) {
        OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, FakeCallbacks(withDownload));
        ASSERT_NE(ToolsWindowHandle, nullptr);
    }
    void OpenLoaded(bool withDownload = true) {
        Open(withDownload);
        SetEvent(Net.listGate);
        ASSERT_TRUE(WaitFor([] { return !Object()->loading; }, kSignTimeoutMs));
    }
    static PeripheralToolsWindow* Object() {
        return reinterpret_cast<PeripheralToolsWindow*>(GetWindowLongPtrW(ToolsWindowHandle, GWLP_USERDATA));
    }
    static void Send(UINT message, LPARAM point, WPARAM wParam = 0) {
        SendMessageW(ToolsWindowHandle, message, wParam, point);
    }
    static void Paint() { RedrawWindow(ToolsWindowHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    static Bgra At(int x, int y) {
        return testing_support::BgraAt(Object()->dibBits, kToolsWindowWidth, x + kToolsShadow, y + kToolsShadow);
    }
    static bool Near(Bgra p, int r, int g, int b, int tolerance = 10) {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }
    static bool IsAccent(Bgra p) { return Near(p, 0x1F, 0x97, 0xF7, 16); }
    // The accent at alpha 230 over the tile's fill.
    static bool IsOverlay(Bgra p) { return Near(p, 52, 160, 247, 8); }
    static bool IsWhite(Bgra p) { return Near(p, 255, 255, 255, 3); }
    static LRESULT HitTest(int cardX, int cardY) {
        RECT r{};
        GetWindowRect(ToolsWindowHandle, &r);
        return SendMessageW(ToolsWindowHandle, WM_NCHITTEST, 0,
                            MAKELPARAM(r.left + kToolsShadow + cardX, r.top + kToolsShadow + cardY));
    }
    // Centre of a tile's icon: on the tile, outside its button.
    static LPARAM OnIcon(int index) {
        const RectF tile = ToolTileRect(index, Object()->scrollRows);
        return CardPoint(tile.left + 50, tile.top + 28);
    }
    static LPARAM OnButton(int index) {
        const RectF tile = ToolTileRect(index, Object()->scrollRows);
        return CardPoint(tile.left + 50, tile.top + 50);
    }
    std::wstring ToolPath(int index) const {
        return folder_ + L"\\" + Net.tools[static_cast<size_t>(index)].softwareName;
    }

    // Whether a card pixel is neither the tile fill nor the card's white.
    static bool InkAt(int x, int y) {
        const Bgra p = At(x, y);
        return !Near(p, 248, 247, 251, 6) && !IsWhite(p);
    }
    // Whether the ink of [x0, x1) x [y0, y1) ends in an ellipsis: the ink of its
    // last 8 columns lies within 4 rows (three dots on the baseline), where a
    // glyph cut at the box's edge would fill the line's height.
    static bool InkEndsInDots(int x0, int y0, int x1, int y1, int* firstInk = nullptr, int* lastInk = nullptr) {
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (InkAt(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
        if (firstInk) *firstInk = first;
        if (lastInk) *lastInk = last;
        if (last < 0) return false;
        int top = y1, bottom = -1;
        for (int x = last - 7; x <= last; ++x)
            for (int y = y0; y < y1; ++y)
                if (InkAt(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top < 4;
    }
    // The frame's state message compared with the text drawn by itself, in the
    // same font, colour and box, on a white card.
    static int PixelsUnlikeMessage(const wchar_t* text) {
        ComPtr<ID2D1Factory> d2d;
        ComPtr<IDWriteFactory> dw;
        ComPtr<IDWriteTextFormat> format;
        DibCanvas canvas(kToolsWindowWidth, kToolsWindowHeight);
        ComPtr<ID2D1DCRenderTarget> target;
        ComPtr<ID2D1SolidColorBrush> brush;
        if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                     d2d.put_void())) ||
            FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                       reinterpret_cast<IUnknown**>(dw.put()))) ||
            FAILED(dw->CreateTextFormat(L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                        DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 13.0f, L"zh-cn",
                                        format.put())) ||
            FAILED(BeginDibRenderTarget(d2d.get(), canvas, target)) ||
            FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0.38f, 0.41f, 0.48f, 1.0f), brush.put())))
            return -1;
        format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        target->Clear(D2D1::ColorF(1, 1, 1, 1));
        const float s = static_cast<float>(kToolsShadow);
        target->DrawText(text, static_cast<UINT32>(wcslen(text)), format.get(),
                         D2D1::RectF(24 + s, 245 + s, 536 + s, 280 + s), brush.get());
        if (FAILED(target->EndDraw())) return -1;
        int unlike = 0;
        for (int y = 240; y < 285; ++y)
            for (int x = 24; x < 536; ++x) {
                const CanvasPixel want = canvas.At(x + kToolsShadow, y + kToolsShadow);
                if (!Near(At(x, y), want.r, want.g, want.b, 3)) ++unlike;
            }
        return unlike;
    }

    HWND owner_ = nullptr;
    std::wstring folder_;
    std::wstring started_;  // written by the probe tool when it starts
    static std::wstring self_;
    static std::wstring probe_;
    static std::wstring signedProbe_;
    static testing_support::ScratchDir* appData_;
    static testing_support::TestSigner* signer_;
};
std::wstring ToolsWindowTest::self_;
std::wstring ToolsWindowTest::probe_;
std::wstring ToolsWindowTest::signedProbe_;
testing_support::ScratchDir* ToolsWindowTest::appData_ = nullptr;
testing_support::TestSigner* ToolsWindowTest::signer_ = nullptr;

TEST_F(ToolsWindowTest, OpensOnceAsksForTheCatalogueOnceAndKeepsItsStateWhenHidden) {
    Open();
    HWND first = ToolsWindowHandle;
    wchar_t text[64] = {};
    GetClassNameW(first, text, 64);
    EXPECT_STREQ(text, L"TonfelSpectrumPeripheralTools");
    EXPECT_EQ(testing_support::ClassLookOf(first), testing_support::RegisteredClassLook(0, 0, IDC_ARROW));
    GetWindowTextW(first, text, 64);
    EXPECT_STREQ(text, L"周边工具");
    EXPECT_EQ(GetWindow(first, GW_OWNER), owner_);
    EXPECT_EQ(
        GetWindowLongPtrW(first, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
        WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_EQ(r.right - r.left, 580);
    EXPECT_EQ(r.bottom - r.top, 470);
    EXPECT_TRUE(Object()->loading);

    // the first paint has already shown the loading state: spinner at step 0
    ASSERT_NE(Object()->dibBits, nullptr);
    EXPECT_TRUE(IsAccent(At(280, 225)));
    EXPECT_TRUE(Near(At(210, 225), 224, 230, 240, 4));
    EXPECT_TRUE(Near(At(350, 225), 224, 230, 240, 4));
    // and the spinner moves on its timer
    EXPECT_TRUE(WaitFor([] { return Object()->spinnerStep != 0; }, kSignTimeoutMs));

    SetEvent(Net.listGate);
    ASSERT_TRUE(WaitFor([] { return !Object()->loading; }, kSignTimeoutMs));
    EXPECT_FALSE(Object()->loadFailed);
    ASSERT_EQ(Object()->tools.size(), 3u);
    EXPECT_EQ(Object()->tools[2].softwareName, L"工具2.exe");

    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(first));
    const int workers = Net.workersStarted;
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, PeripheralToolCallbacks{});
    EXPECT_EQ(ToolsWindowHandle, first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(Object()->tools.size(), 3u);
    EXPECT_TRUE(static_cast<bool>(Object()->callbacks.downloadTool));  // the second record was dropped
    Send(WM_LBUTTONUP, CardPoint(530, 28));                            // close button
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(Net.workersStarted, workers);  // no second request, on a worker or not
    EXPECT_EQ(Net.listCalls, 1);
}

TEST_F(ToolsWindowTest, FailedAndEmptyCataloguesShowTheirMessageWithoutSpinner) {
    Net.listOk = false;
    OpenLoaded();
    EXPECT_TRUE(Object()->loadFailed);
    Paint();
    EXPECT_TRUE(IsWhite(At(280, 225)));  // no spinner
    EXPECT_TRUE(IsWhite(At(210, 225)));
    EXPECT_EQ(PixelsUnlikeMessage(L"云端工具读取失败"), 0);
    EXPECT_GT(PixelsUnlikeMessage(L"暂无可用工具"), 20);
    // tiles of a failed answer are neither shown nor clickable; reopening does not retry
    const int workers = Net.workersStarted;
    Send(WM_LBUTTONUP, CardPoint(80, 110));
    EXPECT_EQ(Net.workersStarted, workers);
    EXPECT_EQ(Net.downloadCalls, 0);
    SendMessageW(ToolsWindowHandle, WM_CLOSE, 0, 0);
    Open();
    EXPECT_EQ(Net.workersStarted, workers);
    EXPECT_EQ(Net.listCalls, 1);
    EXPECT_TRUE(Object()->loadFailed);
}

TEST_F(ToolsWindowTest, AnEmptyCatalogueSaysThatNoToolIsOffered) {
    Net.tools.clear();
    OpenLoaded();
    EXPECT_FALSE(Object()->loadFailed);
    Paint();
    EXPECT_TRUE(IsWhite(At(280, 225)));  // no spinner
    EXPECT_TRUE(IsWhite(At(210, 225)));
    EXPECT_EQ(PixelsUnlikeMessage(L"暂无可用工具"), 0);
    EXPECT_GT(PixelsUnlikeMessage(L"云端工具读取失败"), 20);
    EXPECT_GT(PixelsUnlikeMessage(L""), 20);  // something is written at all
}

TEST_F(ToolsWindowTest, HoverFindsTileAndButtonAndLeaveClearsThem) {
    Net.tools = Tools(5);
    OpenLoaded();
    Send(WM_MOUSEMOVE, OnIcon(1));
    EXPECT_EQ(Object()->hotTile, 1);
    EXPECT_EQ(Object()->hotButtonTile, -1);
    Send(WM_MOUSEMOVE, OnButton(4));
    EXPECT_EQ(Object()->hotTile, 4);
    EXPECT_EQ(Object()->hotButtonTile, 4);
    EXPECT_TRUE(Object()->trackingMouse);
    Send(WM_MOUSEMOVE, CardPoint(135, 100));  // between two tiles
    EXPECT_EQ(Object()->hotTile, -1);
    // The close button turns red under the pointer, and grey again.
    const POINT cross = testing_support::CloseButtonCross(static_cast<int>(kToolsCardWidth), kToolsShadow);
    Send(WM_MOUSEMOVE, CardPoint(530, 28));
    EXPECT_TRUE(Object()->closeHot);
    Paint();
    EXPECT_EQ(testing_support::PixelValue(Object()->dibBits, kToolsWindowWidth, cross.x, cross.y), 0xFFDC2626u);
    Send(WM_MOUSELEAVE, 0);
    EXPECT_FALSE(Object()->closeHot);
    EXPECT_FALSE(Object()->trackingMouse);
    EXPECT_EQ(Object()->hotTile, -1);
    Paint();
    EXPECT_EQ(testing_support::PixelValue(Object()->dibBits, kToolsWindowWidth, cross.x, cross.y), 0xFF6B7784u);
}

TEST_F(ToolsWindowTest, GridPaintShowsTilesHoverButtonAndScrollbarOnlyWithMoreThanThreeRows) {
    Net.tools = Tools(12);
    OpenLoaded();
    Paint();
    EXPECT_TRUE(Near(At(40, 150), 248, 247, 251, 3));  // tile 0's fill
    EXPECT_TRUE(IsWhite(At(140, 150)));                // the gap after it
    bool iconDrawn = false;                            // default icon in grey
    for (int y = 102; y < 134 && !iconDrawn; ++y)
        for (int x = 64; x < 96 && !iconDrawn; ++x) iconDrawn = At(x, y).r < 200;
    EXPECT_TRUE(iconDrawn);
    EXPECT_TRUE(IsWhite(At(539, 100)));  // no scroll bar

    // The button of tile 0 is (42, 119)-(118, 145). Its 1-pixel outline when
    // hot straddles each edge: it changes the pixel outside the edge, the one
    // inside, or both (antialiased), from the overlay and the white face.
    struct EdgePair {
        POINT outside, inside;
    };
    const EdgePair edges[] = {
        {{41, 132}, {42, 132}}, {{118, 132}, {117, 132}}, {{80, 118}, {80, 119}}, {{62, 145}, {62, 144}}};
    Send(WM_MOUSEMOVE, OnIcon(0));  // hovered, the button not hot
    Paint();
    std::vector<Bgra> plain;
    for (const EdgePair& e : edges) {
        EXPECT_TRUE(IsOverlay(At(e.outside.x, e.outside.y))) << e.outside.x << "," << e.outside.y;
        EXPECT_TRUE(IsWhite(At(e.inside.x, e.inside.y))) << e.inside.x << "," << e.inside.y;
        plain.push_back(At(e.outside.x, e.outside.y));
        plain.push_back(At(e.inside.x, e.inside.y));
    }
    Send(WM_MOUSEMOVE, OnButton(0));
    Paint();
    EXPECT_TRUE(IsOverlay(At(35, 170)));  // the overlay
    EXPECT_TRUE(IsWhite(At(46, 123)));    // the button's face
    for (size_t i = 0; i < std::size(edges); ++i) {
        int change = 0;
        for (int side = 0; side < 2; ++side) {
            const POINT p = side == 0 ? edges[i].outside : edges[i].inside;
            const Bgra now = At(p.x, p.y);
            const Bgra before = plain[2 * i + side];
            change += std::abs(now.r - before.r) + std::abs(now.g - before.g) + std::abs(now.b - before.b);
            EXPECT_LE(now.r, before.r) << p.x << "," << p.y;  // towards the accent colour
        }
        EXPECT_GE(change, 20) << "edge " << i;
    }

    SendMessageW(ToolsWindowHandle, WM_TOOLS_LOADED, 0, reinterpret_cast<LPARAM>(new ToolListResult{true, Tools(13)}));
    Paint();
    EXPECT_FALSE(IsWhite(At(539, 100)));  // the thumb
}

TEST_F(ToolsWindowTest, ClickDownloadsAnAbsentToolAndStartsItOnlyAfterItsSignatureVerifies) {
    Net.tools[0].softwareName = L"探针安装.exe";  // looks like an installer: no desktop shortcut
    OpenLoaded();
    Send(WM_LBUTTONUP, OnIcon(0));  // anywhere on the tile
    ASSERT_TRUE(WaitFor([] { return Net.downloadCalls == 1; }, kSignTimeoutMs));
    EXPECT_TRUE(Object()->downloading);
    EXPECT_EQ(Object()->downloadingTile, 0);
    EXPECT_EQ(Net.lastTarget, ToolPath(0));
    Paint();
    EXPECT_TRUE(IsOverlay(At(35, 170)));  // the download overlay

    // a second click waits for the first download
    Send(WM_LBUTTONUP, OnButton(1));
    EXPECT_EQ(Object()->statusText, L"已有下载任务，请稍候");
    Send(WM_MOUSEMOVE, OnButton(1));
    EXPECT_EQ(Object()->hotTile, 1);
    EXPECT_EQ(Object()->hotButtonTile, -1);  // never hot while a download runs
    Paint();
    EXPECT_TRUE(IsWhite(At(176, 123)));  // tile 1 shows its button
    EXPECT_TRUE(IsWhite(At(172, 132)));  // without the outline of a hot button
    EXPECT_TRUE(IsOverlay(At(171, 132)));
    // the downloading tile, hovered, shows only its overlay and text
    Send(WM_MOUSEMOVE, OnButton(0));
    EXPECT_EQ(Object()->hotTile, 0);
    Paint();
    EXPECT_TRUE(IsOverlay(At(46, 123)));
    bool label = false;  // "下载中…" in white across the middle
    for (int x = 50; x < 110 && !label; ++x) label = IsWhite(At(x, 128)) || IsWhite(At(x, 130));
    EXPECT_TRUE(label);

    // finishes while the window is hidden: the (unsigned) tool is checked,
    // refused and deleted, so that its tile offers the download again
    SendMessageW(ToolsWindowHandle, WM_CLOSE, 0, 0);
    SetEvent(Net.downloadGate);
    ASSERT_TRUE(WaitFor([] { return !Object()->downloading; }, kSignTimeoutMs));
    EXPECT_EQ(Object()->downloadingTile, -1);
    EXPECT_EQ(Object()->statusText, kToolSignatureFailedText);
    EXPECT_FALSE(FileExists(ToolPath(0)));
    // the status line goes after two seconds
    EXPECT_TRUE(WaitFor([] { return Object()->statusText.empty(); }, kSignTimeoutMs));

    // the next click downloads again; a signed tool starts at once
    ASSERT_TRUE(FileExists(signedProbe_)) << "the probe tool could not be signed";
    Net.downloadSource = signedProbe_;
    OpenPeripheralToolsWindow(GetModuleHandleW(nullptr), owner_, PeripheralToolCallbacks{});
    Paint();  // tile 0's file is absent: cached without an icon
    Send(WM_LBUTTONUP, OnIcon(0));
    ASSERT_TRUE(WaitFor([] { return Net.downloadCalls == 2 && !Object()->downloading; }, kSignTimeoutMs));
    EXPECT_EQ(Object()->statusText, L"");
    EXPECT_TRUE(WaitFor([&] { return FileExists(started_); }, kSignTimeoutMs));
    EXPECT_TRUE(FileExists(ToolPath(0)));
    // the icon cache was emptied; the next paint reads the new file's own icon
    Paint();
    bool found = false;
    for (const ToolIconCacheEntry& entry : Object()->iconCache)
        if (entry.path == ToolPath(0)) found = entry.bitmap.get() != nullptr;
    EXPECT_TRUE(found);

    // a present file is started without another download
    DeleteFileW(started_.c_str());
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_EQ(Object()->statusText, L"");
    EXPECT_TRUE(WaitFor([&] { return FileExists(started_); }, kSignTimeoutMs));
    EXPECT_EQ(Net.downloadCalls, 2);
}

TEST_F(ToolsWindowTest, AToolThatFailsItsCheckWhenOpenedIsRemovedAndOffersTheDownloadAgain) {
    CopyFileW(self_.c_str(), ToolPath(1).c_str(), FALSE);  // unsigned, already in the tools folder
    SetEvent(Net.downloadGate);
    OpenLoaded();
    const int workers = Net.workersStarted;
    Send(WM_LBUTTONUP, OnIcon(1));
    EXPECT_EQ(Object()->statusText, kToolSignatureFailedText);
    EXPECT_FALSE(FileExists(ToolPath(1)));
    EXPECT_EQ(Net.workersStarted, workers);  // no download
    EXPECT_EQ(Net.downloadCalls, 0);
    Send(WM_LBUTTONUP, OnIcon(1));
    EXPECT_TRUE(WaitFor([] { return Net.downloadCalls == 1; }, kSignTimeoutMs));
}

TEST_F(ToolsWindowTest, WorkersThatCannotStartEndInTheFailureStates) {
    ToolsWorkerStarter = FailToStart;
    Open();
    EXPECT_FALSE(Object()->loading);
    EXPECT_TRUE(Object()->loadFailed);
    Paint();
    EXPECT_EQ(PixelsUnlikeMessage(L"云端工具读取失败"), 0);
    EXPECT_EQ(Net.listCalls, 0);
    DestroyWindow(ToolsWindowHandle);

    ToolsWorkerStarter = CountingStarter;
    OpenLoaded();
    ToolsWorkerStarter = FailToStart;
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_FALSE(Object()->downloading);
    EXPECT_EQ(Object()->downloadingTile, -1);
    EXPECT_EQ(Object()->statusText, kToolDownloadStartFailedText);
    EXPECT_EQ(Net.downloadCalls, 0);
    // the next click tries again
    ToolsWorkerStarter = CountingStarter;
    SetEvent(Net.downloadGate);
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_TRUE(WaitFor([] { return Net.downloadCalls == 1; }, kSignTimeoutMs));
}

TEST_F(ToolsWindowTest, AToolIconWithoutAlphaIsDrawnOpaqueInsideItsMask) {
    ASSERT_TRUE(MakeToolWith24BitIcon(probe_, ToolPath(0)));
    OpenLoaded();
    Paint();
    // tile 0's icon box is (64, 102)-(96, 134)
    const Bgra centre = At(80, 118);
    EXPECT_TRUE(Near(centre, 230, 30, 30, 16)) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_TRUE(Near(At(65, 103), 248, 247, 251, 3));  // the masked border shows the tile
    EXPECT_TRUE(Near(At(94, 132), 248, 247, 251, 3));
}

TEST_F(ToolsWindowTest, ALongToolNameIsCutWithAnEllipsisInsideItsBox) {
    Net.tools = {{L"k", std::wstring(40, L'鑫') + L".exe"}};
    OpenLoaded();
    Paint();
    // tile 0's name box is (36, 144)-(124, 166), inside the tile's border
    int first = -1, last = -1;
    EXPECT_TRUE(InkEndsInDots(32, 144, 128, 166, &first, &last)) << first << " " << last;
    EXPECT_GE(first, 37);
    EXPECT_LE(last, 123);
    EXPECT_GT(last, 100);  // the cut name fills its box
}

TEST_F(ToolsWindowTest, DownloadFailuresShowTheirTextAndUnsafeNamesAreNeverFetched) {
    Net.tools = {{L"a", L"..\\evil.exe"}, {L"b", L"好工具.exe"}, {L"c", L"CON.exe"}};
    Net.downloadError = L"文件下载失败: 连接被拒绝";
    SetEvent(Net.downloadGate);
    OpenLoaded();
    Send(WM_LBUTTONUP, OnIcon(0));
    EXPECT_EQ(Object()->statusText, L"仅支持 EXE 工具");
    Send(WM_LBUTTONUP, OnIcon(2));
    EXPECT_EQ(Object()->statusText, L"仅支持 EXE 工具");
    EXPECT_FALSE(Object()->downloading);
    Paint();  // unsafe names are drawn, never probed on disk

    Send(WM_LBUTTONUP, OnIcon(1));
    ASSERT_TRUE(WaitFor([] { return Net.downloadCalls == 1 && !Object()->downloading; }, kSignTimeoutMs));
    EXPECT_EQ(Object()->statusText, L"文件下载失败: 连接被拒绝");
    EXPECT_FALSE(FileExists(folder_ + L"\\好工具.exe"));
}

TEST_F(ToolsWindowTest, WithoutADownloadOperationTheStatusSaysSo) {
    OpenLoaded(false);
    Send(WM_LBUTTONUP, OnButton(2));
    ASSERT_TRUE(WaitFor([] { return !Object()->downloading; }, kSignTimeoutMs));
    EXPECT_EQ(Object()->statusText, L"下载功能未配置");
}

TEST_F(ToolsWindowTest, WheelAndThumbScrollWithinTheRange) {
    Net.tools = Tools(13);
    OpenLoaded();
    const int workers = Net.workersStarted;
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(-240)));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 1.0f);
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(60)));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 0.5f);
    // scrolled half a row: a point above the grid area does not hit tile 0
    Send(WM_LBUTTONUP, CardPoint(80, 78));
    EXPECT_EQ(Net.workersStarted, workers);
    EXPECT_EQ(Net.downloadCalls, 0);

    // press on the track below the thumb: its middle jumps to the pointer
    Send(WM_MOUSEWHEEL, 0, MAKEWPARAM(0, static_cast<WORD>(120)));
    Send(WM_LBUTTONDOWN, CardPoint(539, 82 + 300));
    EXPECT_TRUE(Object()->draggingThumb);
    EXPECT_FLOAT_EQ(Object()->thumbGrabOffset, 127.5f);
    EXPECT_FLOAT_EQ(Object()->scrollRows, 1.0f);  // clamped at the end
    Send(WM_MOUSEMOVE, CardPoint(539, 82 + 127 + 42));
    EXPECT_NEAR(Object()->scrollRows, 41.5f / 85.0f, 0.001f);
    Send(WM_MOUSEMOVE, CardPoint(539, 0));
    EXPECT_FLOAT_EQ(Object()->scrollRows, 0.0f);
    Send(WM_LBUTTONUP, CardPoint(539, 0));
    EXPECT_FALSE(Object()->draggingThumb);
    EXPECT_EQ(Net.workersStarted, workers);
    EXPECT_EQ(Net.downloadCalls, 0);
}

TEST_F(ToolsWindowTest, HitTestDragsTheCardOutsideGridAndButtons) {
    OpenLoaded();
    EXPECT_EQ(HitTest(-3, 100), HTTRANSPARENT);
    EXPECT_EQ(HitTest(300, 30), HTCAPTION);
    EXPECT_EQ(HitTest(530, 28), HTCLIENT);
    EXPECT_EQ(HitTest(100, 100), HTCLIENT);
    EXPECT_EQ(HitTest(540, 300), HTCLIENT);
    EXPECT_EQ(HitTest(300, 430), HTCAPTION);
}

TEST_F(ToolsWindowTest, MenuOpenerUsesTheRealServiceWhichIsSilentWithoutTheCatalogue) {
    MainWindowHandle = owner_;
    GlobalCloudInfo = CloudInitInfo{};  // catalogue not offered: the list fails at once
    OpenToolsFromMenu();
    ASSERT_NE(ToolsWindowHandle, nullptr);
    EXPECT_EQ(GetWindow(ToolsWindowHandle, GW_OWNER), owner_);
    EXPECT_TRUE(WaitFor([] { return !Object()->loading; }, kSignTimeoutMs));
    EXPECT_TRUE(Object()->loadFailed);
    EXPECT_TRUE(Object()->tools.empty());
    MainWindowHandle = nullptr;
}

}  // namespace
