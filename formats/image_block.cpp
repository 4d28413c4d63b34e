// The image block codec: the one place that knows how getimage/putimage lay pixels out.
#include "formats/image_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace image_block {
namespace {

// The header keeps each side less 1 in 16 bits, so 0xFFFF stands for 65536.
constexpr int kMaxSide = 65536;

int plane_row_bytes(int width) {
    return (width + 7) / 8;
}

}  // namespace

uint32_t size_for(int width, int height) {
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return 0;
    // The 6 is the 4 header bytes and 2 reserved ones. A 17 x 2 picture has 3 bytes a plane row: 6
    // + 4 * 3 * 2 = 30. The largest, 65536 x 65536, comes to 2^31 + 6, which still fits 32
    // unsigned bits.
    return 6 + 4 * static_cast<uint32_t>(plane_row_bytes(width)) * static_cast<uint32_t>(height);
}

bool header_matches(const uint8_t* block, size_t size) {
    if (block == nullptr || size < 4) return false;
    int width = (block[0] | block[1] << 8) + 1;
    int height = (block[2] | block[3] << 8) + 1;
    return size_for(width, height) == size;
}

// spread[b] holds the eight bits of b as eight bytes 0 or 1, the most significant bit in the
// lowest byte, so that one plane byte turns into eight pixels' bits at once.
struct Spread {
    uint64_t bytes[256];
    constexpr Spread() : bytes() {
        // For example 0xA0 sets bytes 0 and 2, the first and third pixels from the left.
        for (int b = 0; b < 256; ++b)
            for (int bit = 0; bit < 8; ++bit)
                if (b & (0x80 >> bit)) bytes[b] |= uint64_t{1} << (8 * bit);
    }
};
constexpr Spread spread;

void unpack_row(const uint8_t* planes, int width, uint8_t* indices) {
    const int bytes = plane_row_bytes(width);
    for (int byte = 0; byte < bytes; ++byte) {
        // Each byte of a spread word is 0 or 1, so shifting the whole word by up to 3 never
        // carries into the next pixel. Leading bits 1, 0, 1, 1 in planes 3 to 0 make index 11.
        const uint64_t eight = spread.bytes[planes[byte]] << 3 |
                               spread.bytes[planes[bytes + byte]] << 2 |
                               spread.bytes[planes[2 * bytes + byte]] << 1 |
                               spread.bytes[planes[3 * bytes + byte]];
        uint8_t* out = indices + 8 * byte;
        // The last byte may be partly used: at width 10 the second one yields 2 pixels, and
        // nothing is written past the row's end.
        const int count = std::min(8, width - 8 * byte);
        // The copy puts pixel 0 first only where the lowest byte is stored first; the loop gives
        // the same order on any machine.
        if (count == 8 && std::endian::native == std::endian::little) {
            std::memcpy(out, &eight, 8);
        } else {
            for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(eight >> (8 * i));
        }
    }
}

void pack_row(const uint8_t* indices, int width, uint8_t* planes) {
    const int bytes = plane_row_bytes(width);
    // The bits are ORed in below, so the row must start at zero; this also clears the padding
    // bits.
    std::memset(planes, 0, 4 * bytes);
    for (int x = 0; x < width; ++x) {
        // Pixel 10 goes to byte 1, bit 5.
        const int byte = x >> 3, bit = 7 - (x & 7);
        for (int plane = 3; plane >= 0; --plane)
            planes[(3 - plane) * bytes + byte] |= ((indices[x] >> plane) & 1) << bit;
    }
}

bool decode(const uint8_t* block, size_t size, Picture& picture) {
    // The exact size match is what keeps every row read below inside the block.
    if (!header_matches(block, size)) return false;
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;
    const size_t row_bytes = 4 * static_cast<size_t>(plane_row_bytes(width));
    // Filled apart and moved in at the end, so `picture` changes only once all rows are decoded.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        unpack_row(block + 4 + y * row_bytes, width,
                   pixels.data() + static_cast<size_t>(y) * width);
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    return true;
}

std::vector<uint8_t> encode(const Picture& picture) {
    const int width = picture.width, height = picture.height;
    const uint32_t size = size_for(width, height);
    if (size == 0 || picture.pixels.size() < static_cast<size_t>(width) * height) return {};
    // Starts zeroed, which leaves the two reserved bytes at the end 0.
    std::vector<uint8_t> block(size);
    block[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    block[1] = static_cast<uint8_t>((width - 1) >> 8);
    block[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    block[3] = static_cast<uint8_t>((height - 1) >> 8);
    const size_t row_bytes = 4 * static_cast<size_t>(plane_row_bytes(width));
    for (int y = 0; y < height; ++y)
        pack_row(picture.pixels.data() + static_cast<size_t>(y) * width, width,
                 block.data() + 4 + y * row_bytes);
    return block;
}

}  // namespace image_block
