// SPDX-License-Identifier: MIT
// The machine under the game: the one contract between the layers above (graphics/, CUTIL/,
// sound/) and whatever actually shows pixels, plays sound and reads input.
//
// It models the PC the game was written for: VGA video memory with 16 palette registers, a DOS
// keyboard buffer, the int 33h mouse driver, the PC speaker, a sound card with its voice driver,
// the clock, and DOS far memory. Three back ends fulfil it: a real SDL2 window with audio, a
// browser page, and a headless one on a virtual clock driven by a script (see `lumora --help`).
//
// Rules every service keeps:
// - Nothing here ever calls up into the game, except the mouse driver calling the event handler
//   the program installed with service 20.
// - Every call that waits or polls (delay, key_waiting, read_key, int33) keeps the back end alive:
//   input is delivered, and the screen is presented when video memory or the palette changed, at
//   most once per display refresh. Drawing itself never presents.
// - A poll that finds nothing pending does not spin: it blocks until input arrives or the next
//   frame is due (SDL), or moves the virtual clock to the next scripted event (headless).
// - All services are for the program's main thread, except where noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ega_palette.h"

namespace host {

// ---- Configuration ----------------------------------------------------------------------------

struct Options {
    bool headless = false;     // --headless: virtual clock, no window, no audio device
    std::string script;        // --script FILE: input events (headless)
    int64_t clock = 0;         // --clock SECONDS: what time() returns at start (headless)
    bool clock_given = false;  // the clock starts at `clock` in a window too (the page's ?clock=)
    bool no_mouse = false;     // --no-mouse: the mouse driver reports no mouse
    std::string log;           // --log FILE: the event log (headless)
    std::string audio;         // --audio FILE.wav: everything the speaker and the card played
    std::string data;          // --data DIR: run in DIR, load the data files from there
    std::string record;        // --record FILE: write what the player does as a recording (window)
    std::string replay;        // --replay FILE: play a recording (its script and its clock)
    bool speak = false;        // --speak: say what the game shows (headless: `say` log lines)
    // The window's icon, window_icon_size squared colour indices of the default palette (the
    // program's boot gives window_icon.h's); none leaves it to the desktop.
    const uint8_t* window_icon = nullptr;
    int window_icon_size = 0;
};

// Sets the machine up for a run; must come before any other service. The program's boot does it
// from the command line before static objects are constructed; tests call it themselves.
// Calling it again resets the machine (tests use that between cases).
void configure(const Options& options);
const Options& options();

// Ends the process at once with `status`, without running static destructors (the DOS abort):
// the host still closes its log and audio capture and flushes the standard streams.
// A normal std::exit is noticed too: the host logs "exit STATUS" and finishes its files then.
[[noreturn]] void terminate(int status);

// ---- Video ------------------------------------------------------------------------------------

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Graphics mode on and off (initgraph / closegraph). open_screen returns false, after writing one
// line to the error stream that says what went wrong and what to do, when no screen can be had.
bool open_screen();
void close_screen();

// 640 x 480 colour indices (0..15), row by row from the top left. Whoever writes it calls
// video_changed() afterwards so that the next present shows it.
uint8_t* video_memory();
void video_changed();

// The 16 palette registers, each an EGA colour value 0..63 (formats/ega_palette.h); they start
// as kDefaultPalette.
int palette_register(int index);
void set_palette_register(int index, int ega_colour);

// ---- Keyboard ---------------------------------------------------------------------------------

// kbhit: true when a key is waiting. Polls the back end first.
bool key_waiting();
// getch: the next key's character code, waiting for one. An extended key gives 0, and its scan
// code on the next call. A modifier alone is no key; keys the host takes (Alt+Enter, F11, F12)
// never arrive here.
int read_key();
// BIOS int 16h service 2: the shift flags (bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt,
// 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert). Safe to call from the mouse event handler.
uint8_t shift_flags();

// ---- Clock ------------------------------------------------------------------------------------

// Waits `ms` milliseconds, deadline-based on a monotonic clock (virtual time when headless).
void delay(unsigned ms);
// Seconds of the system clock, as time(NULL) gives them (headless: --clock plus virtual time;
// with clock_given: `clock` plus the time since the start).
long time_seconds();
// DOS int 21h service 2Ch: the time of day. Safe to call from the mouse event handler.
struct TimeOfDay {
    int hours, minutes, seconds, hundredths;
};
TimeOfDay time_of_day();

// ---- PC speaker -------------------------------------------------------------------------------

// A square wave of `hz` until speaker_off or the next tone, starting at this very moment of the
// program's clock (the audio side places it at the matching sample).
void speaker_tone(unsigned hz);
void speaker_off();

// ---- Registers, far memory, far calls ---------------------------------------------------------

// The register set handed to a driver and read back from it. Far data addresses (ES:DI, ES:DX
// for data) are ordinary pointers in this flat memory: `far_data`. Far code addresses (an event
// handler in ES:DX) are segment:offset values that far_proc() hands out.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
    void* far_data = nullptr;
};

// DOS far memory: blocks the host knows the extent of, so that drivers given an address into one
// never read past its end. far_alloc returns null when the block cannot be had.
void* far_alloc(uint32_t bytes);
void far_free(void* block);
// Bytes from `p` to the end of the far block holding it; 0 when `p` lies in no far block.
uint32_t far_extent(const void* p);

// A far address (segment in the high word, offset in the low) for a routine that a driver may
// call back; the same routine always gets the same address. 0 is the null address.
uint32_t far_proc(void (*routine)());

// A word in the program's memory that a driver writes from its interrupt side (the voice status
// word) while the program reads it, perhaps in a loop of its own until it changes. The driver's
// side sees a plain std::atomic<uint16_t> at the same address. Reading it non-zero lets the
// machine run a little (driver_word_busy): on the real machine the interrupt came by itself, and
// in the browser, where audio plays only while the program yields, this is the yield.
class DriverWord {
public:
    constexpr DriverWord(uint16_t value = 0) : value_(value) {}
    DriverWord(const DriverWord&) = delete;
    DriverWord& operator=(const DriverWord&) = delete;
    operator uint16_t() const { return read(); }
    uint16_t read() const;
    uint16_t load() const { return value_.load(); }
    void store(uint16_t value) { value_.store(value); }

private:
    std::atomic<uint16_t> value_;
};
static_assert(sizeof(DriverWord) == sizeof(std::atomic<uint16_t>));

// A far call to a loaded driver image's entry point, registers in and out. The sound card's voice
// driver answers when `entry` is the start of an image it recognises (the CT-VOICE.DRV the build
// makes); a call into anything else does nothing and returns AX = 0xFFFF.
void far_call(const void* entry, Registers& regs);

// ---- Mouse driver -----------------------------------------------------------------------------

// int 33h with the service number in AX; answers in the registers as the mouse driver does.
// Services 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 19, 20, 36.
void int33(Registers& regs);
// Inside an event handler called by the driver: the registers the driver called it with
// (AX condition bits, BX buttons, CX column, DX row, SI vertical and DI horizontal mickeys).
const Registers& handler_registers();

// ---- Speech -----------------------------------------------------------------------------------

// What a player who cannot see the screen is told: short phrases about what the game shows, made
// as it changes by whatever observes the game beside it. The back end says them its own way: the
// headless runner logs `T say TEXT` with --speak, the window speaks them through Speech
// Dispatcher, the page puts them in its live region. Saying never waits for the words to be
// spoken, and changes nothing the game sees.
//
// A phrase's kind: a new phrase makes a stale one of the same kind worthless, so a back end that
// cannot say everything in time drops or interrupts the older phrase of that kind, never queues
// the new one behind it.
enum class SayKind {
    Screen,   // what screen is up, and its prompt (title, board, the game's end)
    Cursor,   // where the keyboard cursor stands
    Pick,     // a pick, a give-back, a refused pick, erase
    Bet,      // coins in, credits
    Draw,     // PLAY, each drawn number as it is marked
    Result,   // the draw's end: hits, win, credits
    Reading,  // what the player asked to hear: the payoff chart, the whole state, a key's help
};
void say(SayKind kind, std::string_view text);

}  // namespace host
