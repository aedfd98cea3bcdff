#include "render/styles/bar_effect_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/app_identity.h"
#include "support/palette_layout_fixture.h"

namespace {

// Palette black (0) to white (1): a shape's red channel tells its palette
// position.
class BarEffectLayout : public layout_test::GreyPaletteTest<1> {
protected:
    static SpectrumFrameData Frame(int w, int h, std::uint8_t level, float t = 0.0f) {
        std::array<std::uint8_t, kBandCount> bands;
        bands.fill(level);
        return MakeFrameData(w, h, t, bands, 0.0f, 0, GetSettings().barBlockWidth, GetSettings().barBlockHorizontalGap);
    }
    static std::vector<BarShape> Layout(int style, const SpectrumFrameData& f) {
        std::vector<BarShape> out;
        LayoutBarEffectStyle(style, f, LedBlocksFromSettings(GetSettings()), out);
        return out;
    }
    static float Position(const ColorF& c) { return c.r; }
    static float Height(const RectF& r) { return r.bottom - r.top; }
};

TEST_F(BarEffectLayout, SilenceKeepsTheMinimumShapes) {
    const SpectrumFrameData f = Frame(760, 360, 0);
    const unsigned n = f.barCount;
    ASSERT_GT(n, 2u);
    const float h = 360.0f;

    // Style 9: a 3-pixel body on the base line and a cap 13 pixels above its top.
    const std::vector<BarShape> s9 = Layout(9, f);
    ASSERT_EQ(s9.size(), 2 * n);
    for (unsigned i = 0; i < n; ++i) {
        const BarShape& body = s9[2 * i];
        const BarShape& cap = s9[2 * i + 1];
        EXPECT_EQ(body.kind, BarShapeKind::LinearRoundedRect);
        EXPECT_FLOAT_EQ(body.box.bottom, h - 0.08f * h);
        EXPECT_FLOAT_EQ(Height(body.box), 3.0f);
        EXPECT_FLOAT_EQ(cap.box.top, body.box.top - 13.0f);
        EXPECT_NEAR(Height(cap.box), 2.5f, 1e-4f);
    }

    // Style 15: 0.3 Hk in every layer, alpha 0.15, each layer 0.1 h higher.
    const std::vector<BarShape> s15 = Layout(15, f);
    ASSERT_EQ(s15.size(), 9 * n);
    for (int k = 0; k < 3; ++k) {
        const BarShape& body = s15[3 * k * n + 1];  // bar 0 of layer k: glow, body, cap
        EXPECT_EQ(body.kind, BarShapeKind::BarGradientRect);
        EXPECT_NEAR(Height(body.box), 0.3f * h * (0.2f + 0.15f * k), 1e-3f) << k;
        EXPECT_NEAR(body.box.bottom, h - 0.1f * k * h, 1e-3f) << k;
        EXPECT_FLOAT_EQ(body.color.a, 0.15f);
    }

    // Style 16: bars of 0.03 h, no ball; style 18: zero-height columns, no
    // reflection or sparkle; style 20: nothing.
    const std::vector<BarShape> s16 = Layout(16, f);
    ASSERT_EQ(s16.size(), 3 * n);
    EXPECT_NEAR(Height(s16[1].box), 0.03f * h, 1e-3f);
    const std::vector<BarShape> s18 = Layout(18, f);
    ASSERT_EQ(s18.size(), 3 * n);
    EXPECT_FLOAT_EQ(Height(s18[1].box), 0.0f);
    EXPECT_FLOAT_EQ(s18[1].box.bottom, 0.5f * h + 60.0f);
    EXPECT_TRUE(Layout(20, f).empty());
    EXPECT_TRUE(Layout(21, Frame(760, 360, 255)).empty());  // not of this family
}

TEST_F(BarEffectLayout, ReflectionBarsFadeTowardsTheTop) {
    const SpectrumFrameData f = Frame(760, 400, 255);
    const std::vector<BarShape> s = Layout(9, f);
    const unsigned i = f.barCount - 1;
    const float lv = Level01(f, i);
    ASSERT_FLOAT_EQ(lv, 1.0f);
    const BarShape& body = s[2 * i];
    EXPECT_FLOAT_EQ(body.box.top, 368.0f - 0.78f * 400.0f);
    EXPECT_FLOAT_EQ(body.gradientStart, body.box.top);
    EXPECT_FLOAT_EQ(body.gradientEnd, 368.0f);
    ASSERT_EQ(body.stopCount, 3);
    const float alphas[3] = {0.18f, 0.6f, 1.0f};
    const float positions[3] = {0.0f, 0.42f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(body.stops[k].position, positions[k]);
        EXPECT_FLOAT_EQ(body.stops[k].color.a, alphas[k]);
        EXPECT_FLOAT_EQ(Position(body.stops[k].color),
                        1.0f);  // GradientColorAt(fx = 1) is white
    }
    EXPECT_FLOAT_EQ(s[2 * i + 1].box.top,
                    body.box.top - 5.0f);  // cap 5 above at full level

    // Caps never rise above y = 4.
    const std::vector<BarShape> low = Layout(9, Frame(760, 40, 255));
    EXPECT_FLOAT_EQ(low[2 * i + 1].box.top, 4.0f);
}

TEST_F(BarEffectLayout, SingleBarPlaceAcrossTheRow) {
    // Style 9 places a lone bar at 0 of the row, the others at 0.5.
    GetSettings().spectrumColorMode = 0;
    const SpectrumFrameData f = Frame(20, 200, 200);
    ASSERT_EQ(f.barCount, 1u);
    EXPECT_NEAR(Position(Layout(9, f)[0].stops[0].color), 0.0f, 0.01f);
    EXPECT_NEAR(Position(Layout(15, f)[0].color), 0.5f, 0.01f);
    EXPECT_NEAR(Position(Layout(16, f)[0].color), 0.5f, 0.01f);
}

TEST_F(BarEffectLayout, BouncingBarsSinkOverHalfASecond) {
    struct Case {
        float t;
        float phase0;  // phase of bar 0
    } cases[] = {{0.0f, 0.0f}, {0.125f, 0.25f}, {0.2499f, 0.4998f}, {0.4999f, 0.9998f}, {0.5f, 0.0f}, {10.25f, 0.5f}};
    for (const Case& c : cases) {
        const SpectrumFrameData f = Frame(760, 300, 255, c.t);
        const std::vector<BarShape> s = Layout(16, f);
        const unsigned n = f.barCount;
        const unsigned i = n - 1;  // full level, phase of bar i
        ASSERT_FLOAT_EQ(Level01(f, i), 1.0f);
        const float p = std::fmod(c.phase0 + 0.5f * static_cast<float>(i), 1.0f);
        // Shapes per loud bar: glow, body, cap, halo, ball.
        const BarShape& body = s[5 * i + 1];
        const float b = 0.3f + 0.7f * (1.0f - p);
        EXPECT_NEAR(Height(body.box), 300.0f * (0.03f + 0.7f * b), 0.05f) << c.t;
        const BarShape& ball = s[5 * i + 4];
        EXPECT_NEAR(ball.center.y, body.box.top - 5.0f - 25.0f * p, 0.05f) << c.t;
        EXPECT_NEAR(ball.color.a, 1.0f - p, 0.01f) << c.t;
        EXPECT_NEAR(s[5 * i + 3].radiusX, 14.0f, 1e-4f);  // halo 2 r, r = 7
    }
    // At full level the bar sinks from 0.73 h to 0.24 h.
    EXPECT_NEAR(Height(Layout(16, Frame(760, 300, 255, 0.0f))[1].box), 0.73f * 300.0f, 0.05f);
    EXPECT_NEAR(Height(Layout(16, Frame(760, 300, 255, 0.49999f))[1].box), 0.24f * 300.0f, 0.1f);
}

TEST_F(BarEffectLayout, AuroraAtFullLevel) {
    const SpectrumFrameData f = Frame(760, 400, 255, 1.0f);
    const std::vector<BarShape> s = Layout(18, f);
    const unsigned n = f.barCount;
    // Per loud column: glow, core, highlight, reflection, dot, halo, 6 particles.
    ASSERT_EQ(s.size(), 12 * n);
    const unsigned i = n - 1;
    const BarShape* c = &s[12 * i];
    EXPECT_FLOAT_EQ(c[1].box.bottom, 260.0f);
    EXPECT_NEAR(Height(c[1].box), 152.0f, 1e-3f);
    EXPECT_NEAR(Height(c[3].box), 63.84f, 1e-3f);
    EXPECT_FLOAT_EQ(c[3].box.top, 260.0f);
    EXPECT_FLOAT_EQ(c[4].color.a, 1.0f);  // sparkle strength 1
    EXPECT_NEAR(c[5].color.a, 0.35f, 0.005f);
    // Widths: core max(6, 0.3 bw), glow max(2.2 wc, 0.78 bw), highlight max(2,
    // 0.12 bw).
    const float bw = f.barWidth;
    const float wc = std::max(6.0f, 0.3f * bw);
    EXPECT_NEAR(c[1].box.right - c[1].box.left, wc, 1e-3f);
    EXPECT_NEAR(c[0].box.right - c[0].box.left, std::max(2.2f * wc, 0.78f * bw), 1e-3f);
    EXPECT_NEAR(c[2].box.right - c[2].box.left, std::max(2.0f, 0.12f * bw), 1e-3f);
    EXPECT_FLOAT_EQ(c[0].stops[2].color.a, 0.0f);
    // Particles: left side first; the outermost pair has alpha 0.
    EXPECT_LT(c[6].center.x, c[1].box.left + 0.5f * wc);
    EXPECT_FLOAT_EQ(c[8].color.a, 0.0f);
    EXPECT_FLOAT_EQ(c[11].color.a, 0.0f);
    EXPECT_NEAR(c[9].center.x - (c[1].box.left + 0.5f * wc), 0.3f * wc, 1e-3f);

    // Quiet enough for no sparkle, loud enough for a reflection.
    const SpectrumFrameData q = Frame(760, 400, 50);
    const unsigned qi = q.barCount - 1;
    ASSERT_LT(Level01(q, qi), 0.24f);
    EXPECT_EQ(Layout(18, q).size(), 4 * q.barCount);
}

TEST_F(BarEffectLayout, ParticleSlotsAndCounts) {
    struct SlotCase {
        float h, blockH, gap;
        int slots;
    } slots[] = {{200, 7, 4, 14}, {360, 7, 4, 25}, {4000, 2, 0, 32}, {4000, 0, 0, 32}, {20, 7, 4, 3}, {0, 7, 4, 3}};
    for (const SlotCase& c : slots) EXPECT_EQ(ParticleSlotCount(c.h, c.blockH, c.gap), c.slots) << c.h;
    struct CountCase {
        float lv;
        int slots, count;
    } counts[] = {{0.5f, 14, 7}, {0.0f, 14, 0}, {1.0f, 32, 32}, {0.03f, 14, 0}, {0.04f, 14, 1}, {1.5f, 3, 3}};
    for (const CountCase& c : counts) EXPECT_EQ(ParticleCount(c.lv, c.slots), c.count) << c.lv;
}

TEST_F(BarEffectLayout, ParticleColumnsLinkBottomUpAndCircle) {
    const SpectrumFrameData f = Frame(760, 200, 128, 2.0f);
    const std::vector<BarShape> all = Layout(20, f);
    const unsigned i = f.barCount - 1;  // beyond the ripple of the low bars
    const float lv = Level01(f, i);
    ASSERT_FLOAT_EQ(lv, 128.0f / 255.0f);
    // The last column: 7 particles (3 circles each), 6 links, 3 satellites (line
    // + dot).
    constexpr std::size_t kColumn = 7 * 3 + 6 + 6;
    ASSERT_GE(all.size(), kColumn);
    const BarShape* s = &all[all.size() - kColumn];
    EXPECT_EQ(s[-1].kind,
              BarShapeKind::FillEllipse);  // the column before ends on a satellite dot
    const float ch = std::min(200.0f * (0.1f + 0.78f * std::pow(lv, 0.72f)), 14.0f * 11.0f);
    const float r = 2.0f + 4.5f * lv;
    EXPECT_NEAR(s[0].radiusX, 3.0f * r, 1e-4f);
    EXPECT_NEAR(s[2].radiusX, 0.62f * r, 1e-4f);
    EXPECT_NEAR(s[0].center.y, 200.0f - ch / 14.0f, 1e-3f);
    EXPECT_EQ(s[6].kind, BarShapeKind::DrawLine);  // after particle 1
    EXPECT_FLOAT_EQ(s[6].center.y, s[0].center.y);
    EXPECT_FLOAT_EQ(s[6].end.y, s[3].center.y);
    EXPECT_FLOAT_EQ(s[6].strokeWidth, 1.4f);
    const BarShape& sat = s[27];  // first satellite line from the top particle
    ASSERT_EQ(sat.kind, BarShapeKind::DrawLine);
    const float top = 200.0f - ch * 7.0f / 14.0f;
    EXPECT_NEAR(sat.center.y, top, 1e-3f);
    const float a = 2.0f * (0.8f + lv) + 0.63f * static_cast<float>(i);
    const float q = 6.0f + 13.0f * lv;
    EXPECT_NEAR(sat.end.x - sat.center.x, q * std::cos(a), 1e-3f);
    EXPECT_NEAR(sat.end.y - sat.center.y, q * std::sin(a), 1e-3f);
    EXPECT_NEAR(Position(sat.color), std::min(1.0f, (200.0f - top) / ch + 0.05f), 0.01f);

    // Tall window with small blocks: at most 32 particles per column.
    GetSettings().barBlockHeight = 2;
    GetSettings().barBlockVerticalGap = 0;
    const SpectrumFrameData tall = Frame(100, 4000, 255);
    std::vector<BarShape> t = Layout(20, tall);
    ASSERT_EQ(tall.barCount, 2u);
    int links = 0;
    for (const BarShape& shape : t)
        if (shape.kind == BarShapeKind::DrawLine && shape.strokeWidth > 1.2f) ++links;
    EXPECT_EQ(links, 2 * 31);  // 32 particles per column
}

}  // namespace
