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

// 6 + 4 * ((width + 7) / 8) * height; 0 for a width or height outside 1..65536, which no header
// can give.
uint32_t size_for(int width, int height);

// True when `block` holds at least 4 bytes and the size its header gives equals `size`.
bool header_matches(const uint8_t* block, size_t size);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // colour indices 0..15, row by row
};

// Decodes a block whose header matches `size`; false (picture untouched) otherwise.
bool decode(const uint8_t* block, size_t size, Picture& picture);
// Encodes a picture (width and height 1..65536, indices 0..15); reserved bytes are 0. A picture
// outside those sizes, or with fewer pixels than width * height, gives an empty vector.
std::vector<uint8_t> encode(const Picture& picture);

// One pixel row: `planes` holds its four plane rows of (width + 7) / 8 bytes, plane 3 first.
// unpack_row writes `width` colour indices; pack_row writes the plane rows from the low four
// bits of `width` indices, with the bits past the width 0.
void unpack_row(const uint8_t* planes, int width, uint8_t* indices);
void pack_row(const uint8_t* indices, int width, uint8_t* planes);

}  // namespace image_block
