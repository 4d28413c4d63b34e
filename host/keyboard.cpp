// SPDX-License-Identifier: MIT
// The DOS keyboard buffer behind kbhit and getch, and the BIOS shift flags.
#include <atomic>
#include <deque>

#include "host/backend.h"
#include "host/machine.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"

namespace host {
namespace {

// The BIOS buffer holds 15 keystrokes; keys typed into a full buffer are lost, as they were.
constexpr size_t kCapacity = 15;

struct Key {
    bool extended;
    uint8_t code;  // the character code, or the scan code of an extended key
};

struct Keyboard {
    std::deque<Key> keys;
    int pending_scan = -1;  // an extended key's scan code, after its 0 was read
    uint64_t asked = 0;     // input_asked() at the program's last kbhit or getch
    std::atomic<uint8_t> shift_flags{0};
};

Keyboard& board() {
    static Keyboard& k = *new Keyboard;
    return k;
}

void push_key(bool extended, int code) {
    if (code < 1 || code > 255) return;
    Keyboard& k = board();
    if (k.keys.size() >= kCapacity) return;
    k.keys.push_back({extended, static_cast<uint8_t>(code)});
}

}  // namespace

namespace keyboard {

void reset() {
    Keyboard& k = board();
    k.keys.clear();
    k.pending_scan = -1;
    k.asked = 0;
    k.shift_flags = 0;
}

void push(int code) {
    push_key(false, code);
}

void push_extended(int scan) {
    push_key(true, scan);
}

bool empty() {
    Keyboard& k = board();
    return k.pending_scan < 0 && k.keys.empty();
}

bool held() {
    return !empty() && still_asked(board().asked);
}

bool asked() {
    return still_asked(board().asked);
}

int pop() {
    Keyboard& k = board();
    if (k.pending_scan >= 0) {
        int scan = k.pending_scan;
        k.pending_scan = -1;
        return scan;
    }
    if (k.keys.empty()) return 0;
    Key key = k.keys.front();
    k.keys.pop_front();
    if (!key.extended) return key.code;
    k.pending_scan = key.code;
    return 0;
}

void set_shift_flags(uint8_t flags) {
    board().shift_flags = flags;
}

}  // namespace keyboard

bool key_waiting() {
    watcher::step(Service::key_poll);
    board().asked = input_asked();
    backend().pump();
    if (keyboard::empty()) idle_if_quiet();
    return !keyboard::empty();
}

int read_key() {
    watcher::step(Service::key_wait);
    board().asked = input_asked();
    backend().pump();
    while (keyboard::empty()) idle_for_input();
    input_taken();
    return keyboard::pop();
}

uint8_t shift_flags() {
    return board().shift_flags;
}

}  // namespace host
