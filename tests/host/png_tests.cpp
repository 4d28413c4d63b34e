// SPDX-License-Identifier: MIT
// PNG files: what is written reads back the same; what is not a PNG is refused; a file from
// someone else is compared with a picture safely.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "formats/png_file.h"
#include "host_test_support.h"

namespace {

TEST(Png, WrittenPixelsReadBackExactly) {
    host_test::TempFile file("round.png");
    const int w = 7, h = 3;
    std::vector<uint32_t> pixels(w * h);
    // Pixel 1 is 0x0A1B2C, with three different channel bytes, so swapped channels would show. The
    // largest value, 20 * 0x0A1B2C = 13246320, still fits in 24 bits, so the 21 pixels stay
    // distinct and their top byte is 0.
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint32_t>(i * 0x0A1B2C) & 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(host::png::write_rgb(file.path(), w, h, pixels.data(), error)) << error;
    int rw = 0, rh = 0;
    std::vector<uint32_t> back;
    ASSERT_TRUE(host::png::read_rgb(file.path(), rw, rh, back, error)) << error;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    // Comparing whole vectors also checks the pixel count and the top byte, which must come back
    // as 0.
    EXPECT_EQ(back, pixels);
}

// A palette picture with one transparent colour (the icons): that colour's pixels read back with
// alpha 0, every other one opaque, the colours as given.
TEST(Png, IndexedWithATransparentColour) {
    host_test::TempFile file("icon.png");
    const int w = 5, h = 2;
    const std::vector<uint32_t> palette = {0x000000, 0xAA0000, 0x5555FF};
    // The transparent entry is the last one, so a writer that always made entry 0 transparent
    // would fail here.
    const uint8_t indices[w * h] = {2, 0, 1, 2, 2, 0, 1, 1, 2, 0};
    std::string error;
    ASSERT_TRUE(host::png::write_indexed(file.path(), w, h, indices, palette, error, 2)) << error;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.path().c_str()));
    // The format must be set before PNG_IMAGE_SIZE is used, because the size depends on it: 5 * 2
    // pixels of 4 bytes make 40.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    for (int i = 0; i < w * h; ++i) {
        const uint8_t* p = &rgba[4 * i];
        if (indices[i] == 2) {
            // Only alpha is checked here; the colour stored under a transparent pixel is left
            // open.
            EXPECT_EQ(p[3], 0) << "pixel " << i;
            continue;
        }
        EXPECT_EQ(p[3], 255) << "pixel " << i;
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        EXPECT_EQ(rgb, palette[indices[i]]) << "pixel " << i;
    }
}

TEST(Png, FailuresAreReported) {
    host_test::TempFile garbage("garbage.png", "this is not a picture");
    host_test::TempFile empty("empty.png", "");
    std::string error;
    int w, h;
    std::vector<uint32_t> pixels;
    for (const std::string& path :
         {garbage.path(), empty.path(), std::string("/nonexistent.png")}) {
        // Emptied on each pass, so that a message left by the previous path cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(host::png::read_rgb(path, w, h, pixels, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    uint32_t px = 0;
    EXPECT_FALSE(host::png::write_rgb("/nonexistent/dir/x.png", 1, 1, &px, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host::png::write_rgb("/tmp/never.png", 0, 1, &px, error));
}

// Whether a file shows a picture: only a plain, readable PNG of that very picture does. Nothing
// else is followed, waited on or read past its limit.
TEST(Png, AFileShowsAPictureOnlyWhenItIsAPlainPngOfIt) {
    const int w = 6, h = 4;
    std::vector<uint32_t> picture(w * h, 0xAA0000), other = picture;
    other[5] = 0x5555FF;
    host_test::TempFile same("same.png"), different("different.png"), wider("wider.png");
    std::string error;
    ASSERT_TRUE(host::png::write_rgb(same.path(), w, h, picture.data(), error)) << error;
    ASSERT_TRUE(host::png::write_rgb(different.path(), w, h, other.data(), error)) << error;
    std::vector<uint32_t> wide(w * 2 * h, 0xAA0000);
    ASSERT_TRUE(host::png::write_rgb(wider.path(), w * 2, h, wide.data(), error)) << error;
    std::ifstream in(same.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    host_test::TempFile cut("cut.png", bytes.substr(0, bytes.size() / 2));
    host_test::TempFile garbage("garbage.png", "this is not a picture");
    // The picture with more after it than any picture needs.
    host_test::TempFile huge("huge.png", bytes + std::string(host::png::kMostComparedBytes, 0));
    host_test::TempFile link("link.png"), fifo("fifo.png");
    std::remove(link.path().c_str());
    ASSERT_EQ(::symlink(same.path().c_str(), link.path().c_str()), 0);
    std::remove(fifo.path().c_str());
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool shows;
    };
    const Case cases[] = {
        {same.path(), true},  {different.path(), false}, {wider.path(), false},
        {cut.path(), false},  {garbage.path(), false},   {huge.path(), false},
        {link.path(), false}, {fifo.path(), false},      {"/nonexistent.png", false},
        {"/dev/zero", false}, {"/tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::png::shows(c.path, w, h, picture.data()), c.shows) << c.path;
}

}  // namespace
