// SPDX-License-Identifier: MIT
// The KENO.DAT the build draws, and what the picture tools make of good and broken files.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BOARD.H"
#include "formats/png_file.h"
#include "tools/pictures/layout.h"
#include "tools/pictures/picture_files.h"
#include "tools/pictures/rules.h"

namespace {
namespace fs = std::filesystem;
using pictures::kBlockTable;

std::vector<uint8_t> built_file() {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(pictures::read_file(LUMORA_KENO_DAT, bytes, error)) << error;
    return bytes;
}

// A folder of its own for one test, removed afterwards.
struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::temp_directory_path() /
              ("lumora-art-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Decodes block `index` of `bytes`, lets `change` draw on it, and puts it back.
template <typename Change>
void edit_block(std::vector<uint8_t>& bytes, int index, Change change) {
    const pictures::Block& b = kBlockTable[index];
    image_block::Picture picture;
    ASSERT_TRUE(image_block::decode(bytes.data() + b.offset, b.size, picture));
    auto at = [&](int screen_x, int screen_y) -> uint8_t& {
        return picture.pixels[(screen_y - b.y) * picture.width + (screen_x - b.x)];
    };
    change(at);
    std::vector<uint8_t> block = image_block::encode(picture);
    ASSERT_EQ(block.size(), b.size);
    std::copy(block.begin(), block.end(), bytes.begin() + b.offset);
}

TEST(BuiltPictures, PassEveryRule) {
    std::vector<uint8_t> bytes = built_file();
    EXPECT_EQ(bytes.size(), pictures::kFileSize);
    EXPECT_EQ(joined(pictures::check(bytes.data(), bytes.size())), "");
}

// Marking a number floods its figures from the fill points; a figure whose white falls apart
// into pieces would stay partly white. Every white pixel of a cell must be reached.
TEST(BuiltPictures, EveryFigureChangesColourWhole) {
    std::vector<uint8_t> bytes = built_file();
    std::vector<std::string> faults;
    pictures::Blocks blocks = pictures::read_blocks(bytes.data(), bytes.size(), faults);
    std::vector<uint8_t> screen = pictures::playing_screen(blocks);
    auto flood = [&](int x, int y) {
        std::vector<int> todo{y * 640 + x};
        screen[todo[0]] = 9;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            int px = at % 640, py = at / 640;
            for (int next : {px > 0 ? at - 1 : -1, px < 639 ? at + 1 : -1, py > 0 ? at - 640 : -1,
                             py < 479 ? at + 640 : -1})
                if (next >= 0 && screen[next] != 0 && screen[next] != 9) {
                    screen[next] = 9;
                    todo.push_back(next);
                }
        }
    };
    for (int n = 1; n <= 80; ++n) {
        const boardcell& cell = board[n - 1];
        flood(cell.jo, cell.ko);
        if (n >= 10) flood(cell.lo, cell.mo);
        int white = 0;
        for (int y = cell.top; y <= cell.bottom; ++y)
            for (int x = cell.left; x <= cell.right; ++x) white += screen[y * 640 + x] == 15;
        EXPECT_EQ(white, 0) << "number " << n;
    }
}

// Number 23 lies in strip 2: its box is (98, 94)-(135, 129), fill points (109, 101) and
// (126, 101).
TEST(Check, FindsDigitsTheFillWouldSpoil) {
    std::vector<uint8_t> good = built_file();

    {  // A channel from the units digit up through its outline and the frame to the board.
        std::vector<uint8_t> bytes = good;
        edit_block(bytes, 2, [](auto at) {
            for (int y = 100; y >= 91; --y)
                if (at(126, y) != 15) at(126, y) = 1;
        });
        std::string faults = joined(pictures::check(bytes.data(), bytes.size()));
        EXPECT_NE(faults.find("number 23, units digit: fill point (126, 101): the fill runs out "
                              "of the click box (98, 94)-(135, 129)"),
                  std::string::npos)
            << faults;
        EXPECT_NE(faults.find("number 23, units digit: fill point (126, 101): the digit's inside "
                              "holds colour 1"),
                  std::string::npos)
            << faults;
        EXPECT_EQ(faults.find("number 22"), std::string::npos) << faults;
    }
    {  // The two figures joined by a white bridge.
        std::vector<uint8_t> bytes = good;
        edit_block(bytes, 2, [](auto at) {
            for (int x = 109; x <= 126; ++x) at(x, 101) = 15;
        });
        EXPECT_EQ(joined(pictures::check(bytes.data(), bytes.size())),
                  "number 23, units digit: fill point (126, 101): the tens and units digits "
                  "share one inside; part them with black (colour 0)\n");
    }
    {  // The whole cell moved down by 5 rows: both fill points land above the figures.
        std::vector<uint8_t> bytes = good;
        edit_block(bytes, 2, [](auto at) {
            for (int y = 129; y >= 94; --y)
                for (int x = 98; x <= 135; ++x) at(x, y) = y - 5 >= 94 ? at(x, y - 5) : 0;
        });
        EXPECT_EQ(joined(pictures::check(bytes.data(), bytes.size())),
                  "number 23, tens digit: fill point (109, 101) is not white (colour 0)\n"
                  "number 23, units digit: fill point (126, 101) is not white (colour 0)\n");
    }
}

TEST(Check, FindsFileFaults) {
    std::vector<uint8_t> good = built_file();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> expected;  // each must be among the lines
    };
    std::vector<uint8_t> short_file(good.begin(), good.end() - 1);
    std::vector<uint8_t> long_file = good;
    long_file.push_back(0);
    std::vector<uint8_t> bad_header = good;
    bad_header[kBlockTable[5].offset] += 8;  // the panel one byte row wider
    std::vector<uint8_t> wrong_shape = good;
    // 616 x 60 takes the 18486 bytes of a strip, but is not 84 rows of 55 bytes.
    uint8_t* strip = wrong_shape.data() + kBlockTable[3].offset;
    strip[0] = 615 & 255, strip[1] = 615 >> 8, strip[2] = 59, strip[3] = 0;
    const Case cases[] = {
        {"one byte short",
         short_file,
         {"the file is 115229 bytes; it must be exactly 115230",
          "block 11 (erase button) is cut short: it takes bytes 114424 to 115229 of the file"}},
        {"one byte long", long_file, {"the file is 115231 bytes"}},
        {"empty", {}, {"the file is 0 bytes", "block 1 (title picture) is cut short"}},
        {"header against its size",
         bad_header,
         {"block 6 (side panel): its header gives 192 x 97 pixels, which take 9318 bytes, not "
          "the 8930 the game reads"}},
        {"shape",
         wrong_shape,
         {"block 4 (board strip 3, numbers 41 to 60) is 616 x 60 pixels; a board strip must be "
          "84 rows high and 433 to 440 pixels wide"}},
    };
    for (const Case& c : cases) {
        std::string faults = joined(pictures::check(c.bytes.data(), c.bytes.size()));
        for (const std::string& line : c.expected)
            EXPECT_NE(faults.find(line), std::string::npos) << c.what << ":\n" << faults;
        // A strip that cannot be drawn is reported once, not once a number.
        EXPECT_EQ(faults.find("number 4"), std::string::npos) << c.what << ":\n" << faults;
    }
}

TEST(CheckCommand, StatusAndLines) {
    Scratch scratch;
    std::vector<uint8_t> good = built_file();
    std::vector<uint8_t> short_file(good.begin(), good.end() - 1);
    std::string error;
    ASSERT_TRUE(pictures::write_file(scratch.path("good.dat"), good, error)) << error;
    ASSERT_TRUE(pictures::write_file(scratch.path("short.dat"), short_file, error)) << error;

    std::ostringstream out, err;
    EXPECT_EQ(pictures::check_file(scratch.path("good.dat"), out, err), 0);
    EXPECT_EQ(out.str(), scratch.path("good.dat") + ": ok\n");
    out.str("");

    EXPECT_EQ(pictures::check_file(scratch.path("short.dat"), out, err), 1);
    EXPECT_EQ(out.str().rfind(scratch.path("short.dat") + ": the file is 115229 bytes", 0), 0u)
        << out.str();

    out.str("");
    EXPECT_EQ(pictures::check_file(scratch.path("missing.dat"), out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("missing.dat: cannot read it"), std::string::npos) << err.str();
}

// A PNG's colour type (3: palette) and its palette (PLTE) as 0x00RRGGBB.
void png_palette(const std::string& path, int& colour_type, std::vector<uint32_t>& palette) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(pictures::read_file(path, bytes, error)) << error;
    ASSERT_GT(bytes.size(), 33u);
    colour_type = bytes[25];
    palette.clear();
    for (size_t at = 8; at + 12 <= bytes.size();) {
        size_t length = size_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                        bytes[at + 3];
        std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        ASSERT_LE(at + 12 + length, bytes.size()) << path;
        const uint8_t* data = bytes.data() + at + 8;
        if (type == "PLTE")
            for (size_t i = 0; i + 2 < length; i += 3)
                palette.push_back(uint32_t(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]);
        at += 12 + length;
    }
}

TEST(UnpackPack, GiveBackTheSameBytes) {
    Scratch scratch;
    std::string error;
    // The folder is made, parents and all.
    ASSERT_TRUE(pictures::unpack(LUMORA_KENO_DAT, scratch.path("new/pictures"), error)) << error;
    fs::rename(scratch.dir / "new/pictures", scratch.dir / "pictures");
    std::vector<uint32_t> defaults(16);
    for (int i = 0; i < 16; ++i) defaults[i] = pictures::rgb_of(i);
    for (const pictures::Block& b : kBlockTable) {
        // Palette pictures of the 16 default colours, in the registers' order, for any editor
        // to keep.
        int colour_type = 0;
        std::vector<uint32_t> palette;
        png_palette((scratch.dir / "pictures" / b.file).string(), colour_type, palette);
        EXPECT_EQ(colour_type, 3) << b.file;
        EXPECT_EQ(palette, defaults) << b.file;
    }
    ASSERT_TRUE(pictures::pack(scratch.path("pictures"), scratch.path("KENO.DAT"), error)) << error;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(pictures::read_file(scratch.path("KENO.DAT"), packed, error)) << error;
    EXPECT_TRUE(packed == built_file());
}

TEST(UnpackPack, PackRejectsPicturesTheGameCannotUse) {
    Scratch scratch;
    std::string error;
    std::string dir = scratch.path("pictures");
    ASSERT_TRUE(pictures::unpack(LUMORA_KENO_DAT, dir, error)) << error;
    std::string strip = (fs::path(dir) / "03-board-21-40.png").string();
    image_block::Picture picture;
    ASSERT_TRUE(pictures::read_png(strip, picture, error)) << error;

    // One pixel off the palette, written as a plain RGB picture.
    {
        std::vector<uint32_t> rgb(picture.pixels.size());
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = pictures::rgb_of(picture.pixels[i]);
        rgb[7 * picture.width + 5] = 0x123456;
        ASSERT_TRUE(host::png::write_rgb(strip, picture.width, picture.height, rgb.data(), error));
        EXPECT_FALSE(pictures::pack(dir, scratch.path("KENO.DAT"), error));
        EXPECT_EQ(error, strip +
                             ": pixel (5, 7) is #123456, not one of the 16 default colours; "
                             "paint it with one of them");
        EXPECT_FALSE(fs::exists(scratch.path("KENO.DAT")));
    }
    // The wrong size.
    {
        image_block::Picture narrow{420, 84, std::vector<uint8_t>(420 * 84, 4)};
        ASSERT_TRUE(pictures::write_png(strip, narrow, error)) << error;
        EXPECT_FALSE(pictures::pack(dir, scratch.path("KENO.DAT"), error));
        EXPECT_EQ(error.rfind(strip + " is 420 x 84 pixels; a board strip must be", 0), 0u)
            << error;
    }
    // A picture missing.
    {
        fs::remove(strip);
        EXPECT_FALSE(pictures::pack(dir, scratch.path("KENO.DAT"), error));
        EXPECT_EQ(error.rfind(strip + ": cannot read it", 0), 0u) << error;
    }
}

// ---- The icons the build draws -------------------------------------------------------------

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int x, int y) const { return &bytes[4 * (y * width + x)]; }
};

Rgba read_icon(const std::string& name) {
    Rgba icon;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(LUMORA_ICON_DIR) + "/" + name;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGBA;
    icon.bytes.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, icon.bytes.data(), 0, nullptr)) << path;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    return icon;
}

// The desktop's and the page's icon is a shape, not a square: clear corners and a good part
// clear around the balls, an opaque middle, every opaque pixel one of the 16 colours.
TEST(Icons, AreBallsWithTheBackgroundShowingAround) {
    for (int size : {32, 48, 64, 128, 192, 256, 512}) {
        const Rgba icon = read_icon("lumora-" + std::to_string(size) + ".png");
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        int clear = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = icon.at(x, y);
                ASSERT_TRUE(p[3] == 0 || p[3] == 255) << size << ": (" << x << ", " << y << ")";
                if (p[3] == 0) {
                    ++clear;
                    continue;
                }
                const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                ASSERT_GE(pictures::index_of(rgb), 0) << size << ": (" << x << ", " << y << ")";
            }
        }
        for (int corner : {0, size - 1})
            EXPECT_EQ(icon.at(corner, corner)[3], 0) << size << ": a corner is opaque";
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255) << size << ": the middle is clear";
        EXPECT_GT(clear, size * size / 5) << size;
        EXPECT_LT(clear, size * size / 2) << size;
    }
}

// The icon for launchers that cut their own shape: opaque to the edges, and the balls inside
// the circle of 40% of the size that every such shape keeps (outside it, only the blue).
TEST(Icons, MaskableKeepsTheBallsInsideTheSafeCircle) {
    const Rgba icon = read_icon("lumora-maskable-512.png");
    ASSERT_EQ(icon.width, 512);
    const uint8_t* blue = icon.at(0, 0);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const uint8_t* p = icon.at(x, y);
            ASSERT_EQ(p[3], 255) << "(" << x << ", " << y << ")";
            if (std::hypot(x + 0.5 - 256, y + 0.5 - 256) > 0.4 * 512) {
                ASSERT_EQ(std::memcmp(p, blue, 3), 0) << "(" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_NE(std::memcmp(icon.at(256, 256), blue, 3), 0) << "no ball in the middle";
}

}  // namespace
