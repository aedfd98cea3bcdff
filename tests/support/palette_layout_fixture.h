// For tests of the pure style layouts: default settings around every case,
// with the palette black (0) to white (1), so that a shape's red channel tells
// its palette position. No Windows header: built natively.
#pragma once

#include <gtest/gtest.h>

#include "core/app_settings.h"

namespace layout_test {

// ColorMode is the spectrum colour mode the cases run in; -1 keeps the default.
template <int ColorMode>
class GreyPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetSettings() = AppSettings();
        GetSettings().spectrumGradient = {{0.0f, 0x000000}, {1.0f, 0xFFFFFF}};
        if (ColorMode >= 0) GetSettings().spectrumColorMode = ColorMode;
    }
    void TearDown() override { GetSettings() = AppSettings(); }
};

}  // namespace layout_test
