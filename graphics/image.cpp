// SPDX-License-Identifier: MIT
// imagesize, getimage and putimage over the image block codec.
//
// A block handed to putimage must hold the imagesize bytes its own header gives: putimage reads
// the header and trusts it (the program checks every block it loads before drawing it).
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphics.h"
#include "formats/image_block.h"
#include "graphics/screen.h"

namespace {

struct Rect {
    int left, top, width, height;
};

// The rectangle of corners (left, top) and (right, bottom), inclusive; false when it is empty
// or larger than a block can describe.
bool block_rect(int left, int top, int right, int bottom, Rect& rect) {
    long long width = static_cast<long long>(right) - left + 1;
    long long height = static_cast<long long>(bottom) - top + 1;
    if (width < 1 || width > 65536 || height < 1 || height > 65536) return false;
    rect = {left, top, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

size_t plane_row_bytes(int width) {
    return 4 * static_cast<size_t>((width + 7) / 8);
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    Rect r;
    if (!block_rect(left, top, right, bottom, r)) return 0;
    return image_block::size_for(r.width, r.height);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    Rect r;
    if (bitmap == nullptr || !block_rect(left, top, right, bottom, r)) return;
    auto* block = static_cast<uint8_t*>(bitmap);
    block[0] = static_cast<uint8_t>((r.width - 1) & 0xFF);
    block[1] = static_cast<uint8_t>((r.width - 1) >> 8);
    block[2] = static_cast<uint8_t>((r.height - 1) & 0xFF);
    block[3] = static_cast<uint8_t>((r.height - 1) >> 8);
    const size_t row_bytes = plane_row_bytes(r.width);
    std::vector<uint8_t> indices(r.width);
    for (int y = 0; y < r.height; ++y) {
        // Pixels off the screen read as 0, as getpixel gives them.
        for (int x = 0; x < r.width; ++x)
            indices[x] = static_cast<uint8_t>(getpixel(r.left + x, r.top + y));
        image_block::pack_row(indices.data(), r.width, block + 4 + y * row_bytes);
    }
    uint8_t* reserved = block + 4 + static_cast<size_t>(r.height) * row_bytes;
    reserved[0] = reserved[1] = 0;
}

void putimage(int left, int top, const void* bitmap, int op) {
    if (bitmap == nullptr || op < COPY_PUT || op > NOT_PUT) return;
    const auto* block = static_cast<const uint8_t*>(bitmap);
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;

    // The part of the block that lands on the screen.
    const long long x0 = std::max(0LL, -static_cast<long long>(left));
    const long long x1 = std::min<long long>(width, static_cast<long long>(screen::kWidth) - left);
    const long long y0 = std::max(0LL, -static_cast<long long>(top));
    const long long y1 = std::min<long long>(height, static_cast<long long>(screen::kHeight) - top);
    if (x0 >= x1 || y0 >= y1) return;

    const size_t row_bytes = plane_row_bytes(width);
    std::vector<uint8_t> indices(width);
    for (long long y = y0; y < y1; ++y) {
        image_block::unpack_row(block + 4 + y * row_bytes, width, indices.data());
        uint8_t* out = screen::row(static_cast<int>(top + y)) + (left + x0);
        if (op == COPY_PUT) {
            std::memcpy(out, indices.data() + x0, x1 - x0);
            continue;
        }
        for (long long x = x0; x < x1; ++x, ++out) {
            const uint8_t in = indices[x];
            switch (op) {
            case XOR_PUT:
                *out ^= in;
                break;
            case OR_PUT:
                *out |= in;
                break;
            case AND_PUT:
                *out &= in;
                break;
            case NOT_PUT:
                *out = in ^ 15;
                break;
            }
        }
    }
    host::video_changed();
}
