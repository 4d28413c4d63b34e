// PNG files: what is written reads back the same; what is not a PNG is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/png_file.h"
#include "host_test_support.h"

namespace {

TEST(Png, WrittenPixelsReadBackExactly) {
    host_test::TempFile file("round.png");
    const int w = 7, h = 3;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint32_t>(i * 0x0A1B2C) & 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(host::png::write_rgb(file.path(), w, h, pixels.data(), error)) << error;
    int rw = 0, rh = 0;
    std::vector<uint32_t> back;
    ASSERT_TRUE(host::png::read_rgb(file.path(), rw, rh, back, error)) << error;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, pixels);
}

TEST(Png, FailuresAreReported) {
    host_test::TempFile garbage("garbage.png", "this is not a picture");
    host_test::TempFile empty("empty.png", "");
    std::string error;
    int w, h;
    std::vector<uint32_t> pixels;
    for (const std::string& path :
         {garbage.path(), empty.path(), std::string("/nonexistent.png")}) {
        error.clear();
        EXPECT_FALSE(host::png::read_rgb(path, w, h, pixels, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    uint32_t px = 0;
    EXPECT_FALSE(host::png::write_rgb("/nonexistent/dir/x.png", 1, 1, &px, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host::png::write_rgb("/tmp/never.png", 0, 1, &px, error));
}

}  // namespace
