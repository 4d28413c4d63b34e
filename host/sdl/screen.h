// The game window: a 640 x 480 picture scaled up by whole numbers, presented through an SDL
// renderer. Internal to the SDL back end (the present benchmark drives it directly).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // Shows the machine's screen as it is now (compose_frame), pointer included.
    void present();

    // Alt+Enter or F11: the desktop's full screen and back.
    void toggle_fullscreen();
    // "Lumora - NOTE" as the window's title; the plain title again when `note` is empty.
    void show_in_title(const std::string& note);
    // After the renderer lost its textures (a device reset).
    void recreate_texture();

    // The display's refresh rate in Hz (60 when the display does not say).
    int refresh_hz() const { return refresh_hz_; }

private:
    bool create_texture();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int refresh_hz_ = 60;
    std::vector<uint32_t> frame_;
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
