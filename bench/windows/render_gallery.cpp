// Renders every style that has a routine at 760 x 360 from a fixed spectrum,
// once per colour mode the style offers, into PNG files, plus one frame with
// the overlays (arrows, grip, banner) shown.
//
//   render_gallery <output folder> [time in seconds] [--all-modes]
//     --all-modes   every style in each of the three colour modes, also those
//                   the style does not offer (for comparing two builds)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/fixed_spectrum.h"
#include "bench/windows/png_file.h"
#include "core/app_settings.h"
#include "core/app_strings.h"
#include "core/catalogue.h"
#include "render/spectrum_renderer.h"

namespace {

constexpr int kW = 760;
constexpr int kH = 360;

// Premultiplied BGRA of the back buffer to straight RGBA.
std::vector<std::uint8_t> ReadPixels(HDC dc) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kW) * kH * 4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(dc, SpectrumBackBuffer.bitmap, 0, kH, bgra.data(), &info, DIB_RGB_COLORS);
    std::vector<std::uint8_t> rgba(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        const int a = bgra[i + 3];
        auto straight = [a](int v) { return a == 0 ? 0 : std::min(255, (v * 255 + a / 2) / a); };
        rgba[i] = static_cast<std::uint8_t>(straight(bgra[i + 2]));
        rgba[i + 1] = static_cast<std::uint8_t>(straight(bgra[i + 1]));
        rgba[i + 2] = static_cast<std::uint8_t>(straight(bgra[i]));
        rgba[i + 3] = static_cast<std::uint8_t>(a);
    }
    return rgba;
}

std::wstring Widen(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    bool allModes = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-modes") == 0)
            allModes = true;
        else
            args.push_back(argv[i]);
    }
    if (args.empty()) {
        std::printf("usage: render_gallery <output folder> [time in seconds] [--all-modes]\n");
        return 2;
    }
    const std::wstring folder = Widen(args[0]);
    const float t = args.size() > 1 ? static_cast<float>(std::atof(args[1])) : 2.5f;
    CreateDirectoryW(folder.c_str(), nullptr);

    LoadAppStrings(GetModuleHandleW(nullptr));
    LoadFixedSpectrum();
    GetSettings() = AppSettings();

    const HDC screen = GetDC(nullptr);
    if (!EnsureBackBuffer(screen, kW, kH)) {
        std::printf("no back buffer\n");
        return 1;
    }
    const HDC dc = SpectrumBackBuffer.memoryDc;
    int written = 0;
    auto save = [&](const std::wstring& name) {
        if (png_file::Write(folder + L"\\" + name, kW, kH, ReadPixels(dc)))
            ++written;
        else
            std::printf("could not write %ls\n", name.c_str());
    };

    for (int style = 0; style < kStyleCount; ++style) {
        if (!StyleRoutineFor(style)) continue;
        GetSettings().styleId = style;
        GetSettings().ApplyStyleDefaultPalette(style);
        const std::vector<int> modes = allModes ? std::vector<int>{0, 1, 2} : ColorModesForStyle(style);
        for (int mode : modes) {
            GetSettings().spectrumColorMode = mode;
            RenderSpectrum(dc, kW, kH, t);
            wchar_t name[64];
            std::swprintf(name, 64, L"style-%02d-mode%d.png", style, mode);
            save(name);
        }
    }

    // Overlays on style 0: pointer inside over the left arrow, banner shown.
    GetSettings() = AppSettings();
    MouseInside = true;
    HoveredArrow = 1;
    StyleBannerDeadline = GetTickCount64() + 60000;
    RenderSpectrum(dc, kW, kH, t);
    save(L"overlays.png");

    FreeBackBuffer();
    ReleaseDC(nullptr, screen);
    std::printf("%d images in %s\n", written, args[0]);
    return written > 0 ? 0 : 1;
}
