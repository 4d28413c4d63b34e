// The game window and its presenting.
#include "host/sdl/screen.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/frame.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/sdl/pictures_folder.h"
#include "formats/png_file.h"

namespace host::sdl {
namespace {

constexpr char kTitle[] = "Lumora";

// Room left around the picture for the window's title bar and borders, which cannot be asked
// for before the window exists.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

// The largest whole scale whose window fits the usable part of the desktop; at least 1.
int default_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int by_width = (usable.w - kDecorationWidth) / kScreenWidth;
    int by_height = (usable.h - kDecorationHeight) / kScreenHeight;
    int scale = by_width < by_height ? by_width : by_height;
    return scale < 1 ? 1 : scale;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool Screen::open() {
    if (is_open()) return true;
    auto fail = [this](const char* what) {
        std::fprintf(stderr,
                     "lumora: cannot open the game window: %s%s. Run it in a graphical desktop "
                     "session (DISPLAY or WAYLAND_DISPLAY set), or use --headless.\n",
                     what, SDL_GetError());
        close();
        return false;
    };
    // A game window belongs on the desktop. Left to itself SDL would fall back to drivers that
    // show nothing (offscreen, dummy) and start the game unseen; those, and the console's own
    // drivers, are used only when SDL_VIDEODRIVER asks for them.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("");

    const int scale = default_scale();
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale,
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) return fail("");

    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return fail("no renderer: ");
    // Only now: making the renderer may make the window anew (for OpenGL), which loses a
    // minimum size set before.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    // The picture has square pixels: whole-number scaling, black bars around it when the window
    // is not a multiple of 640 x 480, and mouse positions in the picture's own pixels.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    if (!create_texture()) return fail("no texture: ");

    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh_hz_ = mode.refresh_rate;
    }
    // The driver draws its own pointer into the picture.
    SDL_ShowCursor(SDL_DISABLE);
    frame_.assign(size_t(kScreenWidth) * kScreenHeight, 0);
    return true;
}

bool Screen::create_texture() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // compose_frame's 0x00RRGGBB pixels as they are: no alpha, the window surface's own format,
    // which spares the software renderer a conversion on every frame.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    return true;
}

void Screen::recreate_texture() {
    if (!renderer_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    create_texture();
}

void Screen::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Screen::present() {
    if (!texture_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    if (pitch == kScreenWidth * 4) {
        compose_frame(static_cast<uint32_t*>(pixels));
    } else {
        compose_frame(frame_.data());
        for (int y = 0; y < kScreenHeight; ++y) {
            std::memcpy(static_cast<char*>(pixels) + size_t(y) * pitch,
                        frame_.data() + size_t(y) * kScreenWidth, kScreenWidth * 4);
        }
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void Screen::toggle_fullscreen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Screen::show_in_title(const std::string& note) {
    if (!window_) return;
    const std::string title = note.empty() ? kTitle : std::string(kTitle) + " - " + note;
    SDL_SetWindowTitle(window_, title.c_str());
}

Screenshot save_screenshot() {
    std::vector<uint32_t> frame(size_t(kScreenWidth) * kScreenHeight);
    compose_frame(frame.data());

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Never over an earlier picture, even two taken within one second.
    const std::string base = pictures_folder(start_directory()) + "lumora-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; exists(path) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";

    std::string error;
    Screenshot shot;
    if (exists(path)) {
        shot.said = "cannot save the screenshot: too many pictures named " + base + "*";
    } else if (png::write_rgb(path, kScreenWidth, kScreenHeight, frame.data(), error)) {
        shot.path = path;
        shot.said = "screenshot saved to " + path;
    } else {
        shot.said = "cannot save the screenshot to " + path + ": " + error;
    }
    std::fprintf(stderr, "lumora: %s\n", shot.said.c_str());
    return shot;
}

}  // namespace host::sdl
