// Hit zones and button alpha of the update window, in card coordinates,
// cutting a text to its box, and the progress texts of its status line.
#include <gtest/gtest.h>

#include <string>

#include "cloud/update_layout.h"

namespace {

// The close box is 24 by 24: 434 - 410 across and 41 - 17 down. The button's other two edges, 428
// and 315, are pinned by the hit test cases.
TEST(UpdateLayout, Rectangles) {
    const RectF close = UpdateCloseRect();
    EXPECT_EQ(close.left, 410.0f);
    EXPECT_EQ(close.top, 17.0f);
    EXPECT_EQ(close.right, 434.0f);
    EXPECT_EQ(close.bottom, 41.0f);
    const RectF button = UpdateButtonRect();
    EXPECT_EQ(button.left, 22.0f);
    EXPECT_EQ(button.bottom, 351.0f);
}

// Left and top edges belong to a zone, right and bottom edges do not: x = 410 closes, x = 434 is
// already caption. The card itself spans 0 to 450 by 0 to 370, and what lies outside it is
// transparent.
TEST(UpdateLayout, HitZonesAreHalfOpen) {
    const struct {
        float x, y;
        UpdateHit hit;
    } cases[] = {
        {-1, 100, UpdateHit::Transparent},  {100, -0.5f, UpdateHit::Transparent}, {450, 100, UpdateHit::Transparent},
        {100, 370, UpdateHit::Transparent}, {0, 0, UpdateHit::Caption},           {449.9f, 369.9f, UpdateHit::Caption},
        {410, 17, UpdateHit::Close},        {433.9f, 40.9f, UpdateHit::Close},    {434, 17, UpdateHit::Caption},
        {410, 41, UpdateHit::Caption},      {22, 315, UpdateHit::Button},         {427.9f, 350.9f, UpdateHit::Button},
        {428, 320, UpdateHit::Caption},     {100, 351, UpdateHit::Caption},       {200, 200, UpdateHit::Caption},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateHitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

// The first flag wins over the second: once it is set, the alpha is 95 whatever the other says.
TEST(UpdateLayout, ButtonAlpha) {
    EXPECT_EQ(UpdateButtonAlpha(false, false), 220);
    EXPECT_EQ(UpdateButtonAlpha(false, true), 255);
    EXPECT_EQ(UpdateButtonAlpha(true, false), 95);
    EXPECT_EQ(UpdateButtonAlpha(true, true), 95);
}

// A length past the end takes the whole text. White space before the ellipsis is dropped: six
// characters of the fourth text are "ab" and four blanks, which leaves "ab".
TEST(UpdateLayout, EllipsizedPrefix) {
    const struct {
        std::wstring text;
        size_t length;
        std::wstring out;
    } cases[] = {
        {L"abcdef", 3, L"abc\u2026"},
        {L"abcdef", 0, L"\u2026"},
        {L"abcdef", 99, L"abcdef\u2026"},
        {L"ab \r\n\tcd", 6, L"ab\u2026"},
        {L"a\xD83D\xDE00"
         L"b",
         2, L"a\u2026"},  // never half of a pair
        {L"a\xD83D\xDE00"
         L"b",
         3, L"a\xD83D\xDE00\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(EllipsizedPrefix(c.text, c.length), c.out) << c.length;
}

// The ellipsis takes up room too: n = 5 gives "0123" plus the ellipsis. With n = 0 nothing fits,
// and the bare ellipsis comes back all the same.
TEST(UpdateLayout, FitWithEllipsisFindsTheLongestFittingPrefix) {
    const std::wstring text = L"0123456789abcdefghij";
    // A box that holds up to n characters.
    for (size_t n = 0; n <= text.size() + 2; ++n) {
        int asked = 0;
        const std::wstring fitted = FitWithEllipsis(text, [&](const std::wstring& candidate) {
            ++asked;
            return candidate.size() <= n;
        });
        if (n >= text.size()) {
            EXPECT_EQ(fitted, text) << n;
        } else if (n == 0) {
            EXPECT_EQ(fitted, L"\u2026");
        } else {
            EXPECT_EQ(fitted, text.substr(0, n - 1) + L"\u2026") << n;
        }
        // Halving 20 prefix lengths takes at most 5 tries, as 2^5 = 32, so 7 leaves room for
        // trying the full text as well.
        EXPECT_LE(asked, 7) << n;  // a halving search, not one try per length
    }
}

// Sizes are cut to whole units, not rounded: 6186598 / 1048576 is about 5.9 and shows as 5 MB.
TEST(UpdateLayout, ByteSizesAndProgress) {
    const struct {
        std::uint32_t n;
        std::wstring text;
    } sizes[] = {
        {0, L"0 B"},        {1023, L"1023 B"},  {1024, L"1 KB"},           {1048575, L"1023 KB"},
        {1048576, L"1 MB"}, {6186598, L"5 MB"}, {0xFFFFFFFFu, L"4095 MB"},
    };
    for (const auto& c : sizes) EXPECT_EQ(FormatByteSize(c.n), c.text) << c.n;
    EXPECT_EQ(FormatDownloadProgress(3145728, 10485760), L"正在下载 3 MB / 10 MB  (30%)");
    // An unknown total of 0 drops both the total and the percentage, so nothing is divided by
    // zero.
    EXPECT_EQ(FormatDownloadProgress(3145728, 0), L"正在下载 3 MB");
    EXPECT_EQ(FormatDownloadProgress(2048, 1024), L"正在下载 2 KB / 1 KB  (200%)");
    // 4294967295 * 100 does not fit 32 bits, so the percentage has to be worked out in a wider
    // type.
    EXPECT_EQ(FormatDownloadProgress(0xFFFFFFFFu, 1), L"正在下载 4095 MB / 1 B  (429496729500%)");
}

}  // namespace
