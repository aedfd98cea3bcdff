// Comparing the shape lists of the line style layouts bit for bit (the same
// input must give the same drawing). No Windows header: built natively.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "render/styles/line_shapes.h"

namespace layout_test {

inline bool SameShapes(const std::vector<LineStyleShape>& a, const std::vector<LineStyleShape>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].sameBrush != b[i].sameBrush ||
            std::memcmp(&a[i].p0, &b[i].p0, sizeof(PointF)) != 0 ||
            std::memcmp(&a[i].p1, &b[i].p1, sizeof(PointF)) != 0 || a[i].size != b[i].size ||
            std::memcmp(&a[i].color, &b[i].color, sizeof(ColorF)) != 0)
            return false;
    return true;
}

}  // namespace layout_test
