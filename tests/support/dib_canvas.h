// A top-down 32-bit DIB selected into a memory DC, for frames rendered in tests.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

struct CanvasPixel {
    int r, g, b, a;  // premultiplied, as the DIB holds them
};

class DibCanvas {
public:
    DibCanvas(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~DibCanvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    void Fill(std::uint32_t value) { std::fill(bits_, bits_ + w_ * h_, value); }
    const std::uint32_t* bits() const { return bits_; }
    // 0xAARRGGBB, premultiplied.
    std::uint32_t Value(int x, int y) const { return bits_[y * w_ + x]; }
    CanvasPixel At(int x, int y) const {
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        const std::uint32_t v = bits_[y * w_ + x];
        return CanvasPixel{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)};
    }
    // The pixel with the brightest red, green or blue value in the square of
    // the given half side around (x, y), clipped to the canvas.
    CanvasPixel Brightest(int x, int y, int half) const {
        CanvasPixel best{0, 0, 0, 0};
        int bestValue = -1;
        for (int yy = std::max(0, y - half); yy <= std::min(h_ - 1, y + half); ++yy)
            for (int xx = std::max(0, x - half); xx <= std::min(w_ - 1, x + half); ++xx) {
                const CanvasPixel p = At(xx, yy);
                const int v = std::max({p.r, p.g, p.b});
                if (v > bestValue) {
                    bestValue = v;
                    best = p;
                }
            }
        return best;
    }
    // Each channel's largest value in the square of the given half side around
    // the pixel nearest to (x, y).
    CanvasPixel Around(float x, float y, int half = 1) const {
        CanvasPixel best{0, 0, 0, 0};
        const int cx = static_cast<int>(std::lround(x));
        const int cy = static_cast<int>(std::lround(y));
        for (int yy = cy - half; yy <= cy + half; ++yy)
            for (int xx = cx - half; xx <= cx + half; ++xx) {
                const CanvasPixel p = At(xx, yy);
                best.r = std::max(best.r, p.r);
                best.g = std::max(best.g, p.g);
                best.b = std::max(best.b, p.b);
                best.a = std::max(best.a, p.a);
            }
        return best;
    }
    // Brightest red, green or blue value in [x0, x1) x [y0, y1).
    int MaxChannel(int x0, int y0, int x1, int y1) const {
        int best = 0;
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
                const CanvasPixel p = At(x, y);
                best = std::max({best, p.r, p.g, p.b});
            }
        return best;
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};
