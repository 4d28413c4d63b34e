// SPDX-License-Identifier: MIT
// The game window: a 640 x 480 picture scaled up by whole numbers, drawn straight into the
// window's surface (the light path) or presented through an SDL renderer. Internal to the SDL back end (the present benchmark drives it directly).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/cursor.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host::sdl {

class Screen {
public:
    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() { close(); }

    // Starts SDL's video, opens the window at the largest whole scale that fits the desktop and
    // hides the system pointer over it. On failure writes one line to the error stream, leaves
    // nothing open and returns false.
    bool open();
    void close();
    bool is_open() const { return window_ != nullptr; }

    // Shows the machine's screen as it is now (compose_frame); the pointer is in the picture
    // only when the system cursor cannot show it (see sync_pointer). On the light path only
    // what changed since the last present goes to the window, unless `whole` (the window was
    // exposed or resized).
    void present(bool whole = true);

    // A position in the window (as SDL's mouse events give it) to the screen's pixels; may lie
    // outside the screen.
    void window_to_screen(int& x, int& y) const;

    // Brings the system cursor in line with the driver's pointer, and puts the desktop's pointer
    // where the driver's went when the board's keys moved it; true when the picture must carry
    // the pointer instead, so that its moves need presents.
    bool sync_pointer();

    // Alt+Enter or F11: the desktop's full screen and back.
    // False, after saying why on the error stream (`why` holds the line), when it cannot be.
    bool toggle_fullscreen(std::string& why);
    // "Lumora - NOTE" as the window's title; the plain title again when `note` is empty.
    void show_in_title(const std::string& note);
    // After the renderer lost its textures (a device reset).
    void recreate_texture();

    // The display's refresh rate in Hz (60 when the display does not say).
    int refresh_hz() const { return refresh_hz_; }

private:
    // Where the picture lies in the window's pixels: whole-number scale, centred, black around.
    struct Placement {
        int scale = 1, left = 0, top = 0;
    };
    Placement placement() const;
    bool create_texture();
    void present_renderer();
    void present_surface(bool whole);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int refresh_hz_ = 60;
    std::vector<uint32_t> frame_;
    // The light path: no renderer; the picture is scaled into the window's own surface and only
    // the rectangle that changed is sent. `shown_` is what the surface shows, unscaled.
    std::vector<uint32_t> shown_;
    int surface_w_ = 0, surface_h_ = 0;
    Cursor cursor_;
    bool pointer_drawn_ = true;
    uint64_t mouse_uses_ = 0;  // the watcher's moves of the mouse the pointer has followed
};

// F12: writes the screen as shown to lumora-YYYYMMDD-HHMMSS.png in the pictures folder
// (pictures_folder.h; the directory the program was started in when there is none) and says
// where, or why not, in one line on the error stream.
struct Screenshot {
    std::string path;  // the file written; "" when none was
    std::string said;  // the line, without the program's name
};
Screenshot save_screenshot();

}  // namespace host::sdl
