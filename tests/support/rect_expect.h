// Checks a layout rectangle edge by edge. No Windows header: built natively.
#pragma once

#include <gtest/gtest.h>

#include "ui/draw_geometry.h"

namespace testing_support {

inline void ExpectRect(const RectF& r, float l, float t, float rr, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rr);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

}  // namespace testing_support
