// The network style 14: links only forward to the next three nodes, nodes
// before links, and the bar of each node.
#include "render/styles/network_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ring_layout_fixture.h"

namespace {

using NetworkLayout = layout_test::RingLayoutTest<14, LayoutNetworkStyle>;

TEST_F(NetworkLayout, Style14LinksOnlyForwardToThreeNeighbours) {
    const SpectrumFrameData f = Frame(255, 0.8f);
    const RingShapes s = Layout(14, f);
    std::vector<PointF> nodes;
    for (int k = 0; k < 35; ++k) nodes.push_back(NodePlace(f, k));
    auto indexOf = [&](PointF p) {
        for (int k = 0; k < 35; ++k)
            if (std::fabs(nodes[k].x - p.x) < 1e-4f && std::fabs(nodes[k].y - p.y) < 1e-4f) return k;
        return -1;
    };
    int links = 0;
    for (const RingShape& x : s) {
        if (x.kind != RingShapeKind::Line) continue;
        ++links;
        const int a = indexOf(x.p[0]);
        const int b = indexOf(x.p[1]);
        ASSERT_GE(a, 0);
        EXPECT_GE(b - a, 1);
        EXPECT_LE(b - a, 3);
        EXPECT_NEAR(x.color.r, (a + b) / 68.0f, 0.004f);
        EXPECT_GE(x.color.a, 0.03f - 0.004f);
    }
    EXPECT_GT(links, 0);
    EXPECT_LE(links, 34 + 33 + 32);
    // All nodes before all links; node discs 4 per node at full level.
    EXPECT_EQ(Count(s, RingShapeKind::Disc), 35u * 4u);
    EXPECT_EQ(s[35 * 4 - 1].kind, RingShapeKind::Disc);

    SpectrumFrameData one = f;
    one.barCount = 1;
    for (int k = 0; k < 35; ++k) EXPECT_EQ(NodeBar(one, k), 0u);
    for (int k = 0; k < 35; ++k) EXPECT_LT(NodeBar(f, k), f.barCount);
    EXPECT_EQ(NodeBar(f, 0), 0u);
}

TEST_F(NetworkLayout, OtherIdsAppendNothing) {
    for (int style : {6, 12, 13, 18, 19, 49}) EXPECT_TRUE(Layout(style, Frame(100)).empty()) << style;
}

}  // namespace
