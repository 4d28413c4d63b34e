// SPDX-License-Identifier: MIT
// The image block format, and getimage/putimage on the screen.
#include <climits>
#include <random>

#include "formats/image_block.h"
#include "screen_fixture.h"

namespace {

// The standard fixes the output of std::mt19937, so a seed gives the same picture on every run.
// Masking with 15 keeps each pixel within the four planes.
image_block::Picture random_picture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    image_block::Picture p{width, height, std::vector<uint8_t>(size_t(width) * height)};
    for (uint8_t& px : p.pixels) px = static_cast<uint8_t>(random() & 15);
    return p;
}

// A 10 x 2 block worked out by hand: B = 2, rows of four plane rows, plane 3 first.
// Row 0 holds 8, 4, 2, 1 at x = 0..3 and 15 at x = 9; row 1 is colour 5 throughout.
const std::vector<uint8_t> kTenByTwo = {
    0x09, 0x00, 0x01, 0x00, 0x80, 0x40, 0x40, 0x40, 0x20, 0x40, 0x10,
    0x40, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x00,
};
// The pixels of the block above. Pixel 0 is 8, so only plane 3 has its top bit set (0x80); pixel 9
// is 15, so the second byte of all four plane rows of row 0 is 0x40.
const image_block::Picture kTenByTwoPicture{
    10, 2, {8, 4, 2, 1, 0, 0, 0, 0, 0, 15, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}};

}  // namespace

// The size is 6 bytes plus four plane rows per line, each rounded up to whole bytes. Width 433
// takes 55 bytes, so 433 x 84 needs 6 + 4 * 55 * 84 = 18486; widths up to 440 cost the same. The
// header stores each dimension less one in 16 bits, so 65536 is the largest, and anything outside
// 1 to 65536 gives 0.
TEST(ImageBlock, SizesFollowTheWidthInBytesAndTheHeight) {
    struct Case {
        int width, height;
        uint32_t size;
    };
    const Case cases[] = {
        {1, 1, 10},
        {8, 1, 10},
        {9, 1, 14},
        {40, 40, 806},
        {433, 84, 18486},
        {440, 84, 18486},
        {441, 84, 18822},
        {65536, 1, 6 + 4 * 8192},
        {65536, 65536, 6u + 4u * 8192u * 65536u},
        {0, 1, 0},
        {1, 0, 0},
        {-8, 3, 0},
        {65537, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image_block::size_for(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(ImageBlock, EncodesAndDecodesTheHandMadeBlock) {
    EXPECT_EQ(image_block::encode(kTenByTwoPicture), kTenByTwo);
    image_block::Picture decoded;
    ASSERT_TRUE(image_block::decode(kTenByTwo.data(), kTenByTwo.size(), decoded));
    EXPECT_EQ(decoded.width, 10);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixels, kTenByTwoPicture.pixels);

    // Bits past the width and the reserved bytes are not part of the picture.
    std::vector<uint8_t> padded = kTenByTwo;
    // Offsets 5, 7 and so on to 19 are the second byte of each plane row. Only its top two bits
    // are columns 8 and 9; 0x3F sets the six unused ones.
    for (size_t i = 5; i < 20; i += 2) padded[i] |= 0x3F;
    padded[20] = padded[21] = 0xAA;
    ASSERT_TRUE(image_block::decode(padded.data(), padded.size(), decoded));
    EXPECT_EQ(decoded.pixels, kTenByTwoPicture.pixels);
}

// The widths cover whole bytes (8, 40, 640) and a last byte with a single used bit (1, 177, 433).
TEST(ImageBlock, RoundTripsPicturesOfEveryWidthClass) {
    for (auto [w, h] : {std::pair{433, 84}, {40, 40}, {1, 1}, {8, 3}, {177, 97}, {640, 480}}) {
        image_block::Picture p = random_picture(w, h, w * 31 + h);
        std::vector<uint8_t> block = image_block::encode(p);
        ASSERT_EQ(block.size(), image_block::size_for(w, h));
        image_block::Picture back;
        ASSERT_TRUE(image_block::decode(block.data(), block.size(), back));
        EXPECT_EQ(back.pixels, p.pixels) << w << " x " << h;
    }
}

// The size must match the header exactly, so a byte too many is refused like one too few. Three
// bytes are not even enough to hold the width and height.
TEST(ImageBlock, RefusesBlocksWhoseHeaderDisagreesWithTheirSize) {
    const std::vector<uint8_t>& b = kTenByTwo;
    EXPECT_TRUE(image_block::header_matches(b.data(), b.size()));
    EXPECT_FALSE(image_block::header_matches(b.data(), b.size() - 1));
    EXPECT_FALSE(image_block::header_matches(b.data(), b.size() + 1));
    EXPECT_FALSE(image_block::header_matches(b.data(), 3));
    EXPECT_FALSE(image_block::header_matches(nullptr, 22));
    const uint8_t wide[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // 65536 x 65536
    EXPECT_FALSE(image_block::header_matches(wide, sizeof wide));

    image_block::Picture untouched = kTenByTwoPicture;
    // These 20 bytes still hold all the pixels and lack only the two reserved bytes, yet decode
    // refuses them and leaves the caller's picture as it was.
    EXPECT_FALSE(image_block::decode(b.data(), b.size() - 2, untouched));
    EXPECT_EQ(untouched.pixels, kTenByTwoPicture.pixels);
    EXPECT_EQ(untouched.width, 10);
}

// A refused picture gives an empty block. The three cases are a zero width, a width one past the
// limit, and 15 pixels where 4 x 4 needs 16.
TEST(ImageBlock, EncodeRefusesPicturesItCannotDescribe) {
    EXPECT_TRUE(image_block::encode({0, 5, {}}).empty());
    EXPECT_TRUE(image_block::encode({65537, 1, std::vector<uint8_t>(65537)}).empty());
    EXPECT_TRUE(image_block::encode({4, 4, std::vector<uint8_t>(15)}).empty());
}

// ---- on the screen ------------------------------------------------------------------------------

using ImageTest = GraphicsTest;

namespace {

// Where putimage in copy mode must put a picture: pixel by pixel, only those on the screen.
Screen expected_put(Screen s, const image_block::Picture& p, long long left, long long top) {
    // Coordinates are long long because left can be INT_MAX, and adding x to that would overflow
    // an int.
    for (long long y = 0; y < p.height; ++y)
        for (long long x = 0; x < p.width; ++x) {
            long long sx = left + x, sy = top + y;
            if (sx >= 0 && sx < kW && sy >= 0 && sy < kH)
                s[sy * kW + sx] = p.pixels[y * p.width + x];
        }
    return s;
}

}  // namespace

TEST_F(ImageTest, CopyPutsExactlyTheBlocksPixelsAndClipsAtTheEdges) {
    struct Place {
        int x, y;
    };
    // Besides places partly or far off the screen, some sit just at the limit: for the 433 x 84
    // picture, x = -432 leaves one column visible and (-433, -84) leaves nothing.
    const Place places[] = {{8, 7},      {408, 430},   {600, 450},        {-20, -10},
                            {639, 479},  {-432, 0},    {640, 0},          {0, 480},
                            {-433, -84}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
    for (auto [w, h] : {std::pair{433, 84}, {40, 40}, {9, 2}, {1, 1}}) {
        image_block::Picture p = random_picture(w, h, w);
        // Bits past the width are set, so drawing them would show right of the block.
        std::vector<uint8_t> block = image_block::encode(p);
        const size_t b = (w + 7) / 8;
        // A mask of the unused low bits in a row's last byte: width 9 uses one bit of it, giving
        // 0x7F, while width 40 fills it, giving 0.
        const uint8_t padding = static_cast<uint8_t>(0xFF >> (w % 8 ? w % 8 : 8));
        // The index skips the 4 header bytes and the earlier plane rows, then goes to the last
        // byte. For width 9, row 1 and plane 2 that is 4 + 6 * 2 + 1 = 17.
        for (int y = 0; y < h; ++y)
            for (int plane = 0; plane < 4; ++plane)
                block[4 + (y * 4 + plane) * b + b - 1] |= padding;
        for (Place at : places) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " at " << at.x << "," << at.y);
            load(busy_screen());
            putimage(at.x, at.y, block.data(), COPY_PUT);
            EXPECT_SCREEN_EQ(snapshot(), expected_put(busy_screen(), p, at.x, at.y));
        }
    }
}

TEST_F(ImageTest, ByteValuesThirteenAndTwentySixReachTheScreenUnchanged) {
    // One row of 8 pixels with plane rows 13, 26, 13, 26: each pixel is 10 * (bit of 13) + 5 *
    // (bit of 26).
    const uint8_t block[] = {7, 0, 0, 0, 13, 26, 13, 26, 0, 0};
    cleardevice();
    putimage(100, 100, block, COPY_PUT);
    // At x = 3 bit 4 is set in 26 but not in 13, giving 5; at x = 4 bit 3 is set in both, giving
    // 15.
    const unsigned want[8] = {0, 0, 0, 5, 15, 10, 5, 10};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(getpixel(100 + x, 100), want[x]) << x;
}

TEST_F(ImageTest, GetimageThenPutimageGivesTheSamePixels) {
    load(busy_screen());
    // busy_screen() repeats every 16 columns, so a copy taken 16 columns off would look right.
    // These scattered pixels, all inside the copied rectangle, break the pattern.
    for (int i = 0; i < 5000; ++i) putpixel((i * 37) % 433 + 50, (i * 11) % 84 + 60, i % 16);
    Screen source = snapshot();
    // Both corners belong to the rectangle: 482 - 50 + 1 = 433 wide and 143 - 60 + 1 = 84 high.
    ASSERT_EQ(imagesize(50, 60, 482, 143), 18486u);
    std::vector<uint8_t> block(imagesize(50, 60, 482, 143));
    getimage(50, 60, 482, 143, block.data());
    ASSERT_TRUE(image_block::header_matches(block.data(), block.size()));

    cleardevice();
    putimage(150, 300, block.data(), COPY_PUT);
    for (int y = 0; y < 84; ++y)
        for (int x = 0; x < 433; ++x)
            ASSERT_EQ(getpixel(150 + x, 300 + y), source[(60 + y) * kW + 50 + x]) << x << "," << y;

    // Off the screen getimage reads 0, as getpixel does.
    std::vector<uint8_t> corner(imagesize(-4, -4, 3, 3));
    load(Screen(kW * kH, 9));
    getimage(-4, -4, 3, 3, corner.data());
    image_block::Picture p;
    ASSERT_TRUE(image_block::decode(corner.data(), corner.size(), p));
    // The rectangle starts 4 pixels off the screen both ways, so only the lower right quarter of
    // the 8 x 8 picture sees the 9s.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(p.pixels[y * 8 + x], x >= 4 && y >= 4 ? 9 : 0);
}

// Equal corners still mean one pixel, hence 10 bytes; a right or bottom edge before its opposite
// means none. The INT_MIN to INT_MAX case has a width that overflows an int.
TEST_F(ImageTest, ImagesizeOfEmptyOrOversizedRectanglesIsZero) {
    EXPECT_EQ(imagesize(0, 0, 0, 0), 10u);
    EXPECT_EQ(imagesize(8, 430, 47, 469), 806u);
    EXPECT_EQ(imagesize(10, 0, 9, 0), 0u);
    EXPECT_EQ(imagesize(0, 10, 0, 9), 0u);
    EXPECT_EQ(imagesize(INT_MIN, 0, INT_MAX, 0), 0u);
    // An empty rectangle must write nothing, not even a header, so a null buffer is accepted.
    getimage(10, 0, 9, 0, nullptr);
}

TEST_F(ImageTest, TheOtherOperationsCombineWithTheScreen) {
    image_block::Picture p{16, 16, {}};
    for (int i = 0; i < 256; ++i) p.pixels.push_back(static_cast<uint8_t>(i & 15));
    std::vector<uint8_t> block = image_block::encode(p);
    struct Case {
        int op;
        uint8_t (*combine)(uint8_t screen, uint8_t image);
    };
    // For screen 3 and image 5 these give 6, 7, 1 and 10. NOT_PUT ignores the screen and inverts
    // the image's four bits.
    const Case cases[] = {
        {XOR_PUT, [](uint8_t s, uint8_t i) -> uint8_t { return s ^ i; }},
        {OR_PUT, [](uint8_t s, uint8_t i) -> uint8_t { return s | i; }},
        {AND_PUT, [](uint8_t s, uint8_t i) -> uint8_t { return s & i; }},
        {NOT_PUT, [](uint8_t, uint8_t i) -> uint8_t { return 15 - i; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Every screen colour meets every image colour: the screen runs by rows, the image by
        // columns.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) putpixel(200 + x, 100 + y, y);
        putimage(200, 100, block.data(), c.op);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(getpixel(200 + x, 100 + y),
                          c.combine(static_cast<uint8_t>(y), static_cast<uint8_t>(x)))
                    << x << "," << y;
    }
    Screen before = snapshot();
    // An unknown operation and a null block must both leave the screen unchanged.
    putimage(200, 100, block.data(), 5);  // no such operation
    putimage(200, 100, nullptr, COPY_PUT);
    EXPECT_SCREEN_EQ(snapshot(), before);
}
