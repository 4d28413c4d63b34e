// SPDX-License-Identifier: MIT
// A headless machine in graphics mode, and helpers to look at its video memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "host/host.h"

constexpr int kW = host::kScreenWidth;
constexpr int kH = host::kScreenHeight;

using Screen = std::vector<uint8_t>;

inline Screen snapshot() {
    return Screen(host::video_memory(), host::video_memory() + kW * kH);
}

inline void load(const Screen& s) {
    std::memcpy(host::video_memory(), s.data(), s.size());
}

inline void fill_screen(int colour) {
    std::memset(host::video_memory(), colour, kW * kH);
}

// A screen full of every colour, so that a stray write shows wherever it lands.
inline Screen busy_screen() {
    Screen s(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) s[y * kW + x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
    return s;
}

// The first pixel where two screens differ, for a readable failure.
inline std::string first_difference(const Screen& a, const Screen& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "(" + std::to_string(i % kW) + ", " + std::to_string(i / kW) +
                   "): " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return "none";
}

#define EXPECT_SCREEN_EQ(a, b) \
    EXPECT_TRUE((a) == (b)) << "first difference " << first_difference(a, b)

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Options options;
        options.headless = true;
        host::configure(options);
        int driver = registerbgidriver(EGAVGA_driver);
        ASSERT_GE(driver, 0);
        int mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override { closegraph(); }
};
