// SPDX-License-Identifier: MIT
// The web back end: the page's canvas for the screen, its key, mouse and touch events, an
// AudioWorklet for the one mixed stream, the browser's monotonic clock.
//
// The program runs on the page's only thread, so every wait is a yield to the browser (Asyncify
// unwinds the program's stack and rewinds it when the wait is over): a pause sleeps until its
// deadline, a poll that finds nothing sleeps until input arrives or the next frame is due, and a
// program that keeps busy for long without asking for input still yields now and then. The screen
// is presented just before a yield, when what it shows changed, at most once per frame. Events
// and painting happen during those yields. Input that arrives meanwhile is queued and handed to
// the program's timeline from the program's own next host call, as the window does.
//
// The stream is rendered here, on the program's thread, in step with the program's clock: every
// host call renders up to the frame that its clock reads now, and the frames go to the audio
// thread at the next yield. A sound the program starts is stamped at that very frame, so it is
// never late, and a voice's status word goes to 0 at the moment the voice ends on the program's
// clock, as headless; the audio thread only plays what it is sent (lumora.worklet.js). While
// anything sounds the program's thread comes back often enough to keep the audio thread fed.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio.h"
#include "host/backend.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/machine.h"
#include "host/mouse_driver.h"
#include "host/timeline.h"
#include "host/web/keymap.h"
#include "host/web/web.h"

// The page's side (lumora.pre.js): Lumora.* lives in the same scope as these.
// A yield: Asyncify unwinds the program's stack, and Lumora.sleep calls wakeUp to rewind it.
EM_JS(void, lumora_js_sleep, (double ms),
      { return Asyncify.handleSleep(function(wakeUp) { Lumora.sleep(ms, wakeUp); }); });
EM_JS(void, lumora_js_wake, (), { Lumora.wake(); });
EM_JS(void, lumora_js_present, (const uint8_t* rgba), { Lumora.present(rgba); });
EM_JS(void, lumora_js_set_epoch, (double ms), { Lumora.setEpoch(ms); });
EM_JS(void, lumora_js_set_lag, (double ms), { Lumora.setLag(ms); });
EM_JS(void, lumora_js_set_waiting, (int waiting), { Lumora.setWaiting(waiting != 0); });
EM_JS(void, lumora_js_show_screen, (int shown), { Lumora.showScreen(shown != 0); });
EM_JS(void, lumora_js_flush_output, (), { Lumora.flushOutput(); });
// A phrase for a player who cannot see the screen: its kind (host.h's SayKind) and `length`
// bytes of UTF-8.
EM_JS(void, lumora_js_say, (int kind, const char* text, int length),
      { Lumora.say(kind, UTF8ToString(text, length)); });
// `frames` frames of the stream for the audio thread; `silent`: all of them 0 (`samples` unread).
EM_JS(void, lumora_js_play, (const int16_t* samples, int frames, int silent),
      { Lumora.play(samples, frames, silent != 0); });
// Where the screen lies in the page's client coordinates: x, y, width, height.
EM_JS(void, lumora_js_screen_rect, (double* rect), {
    var r = Lumora.screenRect();
    HEAPF64[rect >> 3] = r.left;
    HEAPF64[(rect >> 3) + 1] = r.top;
    HEAPF64[(rect >> 3) + 2] = r.width;
    HEAPF64[(rect >> 3) + 3] = r.height;
});

namespace host {
namespace {

// A poll that finds nothing, with no frame waiting to be shown, sleeps at most this long; input
// ends the sleep at once.
constexpr int64_t kQuietWaitUs = 1000000;
// A program that neither waits nor finds its input queries empty for this long still yields, so
// that the page stays alive and its audio keeps playing.
constexpr int64_t kLongestRunUs = 50000;
// A busy read of a driver's word (the program spinning on the voice status) sleeps this long:
// the stream is rendered on, which ends the voice in time, at the next host call.
constexpr int64_t kBusySleepUs = 1000;
// While anything sounds, no sleep is longer than this, so that the audio thread, which holds
// about 30 ms (lumora.worklet.js), never runs dry.
constexpr int64_t kSoundingSleepUs = 8000;
// Frames rendered are sent on at the latest when this many have gathered.
constexpr size_t kPlayChunk = 2048;
constexpr int64_t kFramePeriodUs = 1000000 / 60;
// How far the program's clock may lag behind the page's (see now_us).
constexpr int64_t kMaxLagUs = 20000;

struct Input {
    enum Kind { kMove, kDown, kUp, kKey, kShift } kind;
    int a = 0, b = 0, c = 0;  // move: x y; down, up: button x y; key: kind code; shift: flags
};

// Filled by the browser's event callbacks, which run while the program is yielding; emptied by
// the program's own host calls.
std::vector<Input>& inputs() {
    static std::vector<Input>& queue = *new std::vector<Input>;
    return queue;
}

// The screen position of a client point, clamped to the screen; false when it lies outside.
bool screen_point(long client_x, long client_y, int& x, int& y) {
    double r[4];
    lumora_js_screen_rect(r);
    if (r[2] <= 0 || r[3] <= 0) return false;
    double sx = (client_x - r[0]) * kScreenWidth / r[2];
    double sy = (client_y - r[1]) * kScreenHeight / r[3];
    bool inside = sx >= 0 && sy >= 0 && sx < kScreenWidth && sy < kScreenHeight;
    x = std::clamp(static_cast<int>(sx), 0, kScreenWidth - 1);
    y = std::clamp(static_cast<int>(sy), 0, kScreenHeight - 1);
    return inside;
}

// The browser's buttons to the driver's: 0 left, 1 right, 2 centre; -1 for the others.
int driver_button(unsigned short button) {
    switch (button) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return -1;
    }
}

// Queues input for the program and ends the sleep it may be in.
void queue(const Input& in) {
    inputs().push_back(in);
    lumora_js_wake();
}

// The finger that counts as the mouse (on_touch, below). From a touch until the mouse next moves
// the driver's pointer is not drawn: it would stand where the last finger lifted, over what the
// finger touched (the host draws it on the frame, never into video memory, so the game's picture
// is the same without it).
struct Touch {
    long id = -1;                // the finger that counts, -1 when none is down
    bool key = false;            // it was a key
    bool hides_pointer = false;  // a touch came after the mouse's last move
};
Touch& touch() {
    static Touch t;
    return t;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
    int x = 0, y = 0;
    bool inside = screen_point(e->clientX, e->clientY, x, y);
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        touch().hides_pointer = false;
        queue({Input::kMove, x, y});
        return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEDOWN: {
        // Presses count on the screen only: the page's own buttons are not the game's.
        int button = driver_button(e->button);
        if (!inside || button < 0) return EM_FALSE;
        queue({Input::kDown, button, x, y});
        return EM_TRUE;
    }
    case EMSCRIPTEN_EVENT_MOUSEUP: {
        // Releases count anywhere, so that a button let go beside the screen is up again.
        int button = driver_button(e->button);
        if (button < 0) return EM_FALSE;
        queue({Input::kUp, button, x, y});
        return inside ? EM_TRUE : EM_FALSE;
    }
    default:
        return EM_FALSE;
    }
}

// ---- Touch, the page's one addition to the game's input. A finger on the screen is the left
// button: the pointer goes where it touches, the button goes down, follows the finger and comes
// up where it leaves. Where the program asks for keys and reads no button (the title's "press any
// key"), the touch is Enter instead, and nothing else comes of that finger: a phone has no key to
// press there, and the tap that left the title must not pick a number once the board shows. Only
// the first finger counts; the page does not scroll or zoom for any (the handlers take the events).

// The finger of `id` when this event is about it, else null.
const EmscriptenTouchPoint* changed_finger(const EmscriptenTouchEvent* e, long id) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& p = e->touches[i];
        if (p.isChanged && (id < 0 || p.identifier == id)) return &p;
    }
    return nullptr;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
    Touch& t = touch();
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        const EmscriptenTouchPoint* first = t.id < 0 ? changed_finger(e, -1) : nullptr;
        if (!first) return EM_TRUE;
        t.id = first->identifier;
        t.hides_pointer = true;
        t.key = keyboard::asked() && !mouse_driver::buttons_asked();
        if (t.key) {
            queue({Input::kKey, web::DosKey::kCharacter, 13});
            return EM_TRUE;
        }
        int x = 0, y = 0;
        screen_point(first->clientX, first->clientY, x, y);
        queue({Input::kMove, x, y});
        queue({Input::kDown, 0, x, y});
        return EM_TRUE;
    }
    const EmscriptenTouchPoint* p = t.id < 0 ? nullptr : changed_finger(e, t.id);
    if (!p) return EM_TRUE;
    int x = 0, y = 0;
    screen_point(p->clientX, p->clientY, x, y);
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        if (!t.key) queue({Input::kMove, x, y});
        return EM_TRUE;
    }
    // The end of the touch, or the browser took it over (touchcancel): the button comes up.
    if (!t.key) queue({Input::kUp, 0, x, y});
    t.id = -1;
    return EM_TRUE;
}

void listen_to_touch() {
    const char* screen = "#screen";
    emscripten_set_touchstart_callback(screen, nullptr, EM_FALSE, on_touch);
    emscripten_set_touchmove_callback(screen, nullptr, EM_FALSE, on_touch);
    emscripten_set_touchend_callback(screen, nullptr, EM_FALSE, on_touch);
    emscripten_set_touchcancel_callback(screen, nullptr, EM_FALSE, on_touch);
}

web::Modifiers modifiers(const EmscriptenKeyboardEvent* e) {
    web::Modifiers m;
    m.shift = e->shiftKey;
    m.ctrl = e->ctrlKey;
    m.alt = e->altKey;
    m.meta = e->metaKey;
    m.caps_lock = EM_ASM_INT({ return Lumora.lastKeyState("CapsLock"); }) != 0;
    m.num_lock = EM_ASM_INT({ return Lumora.lastKeyState("NumLock"); }) != 0;
    m.alt_graph = EM_ASM_INT({ return Lumora.lastKeyState("AltGraph"); }) != 0;
    return m;
}

// Keys go to the game unless one of the page's own controls has the focus (Tab takes it there).
bool game_has_keys() {
    return EM_ASM_INT({ return Lumora.gameHasKeys() ? 1 : 0; }) != 0;
}

// Keys the game gets are the page's no more: they neither scroll it nor reach its shortcuts.
// Those it cannot take (keymap.h) stay the browser's.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    web::Modifiers mod = modifiers(e);
    queue({Input::kShift, web::bios_shift_flags(mod)});
    if (type != EMSCRIPTEN_EVENT_KEYDOWN || !game_has_keys()) return EM_FALSE;
    web::DosKey key = web::dos_key(e->key, mod);
    if (key.kind == web::DosKey::kNone) return EM_FALSE;
    queue({Input::kKey, key.kind, key.code});
    return EM_TRUE;
}

// The right button opens no menu over the screen.
EM_BOOL swallow(int, const EmscriptenMouseEvent* e, void*) {
    int x = 0, y = 0;
    return screen_point(e->clientX, e->clientY, x, y) ? EM_TRUE : EM_FALSE;
}

// What the program wrote before its screen opened (that it found no sound card) reaches the page
// now: its lines end only with the next one's newline, which may come at the program's end.
void show_what_was_said() {
    std::fflush(stdout);
    lumora_js_flush_output();
}

class WebBackend final : public Backend {
public:
    WebBackend() {
        epoch_ms_ = emscripten_get_now();
        lumora_js_set_epoch(epoch_ms_);
        // The page takes its own screenshots (its button), and a closed tab takes the program
        // with it: neither comes as input.
        timeline::set_window_actions({[] { return std::string(); }, [] { std::exit(0); }});
        const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
        emscripten_set_mousedown_callback(doc, nullptr, EM_FALSE, on_mouse);
        emscripten_set_mouseup_callback(doc, nullptr, EM_FALSE, on_mouse);
        emscripten_set_mousemove_callback(doc, nullptr, EM_FALSE, on_mouse);
        emscripten_set_dblclick_callback(doc, nullptr, EM_FALSE, swallow);
        emscripten_set_keydown_callback(doc, nullptr, EM_FALSE, on_key);
        emscripten_set_keyup_callback(doc, nullptr, EM_FALSE, on_key);
        listen_to_touch();
        // Frame 0 at the clock's 0, with no latency: the stream's frames are rendered when the
        // program's clock reaches them, and the audio thread's queue is the only delay.
        audio::set_origin(0, 0);
    }

    bool open_screen() override {
        show_what_was_said();
        lumora_js_show_screen(1);
        open_ = true;
        repaint_ = true;
        pump();
        return true;
    }

    void close_screen() override {
        open_ = false;
        lumora_js_show_screen(0);
    }

    // The program's clock. The page's thread is shared with the browser, which may be busy when
    // a pause ends (painting, garbage, another task), so a pause often ends a millisecond or a
    // few late. Then the program's clock reads the pause's own deadline, lagging behind the
    // page's by that much, up to kMaxLagUs: pauses in a row keep their rhythm, and a tone held
    // for a pause is stamped at its end, lasting what the program asked for. The lag goes when
    // the program next waits for input.
    int64_t now_us() override { return page_us() - lag_us_; }

    // The page shows the canvas only once the program yields, so a poll that does not yield
    // does not present either: drawing a frame costs milliseconds, which the program would spend
    // inside whatever it times (a tone started just before).
    void pump() override {
        deliver(now_us());
        if (page_us() - last_yield_us_ < kLongestRunUs) return;
        present_if_due();
        sleep(0, Sleep::pause);
    }

    void idle() override {
        set_lag(0);
        deliver(now_us());
        present_if_due();
        lumora_js_set_waiting(!frame_pending() && inputs().empty());
        int64_t now = page_us();
        sleep(next_wake(now + kQuietWaitUs) - now, Sleep::poll);
        deliver(now_us());
        present_if_due();
    }

    void wait_until(int64_t deadline_us) override {
        lumora_js_set_waiting(0);
        // A clock that lags catches up by half its lag in each pause: the pause ends that much
        // sooner on the page's clock, and the program's clock still reads its deadline.
        const int64_t end_us = deadline_us + lag_us_ / 2;
        for (;;) {
            // A pause the program makes while a voice plays ends with the voice, as the program's
            // timeline has it (headless, the voice is over before the program could pause).
            if (voice_ends_by(std::min(now_us(), deadline_us))) {
                deliver(now_us());
                return;
            }
            // The end first: a present costs milliseconds, which would lengthen the pause (and
            // a tone the program holds for it). The program's next call presents. The stream
            // goes no further than the pause's end: the program's clock reads that next.
            deliver(std::min(now_us(), deadline_us));
            if (page_us() >= end_us) break;
            present_if_due();
            int64_t now = page_us();
            if (now >= end_us) break;
            sleep(next_wake(end_us) - now, Sleep::pause);
        }
        set_lag(std::clamp<int64_t>(page_us() - deadline_us, 0, kMaxLagUs));
    }

    // The page carries every phrase in its live regions, and speaks it when its Speech button
    // is on (index.html).
    void say(SayKind kind, std::string_view text) override {
        lumora_js_say(static_cast<int>(kind), text.data(), static_cast<int>(text.size()));
    }

    // The program spins on a driver's word: most often a voice's status, which goes to 0 as the
    // stream is rendered past the voice's end.
    void busy_read() override {
        voice_ends_by(now_us());
        deliver(now_us());
        present_if_due();
        const int64_t page = page_us();
        sleep(next_wake(page + kBusySleepUs) - page, Sleep::poll);
    }

private:
    // The page reads the program's clock too (the tests stamp their input with it).
    void set_lag(int64_t us) {
        if (us == lag_us_) return;
        lag_us_ = us;
        lumora_js_set_lag(static_cast<double>(us) / 1000);
    }

    int64_t page_us() const {
        return static_cast<int64_t>((emscripten_get_now() - epoch_ms_) * 1000);
    }

    // Renders the stream up to `stream_us` on the program's clock, then passes on the input that
    // came.
    void deliver(int64_t stream_us) {
        render_until(stream_us);
        std::vector<Input>& queue = inputs();
        if (queue.empty()) return;
        std::vector<Input> pending;
        pending.swap(queue);
        lumora_js_set_waiting(0);
        // Input goes to the program's timeline, which hands it to the machine when the program
        // may take it, as in the window.
        for (const Input& in : pending) {
            script::Event e{};
            switch (in.kind) {
            case Input::kMove:
                e.verb = script::Verb::move;
                e.x = in.a;
                e.y = in.b;
                break;
            case Input::kDown:
            case Input::kUp:
                e.verb = in.kind == Input::kDown ? script::Verb::down : script::Verb::up;
                e.value = in.a;
                e.x = in.b;
                e.y = in.c;
                break;
            case Input::kShift:
                keyboard::set_shift_flags(static_cast<uint8_t>(in.a));
                continue;
            case Input::kKey:
                e.verb = in.a == web::DosKey::kCharacter ? script::Verb::key
                                                         : script::Verb::key_extended;
                e.value = in.b;
                break;
            }
            timeline::arrived(e);
        }
        timeline::pump();
    }

    // Renders the frames up to the one that plays at `us`. The page plays them once it may
    // (browsers wait for the first key or click), else drops them: voices end on time either way.
    void render_until(int64_t us) {
        const int64_t target = audio::frame_at(us);
        for (int64_t done = audio::rendered_frames(); done < target;
             done = audio::rendered_frames()) {
            const size_t n = std::min<size_t>(static_cast<size_t>(target - done), kPlayChunk);
            const size_t at = stream_.size();
            stream_.resize(at + n);
            audio::render(stream_.data() + at, static_cast<int>(n));
            for (size_t i = at; i < at + n && stream_silent_; ++i) stream_silent_ = stream_[i] == 0;
            if (stream_.size() >= kPlayChunk) play_stream();
        }
    }

    // While a voice plays the stream is rendered a millisecond at a time up to `us`; where the
    // voice ends, the program's clock reads that moment, however late the page came back, as
    // after a pause that ended late (see now_us), so that what the program does next keeps its
    // place after the voice. True when the voice ended.
    bool voice_ends_by(int64_t us) {
        if (!audio::voice_active()) return false;
        for (int64_t step = rendered_us() + 1000;; step += 1000) {
            render_until(std::min(step, us));
            if (!audio::voice_active()) {
                set_lag(std::clamp<int64_t>(page_us() - rendered_us(), lag_us_, kMaxLagUs));
                return true;
            }
            if (step >= us) return false;
        }
    }

    // Where the stream's rendering stands on the program's clock.
    static int64_t rendered_us() { return audio::rendered_frames() * 1000000 / audio::kSampleRate; }

    // Sends what was rendered on to the audio thread.
    void play_stream() {
        if (stream_.empty()) return;
        lumora_js_play(stream_.data(), static_cast<int>(stream_.size()), stream_silent_ ? 1 : 0);
        stream_.clear();
        stream_silent_ = true;
    }

    bool frame_pending() const {
        return open_ && (repaint_ || frame_generation() != presented_generation_ ||
                         presented_pointer_ == touch().hides_pointer);
    }

    // On the page's clock, as are the frame times.
    int64_t next_wake(int64_t deadline_us) const {
        deadline_us = std::min(deadline_us, timeline::wake_us());
        return frame_pending() ? std::min(deadline_us, next_frame_us_) : deadline_us;
    }

    void present_if_due() {
        if (!frame_pending()) return;
        int64_t now = page_us();
        if (now < next_frame_us_) return;
        uint64_t generation = frame_generation();
        const bool pointer = !touch().hides_pointer;
        frame_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        if (pointer)
            compose_frame(frame_.data());
        else
            compose_picture(frame_.data());
        // 0x00RRGGBB to the canvas's bytes R, G, B, A.
        for (uint32_t& p : frame_) {
            p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        }
        lumora_js_present(reinterpret_cast<const uint8_t*>(frame_.data()));
        lumora_js_set_waiting(0);
        presented_generation_ = generation;
        presented_pointer_ = pointer;
        repaint_ = false;
        int64_t base = now - next_frame_us_ < kFramePeriodUs ? next_frame_us_ : now;
        next_frame_us_ = base + kFramePeriodUs;
    }

    // What a sleep is for. A pause the program asked for sleeps whole milliseconds only and
    // leaves the rest to the caller's next round, which yields without a timer; a poll rounds
    // up. Input ends any sleep early.
    enum class Sleep { pause, poll };

    // Yields to the browser for up to `us` microseconds.
    void sleep(int64_t us, Sleep kind) {
        // The program's last destructors may still ask for input: no yield from inside exit.
        if (exiting()) return;
        play_stream();
        if (!audio::silent()) us = std::min(us, kSoundingSleepUs);
        if (us < 0) us = 0;
        const int64_t ms = kind == Sleep::pause ? us / 1000 : (us + 999) / 1000;
        lumora_js_sleep(static_cast<double>(ms));
        last_yield_us_ = page_us();
    }

    double epoch_ms_ = 0;
    bool open_ = false;
    bool repaint_ = false;
    uint64_t presented_generation_ = 0;
    bool presented_pointer_ = true;  // the last frame presented had the pointer drawn when shown
    int64_t next_frame_us_ = 0;
    int64_t last_yield_us_ = 0;
    std::vector<uint32_t> frame_;
    std::vector<int16_t> stream_;  // rendered, not yet sent to the audio thread
    bool stream_silent_ = true;
    int64_t lag_us_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_web_backend() {
    return std::make_unique<WebBackend>();
}

}  // namespace host
