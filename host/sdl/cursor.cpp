// SPDX-License-Identifier: MIT
// The driver's pointer as the window system's cursor.
#include "host/sdl/cursor.h"

#include <SDL.h>

#include <cstring>

#include "host/frame.h"
#include "host/host.h"
#include "host/mouse_driver.h"

namespace host::sdl {

bool Cursor::sync(int scale) {
    const mouse_driver::Pointer p = mouse_driver::pointer();
    const uint32_t black = ega_rgb(palette_register(0)), white = ega_rgb(palette_register(15));

    if (!made_ || scale != scale_ || p.hot_x != hot_x_ || p.hot_y != hot_y_ || black != black_ ||
        white != white_ || std::memcmp(p.screen_mask, screen_mask_, sizeof screen_mask_) != 0 ||
        std::memcmp(p.cursor_mask, cursor_mask_, sizeof cursor_mask_) != 0) {
        free_cursor();
        std::memcpy(screen_mask_, p.screen_mask, sizeof screen_mask_);
        std::memcpy(cursor_mask_, p.cursor_mask, sizeof cursor_mask_);
        hot_x_ = p.hot_x;
        hot_y_ = p.hot_y;
        scale_ = scale;
        black_ = black;
        white_ = white;
        // Each pixel under the pointer becomes (index AND screen mask) XOR cursor mask: 0 is
        // index 0, 0 XOR 15 is index 15, screen alone is transparent; screen XOR 15 inverts,
        // which no cursor can.
        made_ = true;
        bool drawable = true;
        for (int row = 0; row < 16; ++row)
            drawable = drawable && !(p.screen_mask[row] & p.cursor_mask[row]);
        const int hot_x = p.hot_x * scale, hot_y = p.hot_y * scale;
        SDL_Surface* image = nullptr;
        if (drawable && hot_x >= 0 && hot_y >= 0 && hot_x < 16 * scale && hot_y < 16 * scale) {
            image = SDL_CreateRGBSurfaceWithFormat(0, 16 * scale, 16 * scale, 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
        }
        if (image) {
            for (int y = 0; y < 16 * scale; ++y) {
                auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image->pixels) +
                                                         y * image->pitch);
                for (int x = 0; x < 16 * scale; ++x) {
                    const uint16_t bit = static_cast<uint16_t>(0x8000u >> (x / scale));
                    const bool screen = p.screen_mask[y / scale] & bit,
                               cursor = p.cursor_mask[y / scale] & bit;
                    line[x] = screen ? 0 : 0xFF000000u | (cursor ? white : black);
                }
            }
            cursor_ = SDL_CreateColorCursor(image, hot_x, hot_y);
            SDL_FreeSurface(image);
        }
        if (cursor_) SDL_SetCursor(cursor_);
    }
    if (!cursor_) {
        if (shown_) SDL_ShowCursor(SDL_DISABLE);
        shown_ = false;
        return false;
    }

    if (p.shown != shown_) {
        SDL_ShowCursor(p.shown ? SDL_ENABLE : SDL_DISABLE);
        shown_ = p.shown;
    }
    return true;
}

void Cursor::warp(SDL_Window* window, int x, int y) {
    SDL_WarpMouseInWindow(window, x, y);
    // X11 waits for the server to take the warp, so its motion event, and any motion made before
    // it, is on its way in once SDL has read the connection; the pointer is at (x, y) now.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

void Cursor::free_cursor() {
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    made_ = false;
}

void Cursor::release() {
    free_cursor();
    shown_ = false;
}

}  // namespace host::sdl
