// Video memory and the palette registers of the 640 x 480 16-colour mode, and the screen as a
// person sees it: indices through the palette, with the mouse driver's pointer on top.
#include <algorithm>
#include <cstring>

#include "host/backend.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/mouse_driver.h"

namespace host {
namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

struct Video {
    uint8_t memory[kPixels] = {};
    uint8_t palette[16] = {};
    uint64_t generation = 1;
};

Video& video() {
    static Video& v = *new Video;
    return v;
}

}  // namespace

void reset_video() {
    Video& v = video();
    std::memset(v.memory, 0, sizeof v.memory);
    std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), v.palette);
    ++v.generation;
}

bool open_screen() {
    // Setting the mode clears video memory and loads the default palette, as the card did.
    reset_video();
    return backend().open_screen();
}

void close_screen() {
    backend().close_screen();
}

uint8_t* video_memory() {
    return video().memory;
}

void video_changed() {
    ++video().generation;
}

int palette_register(int index) {
    if (index < 0 || index > 15) return 0;
    return video().palette[index];
}

void set_palette_register(int index, int ega_colour) {
    if (index < 0 || index > 15) return;
    Video& v = video();
    uint8_t value = static_cast<uint8_t>(ega_colour & 63);
    if (v.palette[index] == value) return;
    v.palette[index] = value;
    ++v.generation;
}

void compose_frame(uint32_t* out) {
    Video& v = video();
    uint32_t rgb[16];
    for (int i = 0; i < 16; ++i) rgb[i] = ega_rgb(v.palette[i]);
    for (int i = 0; i < kPixels; ++i) out[i] = rgb[v.memory[i] & 15];

    // The driver's graphics cursor works on colour indices, as it did on the card: each pixel
    // under it becomes (index AND screen mask) XOR cursor mask, then shows through the palette.
    mouse_driver::Pointer p = mouse_driver::pointer();
    if (!p.shown) return;
    int left = p.x - p.hot_x;
    int top = p.y - p.hot_y;
    for (int row = 0; row < 16; ++row) {
        int y = top + row;
        if (y < 0 || y >= kScreenHeight) continue;
        for (int col = 0; col < 16; ++col) {
            int x = left + col;
            if (x < 0 || x >= kScreenWidth) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            int index = v.memory[y * kScreenWidth + x] & 15;
            if (!(p.screen_mask[row] & bit)) index = 0;
            if (p.cursor_mask[row] & bit) index ^= 15;
            out[y * kScreenWidth + x] = rgb[index];
        }
    }
}

uint64_t frame_generation() {
    // Both counters only grow, so their sum changes whenever either does.
    return video().generation + mouse_driver::generation();
}

}  // namespace host
