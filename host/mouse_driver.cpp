// SPDX-License-Identifier: MIT
// The int 33h mouse driver: services for the program, input from the back ends, the pointer for
// presenting. One driver per machine; everything runs on the main thread, and the event handler
// is called from inside the feeding calls (that is this machine's mouse interrupt).
#include "host/mouse_driver.h"

#include <algorithm>
#include <cstring>

#include "host/backend.h"
#include "host/machine.h"
#include "host/far_memory.h"
#include "host/host.h"

namespace host::mouse_driver {
namespace {

constexpr int kButtons = 3;

// Condition bits, also the handler's call mask.
constexpr uint16_t kMoved = 1;
constexpr uint16_t kPressBit[kButtons] = {2, 8, 32};
constexpr uint16_t kReleaseBit[kButtons] = {4, 16, 64};

// The default pointer: an arrow, hot spot at its tip. '#' outline (black), 'o' body (white),
// '.' the screen shows through.
// clang-format off
constexpr const char* kArrow[16] = {
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o#.#oo#........",
    "##..#oo#........",
    "#....#oo#.......",
    ".....#oo#.......",
    "......##........",
};
// clang-format on

struct Shape {
    int hot_x = 0, hot_y = 0;
    uint16_t screen_mask[16] = {};
    uint16_t cursor_mask[16] = {};
};

constexpr Shape arrow() {
    Shape s;
    for (int row = 0; row < 16; ++row) {
        uint16_t screen = 0, cursor = 0;
        for (int col = 0; col < 16; ++col) {
            const uint16_t bit = uint16_t(0x8000u >> col);
            const char c = kArrow[row][col];
            if (c == '.') screen |= bit;
            if (c == 'o') cursor |= bit;
        }
        s.screen_mask[row] = screen;
        s.cursor_mask[row] = cursor;
    }
    return s;
}

struct Counter {
    uint16_t count = 0;
    int x = 0, y = 0;
    uint64_t asked = 0;  // input_asked() when the program last asked for this count
};

struct Driver {
    bool present = true;
    int show = -1;  // shown at 0
    int x = 320, y = 240;
    int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
    uint8_t buttons = 0;  // bit 0 left, 1 right, 2 centre
    Counter presses[kButtons], releases[kButtons];

    // Motion: mickeys per 8 pixels, the counters since service 11 last read them, and the
    // eighths of a mickey not yet counted.
    int mickeys_x = 8, mickeys_y = 16;
    uint16_t motion_x = 0, motion_y = 0;
    int eighths_x = 0, eighths_y = 0;
    int input_x = 320, input_y = 240;  // last position a back end reported, before clamping

    Shape shape = arrow();
    uint16_t text_type = 0, text_arg1 = 0, text_arg2 = 0;
    uint16_t speed_threshold = 64;

    uint16_t handler_mask = 0;
    uint32_t handler_address = 0;
    bool in_handler = false;
    uint64_t status_asked = 0;  // input_asked() when the program last read the buttons' state
};

// Usable before any constructor runs: the program's static objects call the driver.
constinit Driver driver;
constinit uint64_t generation_count = 0;
constinit Registers handler_regs;
constinit unsigned long calls[256] = {};

bool shown() {
    return driver.present && driver.show == 0;
}

void changed() {
    ++generation_count;
}

// Moves the pointer, clamped to the ranges; a present is due when the pointer is on screen.
void place(int x, int y) {
    x = std::clamp(x, driver.min_x, driver.max_x);
    y = std::clamp(y, driver.min_y, driver.max_y);
    if (x == driver.x && y == driver.y) return;
    driver.x = x;
    driver.y = y;
    if (shown()) changed();
}

// Back to the state of a driver just loaded (service 0). Whether a mouse is there, where the
// back end last saw it and whether the handler is running are not the driver's settings: kept.
void reset_state() {
    const bool was_shown = shown();
    const Driver old = driver;
    driver = Driver{};
    driver.present = old.present;
    driver.in_handler = old.in_handler;
    driver.input_x = old.input_x;
    driver.input_y = old.input_y;
    if (was_shown) changed();
}

// Counts physical motion in mickeys, from the back end's unclamped positions.
void count_motion(int x, int y) {
    driver.eighths_x += (x - driver.input_x) * driver.mickeys_x;
    driver.eighths_y += (y - driver.input_y) * driver.mickeys_y;
    const int mx = driver.eighths_x / 8, my = driver.eighths_y / 8;
    driver.eighths_x -= mx * 8;
    driver.eighths_y -= my * 8;
    driver.motion_x = uint16_t(driver.motion_x + mx);
    driver.motion_y = uint16_t(driver.motion_y + my);
    driver.input_x = x;
    driver.input_y = y;
}

// The pointer is at the back end's (x, y): motion is counted and the position taken; the
// condition gets the moved bit when the position changed.
uint16_t take_position(int x, int y) {
    const int old_x = driver.x, old_y = driver.y;
    count_motion(x, y);
    place(x, y);
    return (driver.x != old_x || driver.y != old_y) ? kMoved : 0;
}

// Calls the installed handler when its mask asks for any of `condition`. A DOS driver does not
// re-enter its handler: events that arrive while it runs are counted but not passed on.
void notify(uint16_t condition) {
    const uint16_t wanted = condition & driver.handler_mask;
    if (wanted == 0 || driver.in_handler) return;
    void (*routine)() = far_routine(driver.handler_address);
    if (routine == nullptr) return;
    handler_regs = Registers{};
    handler_regs.ax = wanted;
    handler_regs.bx = driver.buttons;
    handler_regs.cx = uint16_t(driver.x);
    handler_regs.dx = uint16_t(driver.y);
    handler_regs.si = driver.motion_y;
    handler_regs.di = driver.motion_x;
    driver.in_handler = true;
    routine();
    driver.in_handler = false;
}

bool valid_button(int button) {
    return button >= 0 && button < kButtons;
}

void set_range(int& lo, int& hi, uint16_t cx, uint16_t dx) {
    int a = int16_t(cx), b = int16_t(dx);
    if (a > b) std::swap(a, b);
    lo = a;
    hi = b;
    place(driver.x, driver.y);
}

// Services 5 and 6: counts of presses or releases of the button in BX since the last call.
void button_counts(Registers& regs, Counter (&counters)[kButtons], bool (*pending)(int)) {
    const int button = regs.bx;
    if (valid_button(button)) counters[button].asked = input_asked();
    backend().pump();
    if (!valid_button(button) || !pending(button)) idle_if_quiet();
    regs.ax = driver.buttons;
    if (!valid_button(button)) {
        regs.bx = 0;
        regs.cx = uint16_t(driver.x);
        regs.dx = uint16_t(driver.y);
        return;
    }
    Counter& c = counters[button];
    regs.bx = c.count;
    if (c.count) input_taken();
    regs.cx = uint16_t(c.count ? c.x : driver.x);
    regs.dx = uint16_t(c.count ? c.y : driver.y);
    c.count = 0;
}

}  // namespace

void reset(bool present) {
    driver = Driver{};
    driver.present = present;
    std::memset(calls, 0, sizeof calls);
    changed();
}

void moved(int x, int y) {
    if (!driver.present) return;
    const uint16_t condition = take_position(x, y);
    if (condition) notify(condition);
}

namespace {

// A button went down or up at (x, y): counted only when it changes the button's state (a press
// of a button already down is a move), with the position of the last such change.
void button_changed(int button, bool down, int x, int y) {
    if (!driver.present || !valid_button(button)) return;
    uint16_t condition = take_position(x, y);
    const uint8_t bit = uint8_t(1u << button);
    if (bool(driver.buttons & bit) != down) {
        driver.buttons = down ? uint8_t(driver.buttons | bit) : uint8_t(driver.buttons & ~bit);
        Counter& c = down ? driver.presses[button] : driver.releases[button];
        if (c.count < 0xFFFF) ++c.count;
        c.x = driver.x;
        c.y = driver.y;
        condition |= down ? kPressBit[button] : kReleaseBit[button];
    }
    if (condition) notify(condition);
}

}  // namespace

void pressed(int button, int x, int y) {
    button_changed(button, true, x, y);
}

void released(int button, int x, int y) {
    button_changed(button, false, x, y);
}

bool press_pending(int button) {
    return driver.present && valid_button(button) && driver.presses[button].count != 0;
}

bool release_pending(int button) {
    return driver.present && valid_button(button) && driver.releases[button].count != 0;
}

bool buttons_asked() {
    if (!driver.present) return false;
    uint16_t buttons_mask = 0;
    for (int b = 0; b < kButtons; ++b) {
        if (still_asked(driver.presses[b].asked) || still_asked(driver.releases[b].asked))
            return true;
        buttons_mask |= kPressBit[b] | kReleaseBit[b];
    }
    return still_asked(driver.status_asked) ||
           (driver.handler_address != 0 && (driver.handler_mask & buttons_mask) != 0);
}

bool held() {
    if (!driver.present) return false;
    for (int b = 0; b < kButtons; ++b) {
        for (const Counter* c : {&driver.presses[b], &driver.releases[b]}) {
            if (c->count != 0 && still_asked(c->asked)) return true;
        }
    }
    return false;
}

Pointer pointer() {
    Pointer p{};
    p.shown = shown();
    p.x = driver.x;
    p.y = driver.y;
    p.hot_x = driver.shape.hot_x;
    p.hot_y = driver.shape.hot_y;
    std::memcpy(p.screen_mask, driver.shape.screen_mask, sizeof p.screen_mask);
    std::memcpy(p.cursor_mask, driver.shape.cursor_mask, sizeof p.cursor_mask);
    return p;
}

uint64_t generation() {
    return generation_count;
}

unsigned long service_calls(int service) {
    return service >= 0 && service < 256 ? calls[service] : 0;
}

}  // namespace host::mouse_driver

namespace host {

using namespace mouse_driver;

void int33(Registers& regs) {
    const uint16_t service = regs.ax;
    if (service < 256) ++calls[service];
    watcher::step(Service::mouse);

    // No driver loaded: the interrupt returns with the registers as they were (so service 0
    // answers AX = 0). Polls still keep the back end alive.
    if (!driver.present) {
        if (service == 3 || service == 5 || service == 6 || service == 11) backend().pump();
        if (service == 5 || service == 6) idle_if_quiet();
        return;
    }

    switch (service) {
    case 0:
        reset_state();
        regs.ax = 0xFFFF;
        regs.bx = kButtons - 1;  // two buttons, as a PS/2 mouse reports
        break;
    case 1:
        if (driver.show < 0 && ++driver.show == 0) changed();
        break;
    case 2:
        if (driver.show == 0) changed();
        if (driver.show > -32768) --driver.show;
        break;
    case 3:
        driver.status_asked = input_asked();
        backend().pump();
        regs.bx = driver.buttons;
        regs.cx = uint16_t(driver.x);
        regs.dx = uint16_t(driver.y);
        break;
    case 4:
        place(int16_t(regs.cx), int16_t(regs.dx));
        break;
    case 5: {
        const bool left = regs.bx == 0;
        button_counts(regs, driver.presses, press_pending);
        if (left && regs.bx != 0) watcher::press_read(int16_t(regs.cx), int16_t(regs.dx));
        break;
    }
    case 6:
        button_counts(regs, driver.releases, release_pending);
        break;
    case 7:
        set_range(driver.min_x, driver.max_x, regs.cx, regs.dx);
        break;
    case 8:
        set_range(driver.min_y, driver.max_y, regs.cx, regs.dx);
        break;
    case 9: {
        // The mask words are read from the caller's memory; an address inside a far block is
        // held to that block's end, and a shape that does not fit is refused.
        driver.shape.hot_x = int16_t(regs.bx);
        driver.shape.hot_y = int16_t(regs.cx);
        const void* image = regs.far_data;
        const uint32_t extent = image ? far_extent(image) : 0;
        if (image && (extent == 0 || extent >= 64)) {
            uint16_t words[32];
            std::memcpy(words, image, sizeof words);
            std::memcpy(driver.shape.screen_mask, words, 32);
            std::memcpy(driver.shape.cursor_mask, words + 16, 32);
        }
        if (shown()) changed();
        break;
    }
    case 10:
        driver.text_type = regs.bx;
        driver.text_arg1 = regs.cx;
        driver.text_arg2 = regs.dx;
        break;
    case 11:
        backend().pump();
        regs.cx = driver.motion_x;
        regs.dx = driver.motion_y;
        driver.motion_x = driver.motion_y = 0;
        break;
    case 15:
        // Ratios outside 1..32767 would stop or reverse the count: kept as they were.
        if (int16_t(regs.cx) > 0) driver.mickeys_x = int16_t(regs.cx);
        if (int16_t(regs.dx) > 0) driver.mickeys_y = int16_t(regs.dx);
        break;
    case 19:
        driver.speed_threshold = regs.dx;
        break;
    case 20: {
        const uint16_t old_mask = driver.handler_mask;
        const uint32_t old_address = driver.handler_address;
        driver.handler_mask = regs.cx;
        driver.handler_address = (uint32_t(regs.es) << 16) | regs.dx;
        regs.cx = old_mask;
        regs.es = uint16_t(old_address >> 16);
        regs.dx = uint16_t(old_address);
        break;
    }
    case 36:
        regs.bx = (8 << 8) | 20;  // version 8.20
        regs.cx = (4 << 8) | 12;  // PS/2 mouse on IRQ 12
        break;
    default:
        break;
    }
}

const Registers& handler_registers() {
    return handler_regs;
}

}  // namespace host
