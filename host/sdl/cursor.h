// SPDX-License-Identifier: MIT
// The mouse driver's pointer as the window system's own cursor, so that moving it costs no
// present: built from the driver's shape at the window's scale in the palette's colours, shown
// and hidden as the driver's counter says. Internal to the SDL back end.
#pragma once

#include <cstdint>

struct SDL_Cursor;
struct SDL_Window;

namespace host::sdl {

class Cursor {
public:
    Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { release(); }

    // Brings the system cursor in line with the driver's pointer: its shape, colours, scale and
    // visibility; the cursor is where the real pointer is. Returns false when the pointer cannot
    // be a cursor (a shape that inverts what lies under it, or no cursor to be had): the picture
    // must carry it then. `scale` window pixels make a screen pixel.
    bool sync(int scale);
    // Puts the desktop's pointer at (x, y) of `window` (its own coordinates), where the driver's
    // pointer went without the real mouse (the board's keys moved it). The motion the window
    // system reports for that is no input: the program has had its move, and must not have it
    // twice, nor a motion from before it.
    static void warp(SDL_Window* window, int x, int y);
    // Frees the cursor and forgets what was shown (the window is closing); the next sync
    // makes it anew.
    void release();

private:
    void free_cursor();

    SDL_Cursor* cursor_ = nullptr;
    uint16_t screen_mask_[16] = {}, cursor_mask_[16] = {};
    int hot_x_ = 0, hot_y_ = 0, scale_ = 0;
    uint32_t black_ = 0, white_ = 0;  // the colours of indices 0 and 15
    bool made_ = false;               // the fields above describe cursor_ (null: none could be)
    bool shown_ = false;
};

}  // namespace host::sdl
