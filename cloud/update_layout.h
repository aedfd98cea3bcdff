// Geometry of the update window, a 450 x 370 card at (10, 10) in a 470 x 390
// layered window (card coordinates throughout), and the texts of its status
// line that depend on the download. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/draw_geometry.h"

constexpr int kUpdateWindowWidth = 470;
constexpr int kUpdateWindowHeight = 390;
constexpr float kUpdateCardWidth = 450.0f;
constexpr float kUpdateCardHeight = 370.0f;
constexpr int kUpdateShadow = 10;

inline RectF UpdateCloseRect() { return CloseButtonBounds(kUpdateCardWidth); }
inline RectF UpdateButtonRect() { return RectF{22.0f, 315.0f, 428.0f, 351.0f}; }
// Where the update notes are drawn, inside the notes box (22, 194)-(428, 281).
inline RectF UpdateNotesRect() { return RectF{36.0f, 207.0f, 414.0f, 267.0f}; }

enum class UpdateHit { Transparent, Close, Button, Caption };

// Outside the card the window is click-through; the card drags the window
// except on its two buttons.
inline UpdateHit UpdateHitTest(float x, float y) {
    if (x < 0.0f || y < 0.0f || x >= kUpdateCardWidth || y >= kUpdateCardHeight) return UpdateHit::Transparent;
    if (RectContains(UpdateCloseRect(), x, y)) return UpdateHit::Close;
    if (RectContains(UpdateButtonRect(), x, y)) return UpdateHit::Button;
    return UpdateHit::Caption;
}

// Alpha of the button's gradient: dim while a run is busy, full under the pointer.
inline std::uint8_t UpdateButtonAlpha(bool busy, bool hot) { return busy ? 95 : hot ? 255 : 220; }

// The first length characters of text followed by an ellipsis, without the
// white space before it and without half of a surrogate pair.
inline std::wstring EllipsizedPrefix(const std::wstring& text, std::size_t length) {
    if (length > text.size()) length = text.size();
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    while (length > 0 && (text[length - 1] == L' ' || text[length - 1] == L'\t' || text[length - 1] == L'\r' ||
                          text[length - 1] == L'\n'))
        --length;
    return text.substr(0, length) + L"\u2026";
}

// A text cut to fit its box: the whole text when fits(text) holds, else the
// longest EllipsizedPrefix that fits, or the ellipsis alone when none does.
// fits answers for a whole candidate text, and holding for a prefix it is
// taken to hold for every shorter one.
template <typename Fits>
std::wstring FitWithEllipsis(const std::wstring& text, Fits fits) {
    if (fits(text)) return text;
    // The longest fitting prefix length lies in [low, high).
    std::size_t low = 0, high = text.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(EllipsizedPrefix(text, middle)))
            low = middle;
        else
            high = middle;
    }
    return EllipsizedPrefix(text, low);
}

// "1023 B", "1 KB", "5 MB": truncating shifts.
std::wstring FormatByteSize(std::uint32_t bytes);
// "正在下载 3 MB / 10 MB  (30%)"; without a total only the size.
std::wstring FormatDownloadProgress(std::uint32_t received, std::uint32_t total);
