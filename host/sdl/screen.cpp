// SPDX-License-Identifier: MIT
// The game window and its presenting.
#include "host/sdl/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/quote.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/mouse_driver.h"
#include "host/sdl/pictures_folder.h"
#include "host/sdl/x11.h"
#include "host/watcher.h"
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

// The icon the window managers and task bars show for the window.
void set_icon(SDL_Window* window) {
    const uint8_t* indices = options().window_icon;
    const int side = options().window_icon_size;
    if (!indices || side <= 0) return;
    std::vector<uint32_t> argb(size_t(side) * side);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = indices[i] < 16 ? 0xFF000000u | ega_rgb(kDefaultPalette[indices[i]]) : 0;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), side, side, 32, side * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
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
    // The game maps keys itself and takes no text, so X11's input method needs no Compose
    // table: parsing the locale's costs more at start than the rest of opening the window.
    // XCOMPOSEFILE set by the user is kept.
    ::setenv("XCOMPOSEFILE", "/dev/null", 0);
    // The light path by default: no renderer, the picture scaled straight into the window's
    // own surface (shared memory with the X server) and only what changed sent on. A pick costs
    // a fraction of a millisecond that way, a whole frame a few; an OpenGL renderer costs tens
    // of megabytes and a slow start, and on a machine without a GPU renders in software anyway.
    // SDL_RENDER_DRIVER (e.g. opengl, software) chooses a renderer instead; the environment's
    // SDL_FRAMEBUFFER_ACCELERATION wins over the hint.
    const bool light = std::getenv("SDL_RENDER_DRIVER") == nullptr;
    if (light) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("");

    const int scale = default_scale();
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale,
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) return fail("");
    set_icon(window_);
    x11::watch(window_);

    // The surface must take compose_frame's 0x00RRGGBB pixels as they are; any other format
    // goes through a renderer, which converts.
    SDL_Surface* surface = light ? SDL_GetWindowSurface(window_) : nullptr;
    const bool direct = surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                    surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (!direct) {
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return fail("no renderer: ");
        // The picture has square pixels: whole-number scaling, black bars around it when the
        // window is not a multiple of 640 x 480, and mouse positions in the picture's own pixels.
        SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        if (!create_texture()) return fail("no texture: ");
    }
    // Only now: making a renderer may make the window anew (for OpenGL), which loses a minimum
    // size set before.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);

    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh_hz_ = mode.refresh_rate;
    }
    // The driver's pointer is the system cursor (cursor.h), or drawn into the picture.
    SDL_ShowCursor(SDL_DISABLE);
    frame_.assign(size_t(kScreenWidth) * kScreenHeight, 0);
    shown_.assign(frame_.size(), 0);
    surface_w_ = surface_h_ = 0;
    mouse_uses_ = mouse_uses();
    return true;
}

Screen::Placement Screen::placement() const {
    int w = 0, h = 0;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else if (window_) {
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    }
    Placement p;
    p.scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
    p.left = (w - kScreenWidth * p.scale) / 2;
    p.top = (h - kScreenHeight * p.scale) / 2;
    return p;
}

void Screen::window_to_screen(int& x, int& y) const {
    if (renderer_ || !window_) return;  // the renderer's logical size maps them already
    const Placement p = placement();
    // Floor, also left of and above the picture.
    auto to_screen = [&p](int v, int origin) {
        int d = v - origin;
        return d >= 0 ? d / p.scale : -((-d + p.scale - 1) / p.scale);
    };
    x = to_screen(x, p.left);
    y = to_screen(y, p.top);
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

bool Screen::sync_pointer() {
    if (!window_) return true;
    // A window that replays a recording moves the pointer as recorded: only the picture can
    // show that.
    if (!options().replay.empty()) {
        cursor_.release();
        pointer_drawn_ = true;
        return true;
    }
    const Placement p = placement();
    pointer_drawn_ = !cursor_.sync(p.scale);
    if (mouse_uses() != mouse_uses_) {
        mouse_uses_ = mouse_uses();
        // The top left of the screen pixel, where the cursor's image puts its hot spot.
        const mouse_driver::Pointer driver = mouse_driver::pointer();
        int x = 0, y = 0;
        if (renderer_) {
            SDL_RenderLogicalToWindow(renderer_, float(driver.x), float(driver.y), &x, &y);
        } else {
            // The window's own coordinates may count fewer units than its pixels (high DPI).
            int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
            SDL_GetWindowSize(window_, &points_w, &points_h);
            SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
            x = (p.left + driver.x * p.scale) * points_w / std::max(1, pixels_w);
            y = (p.top + driver.y * p.scale) * points_h / std::max(1, pixels_h);
        }
        Cursor::warp(window_, x, y);
    }
    return pointer_drawn_;
}

void Screen::close() {
    cursor_.release();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Screen::present(bool whole) {
    if (x11::window_destroyed()) return;
    if (renderer_) {
        present_renderer();
    } else if (window_) {
        present_surface(whole);
    }
}

void Screen::present_surface(bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
    if (!surface || surface->format->BytesPerPixel != 4) return;
    if (surface->w != surface_w_ || surface->h != surface_h_) {
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        whole = true;
    }
    (pointer_drawn_ ? compose_frame : compose_picture)(frame_.data());

    // The rows and columns that changed since the last present.
    int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint32_t* now = frame_.data() + size_t(y) * kScreenWidth;
        const uint32_t* was = shown_.data() + size_t(y) * kScreenWidth;
        if (!whole && std::memcmp(now, was, kScreenWidth * 4) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int l = 0, r = kScreenWidth - 1;
        if (!whole) {
            while (now[l] == was[l]) ++l;
            while (now[r] == was[r]) --r;
        }
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (bottom < 0) return;

    const Placement p = placement();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    if (whole) std::memset(base, 0, size_t(surface->pitch) * surface->h);  // the black bars
    const int width = (right - left + 1) * p.scale;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* from = frame_.data() + size_t(y) * kScreenWidth;
        auto* first = reinterpret_cast<uint32_t*>(base +
                                                  size_t(p.top + y * p.scale) * surface->pitch) +
                      p.left + left * p.scale;
        for (int x = left, i = 0; x <= right; ++x) {
            for (int k = 0; k < p.scale; ++k) first[i++] = from[x];
        }
        for (int k = 1; k < p.scale; ++k) {
            std::memcpy(reinterpret_cast<uint8_t*>(first) + size_t(k) * surface->pitch, first,
                        size_t(width) * 4);
        }
        std::memcpy(shown_.data() + size_t(y) * kScreenWidth + left, from + left,
                    size_t(right - left + 1) * 4);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_Rect r{p.left + left * p.scale, p.top + top * p.scale, width,
                   (bottom - top + 1) * p.scale};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
}

void Screen::present_renderer() {
    if (!texture_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    void (*compose)(uint32_t*) = pointer_drawn_ ? compose_frame : compose_picture;
    if (pitch == kScreenWidth * 4) {
        compose(static_cast<uint32_t*>(pixels));
    } else {
        compose(frame_.data());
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

bool Screen::toggle_fullscreen(std::string& why) {
    if (!window_) return true;
    // Only a window manager makes a window fullscreen. Without one SDL would take the window
    // for the desktop's size while the X server keeps it as it is, and the picture would lie
    // off its middle, clipped, even after toggling back.
    if (!x11::window_manager_runs(window_)) {
        why =
            "no window manager to make the window fullscreen; it stays as it is (start the "
            "game in a desktop session for fullscreen)";
        std::fprintf(stderr, "lumora: %s\n", why.c_str());
        return false;
    }
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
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
    // A new file, never over an earlier picture, even two taken within one second (the next
    // one is NAME-2.png), as a replay's shots are.
    const std::string path = pictures_folder(start_directory()) + "lumora-" + stamp + ".png";
    std::string error;
    Screenshot shot;
    if (png::write_new_rgb(path, kScreenWidth, kScreenHeight, frame.data(), shot.path, error)) {
        shot.said = "screenshot saved to " + cli::quote_path(shot.path);
    } else {
        shot.said = "cannot save the screenshot to " + cli::quote_path(path) + ": " + error;
    }
    std::fprintf(stderr, "lumora: %s\n", shot.said.c_str());
    return shot;
}

}  // namespace host::sdl
