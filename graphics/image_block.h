// The image block format of getimage/putimage in the 16-colour mode, as plain data: the art tools
// and the checks on loaded blocks use it without touching the screen.
//   offset 0: W - 1, 16-bit little-endian; offset 2: H - 1, 16-bit little-endian;
//   offset 4: H pixel rows, each four plane rows of B = (W + 7) / 8 bytes, plane 3 first, most
//             significant bit leftmost; then 2 reserved bytes. Size 6 + 4 * B * H.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image_block {

// 6 + 4 * ((width + 7) / 8) * height.
uint32_t size_for(int width, int height);

// True when `block` holds at least 4 bytes and the size its header gives equals `size`.
bool header_matches(const uint8_t* block, size_t size);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // colour indices 0..15, row by row
};

// Decodes a block whose header matches `size`; false (picture untouched) otherwise.
bool decode(const uint8_t* block, size_t size, Picture& picture);
// Encodes a picture (width and height 1..65536, indices 0..15); reserved bytes are 0.
std::vector<uint8_t> encode(const Picture& picture);

}  // namespace image_block
