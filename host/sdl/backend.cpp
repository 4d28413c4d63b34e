// SPDX-License-Identifier: MIT
// The SDL2 back end: real time, the game window, keyboard and mouse, the sound device.
//
// The game polls without pausing, so every poll that finds nothing blocks on the event queue
// until input arrives or the next frame is due; waits are deadline-based on the monotonic clock.
// The screen is presented from inside pump, idle and wait_until whenever what it shows changed,
// at most once per display refresh.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "host/backend.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/keymap.h"
#include "host/sdl/present_pacing.h"
#include "host/sdl/screen.h"
#include "host/sdl/speech_dispatcher.h"
#include "host/sdl/x11.h"
#include "host/sdl/sdl.h"
#include "host/signals.h"
#include "host/timeline.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The longest an idle poll sleeps when no frame waits to be shown; input ends it at once.
constexpr int64_t kQuietWaitUs = 100000;

// How long the window's title tells where a screenshot went.
constexpr int64_t kTitleNoteUs = 4000000;

Clock::time_point& epoch() {
    static Clock::time_point start = Clock::now();
    return start;
}

int64_t microseconds_since_start() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch()).count();
}

int clamp_x(int x) {
    return std::clamp(x, 0, kScreenWidth - 1);
}

int clamp_y(int y) {
    return std::clamp(y, 0, kScreenHeight - 1);
}

// SDL's buttons to the driver's: 0 left, 1 right, 2 centre; -1 for the others.
int driver_button(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// A signal's handler may not touch SDL: this thread hands each one on to the event queue as an
// event of its own, which wakes whatever wait the main thread is in at once. The event itself
// means nothing (handle() passes it by); the count of signals, which check_window() takes after
// every wait, says what came.
class SignalWaker {
public:
    SignalWaker() : event_(SDL_RegisterEvents(1)) {
        if (event_ == Uint32(-1) || signals::wake_fd() < 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
            return;
        thread_ = std::thread([this] { run(); });
    }

    ~SignalWaker() {
        if (!thread_.joinable()) return;
        [[maybe_unused]] const ssize_t written = ::write(stop_[1], "", 1);
        thread_.join();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    SignalWaker(const SignalWaker&) = delete;
    SignalWaker& operator=(const SignalWaker&) = delete;

private:
    void run() {
        pollfd fds[2] = {{signals::wake_fd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) continue;  // interrupted by a signal: it is in the pipe
            if (fds[1].revents != 0) return;
            if (fds[0].revents == 0) continue;
            char taken[64];
            while (::read(fds[0].fd, taken, sizeof taken) > 0) {
            }
            SDL_Event event{};
            event.type = event_;
            SDL_PushEvent(&event);
        }
    }

    Uint32 event_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

class SdlBackend final : public Backend {
public:
    SdlBackend() {
        epoch() = Clock::now();
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "lumora: cannot start SDL: %s\n", SDL_GetError());
        }
        signal_waker_.emplace();
        timeline::set_window_actions(
            {[] { return static_cast<SdlBackend&>(backend()).screenshot(); },
             [] { static_cast<SdlBackend&>(backend()).quit(); }});
    }

    ~SdlBackend() override {
        audio_.reset();
        screen_.close();
        signal_waker_.reset();
        SDL_Quit();
    }

    bool open_screen() override {
        if (!screen_.open()) return false;
        // The sound device only once the window is open: without a display, that is all a
        // player is told, whatever the sound card.
        if (!audio_) audio_ = std::make_unique<sdl::AudioOut>(&microseconds_since_start);
        if (options().speak && !speech_.on()) speech_.start();
        frame_period_us_ = 1000000 / screen_.refresh_hz();
        pacing_.set_frame_period(frame_period_us_);
        pacing_.restart(now_us());
        repaint_ = true;
        pump();
        return true;
    }

    void close_screen() override { screen_.close(); }

    int64_t now_us() override { return microseconds_since_start(); }

    bool renders_ahead() const override { return true; }

    void pump() override {
        // The program polls several things in a row; asking the window system once a
        // millisecond is plenty, and each ask costs a round of reads on its connection.
        if (now_us() - last_poll_us_ >= 1000) poll_events();
        present_if_due();
    }

    void idle() override {
        // The query that found nothing has just delivered the pending events.
        present_if_due();
        // Nothing on screen to bring up to date: only input can change anything, so sleep until
        // it comes (looking again now and then); else until the frame is due.
        int64_t now = now_us();
        int64_t wake = next_wake(
            std::min({now + kQuietWaitUs, timeline::wake_us(), title_note_until()}));
        if (wait_for_event(wake - now, false)) {
            poll_events();
        } else {
            check_window();
        }
        present_if_due();
    }

    void wait_until(int64_t deadline_us) override {
        for (;;) {
            poll_events();
            timeline::pump();
            int64_t now = now_us();
            if (now >= deadline_us) return;
            // A present can take a whole refresh when the driver waits for vsync: in a short
            // pause the frame may wait for the next (present_pacing.h).
            const bool may_present = pacing_.may_present_in_pause(now, deadline_us,
                                                                  frame_pending());
            if (may_present) present_if_due();
            now = now_us();
            if (now >= deadline_us) return;
            const int64_t until = std::min({deadline_us, timeline::wake_us(), title_note_until()});
            wait_for_event((may_present ? next_wake(until) : until) - now, true);
        }
    }

    void say(SayKind kind, std::string_view text) override { speech_.say(kind, text); }

    // F12, once the timeline hands it over: the picture, and for a few seconds the title says
    // where it went, as speech does to a player by ear.
    std::string screenshot() {
        sdl::Screenshot shot = sdl::save_screenshot();
        screen_.show_in_title(shot.said);
        speech_.say(SayKind::Reading, shot.said);
        title_note_until_us_ = now_us() + kTitleNoteUs;
        return shot.path;
    }

    // The window was closed, or Ctrl+C: the end a person expects, nothing to save.
    void quit() {
        // The exit runs the program's destructors, which may poll once more; a second quit then
        // must not exit again.
        if (quitting_) return;
        quitting_ = true;
        audio_.reset();
        std::exit(0);
    }

private:
    void poll_events() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        last_poll_us_ = now_us();
        check_window();
    }

    // What the window needs besides its events: the title's note goes when its time is up, also
    // while the program waits for a key with nothing coming; a window another program destroyed
    // is closed, as by its close button; and Ctrl+C, SIGTERM, SIGHUP and SIGPIPE close it, each
    // one as a close of its own.
    void check_window() {
        for (; signals_taken_ < signals::caught(); ++signals_taken_) {
            if (!quitting_) arrived(script::Verb::close);
        }
        if (title_note_until_us_ != 0 && now_us() >= title_note_until_us_) {
            screen_.show_in_title("");
            title_note_until_us_ = 0;
        }
        if (sdl::x11::window_destroyed() && !destroyed_) {
            destroyed_ = true;
            if (!quitting_) arrived(script::Verb::close);
        }
    }

    int64_t title_note_until() const {
        return title_note_until_us_ != 0 ? title_note_until_us_ : INT64_MAX;
    }

    // The system cursor shows the pointer when it can, so that moving it costs no present;
    // else the picture carries it and every move is a new frame.
    bool frame_pending() const {
        if (!screen_.is_open()) return false;
        if (repaint_ || picture_generation() != presented_picture_) return true;
        return pointer_drawn_ && mouse_driver::generation() != presented_pointer_;
    }

    // When to stop waiting at the latest: the deadline, or sooner when a frame is waiting to be
    // shown.
    int64_t next_wake(int64_t deadline_us) const {
        return frame_pending() ? std::min(deadline_us, pacing_.next_frame_us()) : deadline_us;
    }

    void present_if_due() {
        if (screen_.is_open()) {
            const bool drawn = screen_.sync_pointer();
            if (drawn != pointer_drawn_) repaint_ = true;
            pointer_drawn_ = drawn;
        }
        if (!frame_pending()) return;
        int64_t now = now_us();
        if (!pacing_.due(now)) return;
        const uint64_t picture = picture_generation(), pointer = mouse_driver::generation();
        screen_.present(repaint_);
        presented_picture_ = picture;
        presented_pointer_ = pointer;
        pacing_.presented(now, now_us() - now);
        repaint_ = false;
    }

    // Sleeps up to `us` microseconds, or until an event arrives, which is then handled (true).
    // Only a `precise` wait (a pause the program asked for) sleeps out the last fraction of a
    // millisecond; waiting for a frame rounds up instead, which saves a wake-up.
    bool wait_for_event(int64_t us, bool precise) {
        if (us <= 0) return false;
        // Without a window SDL could only poll for events, and nothing but a signal can come:
        // sleep in steps of a refresh and look again.
        if (!screen_.is_open()) us = std::min(us, frame_period_us_);
        const int64_t until = now_us() + us;
        if (screen_.is_open()) {
            int ms = int(precise ? (us - sdl::kWakeSlackUs) / 1000 : (us + 999) / 1000);
            SDL_Event event;
            if (ms > 0 && SDL_WaitEventTimeout(&event, ms)) {
                handle(event);
                return true;
            }
            if (!precise) return false;
        }
        int64_t left = until - now_us();
        if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
        return false;
    }

    // Input goes to the program's timeline, which hands it to the machine when the program may
    // take it.
    static void arrived(script::Verb verb, int value = 0, int x = 0, int y = 0) {
        script::Event input{};
        input.verb = verb;
        input.value = value;
        input.x = x;
        input.y = y;
        timeline::arrived(input);
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEMOTION: {
            int x = event.motion.x, y = event.motion.y;
            screen_.window_to_screen(x, y);
            arrived(script::Verb::move, 0, clamp_x(x), clamp_y(y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = driver_button(event.button.button);
            if (button < 0) break;
            int x = event.button.x, y = event.button.y;
            screen_.window_to_screen(x, y);
            arrived(event.type == SDL_MOUSEBUTTONDOWN ? script::Verb::down : script::Verb::up,
                    button, clamp_x(x), clamp_y(y));
            break;
        }
        case SDL_KEYDOWN:
            keyboard::set_shift_flags(sdl::bios_shift_flags(event.key.keysym.mod));
            key_down(event.key);
            break;
        case SDL_KEYUP:
            keyboard::set_shift_flags(sdl::bios_shift_flags(event.key.keysym.mod));
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                keyboard::set_shift_flags(sdl::bios_shift_flags(SDL_GetModState()));
                [[fallthrough]];
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                repaint_ = true;
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            screen_.recreate_texture();
            repaint_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
            repaint_ = true;
            break;
        case SDL_QUIT:
            if (!quitting_) arrived(script::Verb::close);
            break;
        default:
            break;
        }
    }

    void key_down(const SDL_KeyboardEvent& key) {
        switch (sdl::host_key(key.keysym.sym, key.keysym.mod)) {
        case sdl::HostKey::kFullscreen:
            // What the error stream says is said to a player by ear as well.
            if (std::string why; !key.repeat && !screen_.toggle_fullscreen(why))
                speech_.say(SayKind::Reading, why);
            return;
        case sdl::HostKey::kScreenshot:
            if (!key.repeat) arrived(script::Verb::shot);
            return;
        case sdl::HostKey::kSpeech:
            if (!key.repeat) speech_.toggle();
            return;
        case sdl::HostKey::kNone:
            break;
        }
        sdl::DosKey dos = sdl::dos_key(key.keysym.sym, key.keysym.mod);
        if (dos.kind == sdl::DosKey::kCharacter) arrived(script::Verb::key, dos.code);
        if (dos.kind == sdl::DosKey::kExtended) arrived(script::Verb::key_extended, dos.code);
    }

    std::unique_ptr<sdl::AudioOut> audio_;
    sdl::SpeechDispatcher speech_;
    sdl::Screen screen_;
    std::optional<SignalWaker> signal_waker_;
    uint64_t presented_picture_ = 0, presented_pointer_ = 0;
    bool pointer_drawn_ = true;
    sdl::PresentPacing pacing_;
    bool repaint_ = false;
    int64_t frame_period_us_ = 1000000 / 60;
    int64_t last_poll_us_ = -1000000;
    bool quitting_ = false;
    uint32_t signals_taken_ = 0;
    bool destroyed_ = false;           // the window's destruction has been taken as its closing
    int64_t title_note_until_us_ = 0;  // when the title drops its note; 0 without one
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace host
