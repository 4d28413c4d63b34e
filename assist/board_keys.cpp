// SPDX-License-Identifier: MIT
// The keyboard cursor over the board and its keys.
#include "assist/board_keys.h"

#include "assist/observer.h"
#include "assist/places.h"
#include "host/watcher.h"

namespace assist::board_keys {
namespace {

// Extended keys' scan codes.
constexpr int kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
constexpr int64_t kQuitWithinMs = 2000;   // the second press that quits
constexpr int64_t kSecondDigitMs = 1000;  // the second digit of a number

struct Cursor {
    int place = 1;   // where the cursor stands (places.h)
    int column = 0;  // the board's column it left for the buttons' row
    int digit = -1;  // the first digit of a number being typed
    int64_t digit_ms = 0;
    int64_t quit_ms = -1;  // when a first press asked to quit
};

Cursor& cursor() {
    static Cursor& c = *new Cursor;
    return c;
}

// The cursor goes to `place`, and the pointer with it.
void go(Cursor& c, int place) {
    c.place = place;
    const Box b = box(place);
    host::mouse_moved(b.x(), b.y());
    observer::say_place(place);
}

// While a game is under way the game reads no press; one made then would wait for the next
// board, which a player who cannot see it would not expect: the keys make none.
void press(int place) {
    if (observer::playing()) {
        observer::say_wait();
        return;
    }
    const Box b = box(place);
    host::mouse_clicked(b.x(), b.y());
}

// The buttons' row lies under the board's columns two by two.
int button_under(int column) {
    return kFirstButton + column / 2;
}

void arrow(Cursor& c, int scan) {
    const bool on_board = c.place <= 80;
    int place = c.place;
    if (on_board) {
        const int row = (c.place - 1) / 10, column = (c.place - 1) % 10;
        if (scan == kLeft && column > 0) place -= 1;
        if (scan == kRight && column < 9) place += 1;
        if (scan == kUp && row > 0) place -= 10;
        if (scan == kDown && row < 7) place += 10;
        if (scan == kDown && row == 7) {
            c.column = column;
            place = button_under(column);
        }
    } else {
        if (scan == kLeft && place > kFirstButton) place -= 1;
        if (scan == kRight && place < kLastButton) place += 1;
        if (scan == kUp) {
            // Back to the column it came from when that lies over this button.
            const int column = button_under(c.column) == place ? c.column
                                                               : (place - kFirstButton) * 2;
            place = 71 + column;
        }
    }
    go(c, place);
}

// Q, or Enter on the quit button: the first asks, a second within the time quits. While a game
// is under way there is nothing to ask: the second would press nothing either.
void quit(Cursor& c, int64_t ms) {
    if (observer::playing()) {
        c.quit_ms = -1;
        observer::say_wait();
        return;
    }
    if (c.quit_ms >= 0 && ms - c.quit_ms <= kQuitWithinMs) {
        c.quit_ms = -1;
        c.place = kQuit;
        press(kQuit);
        return;
    }
    c.quit_ms = ms;
    observer::say_quit_again();
}

void button(Cursor& c, int place) {
    c.place = place;
    press(place);
}

void digit(Cursor& c, int d, int64_t ms) {
    if (c.digit >= 0 && ms - c.digit_ms <= kSecondDigitMs) {
        const int number = c.digit * 10 + d;
        c.digit = -1;
        if (number >= 10 && number <= 80) {
            go(c, number);
            return;
        }
    }
    if (d == 0) {
        c.digit = -1;
        return;
    }
    c.digit = d;
    c.digit_ms = ms;
    go(c, d);
}

// The letters that press a button or say something.
struct Letter {
    int letter;
    int place;      // the button it presses, or kNowhere
    void (*say)();  // what it says, or nothing
};
constexpr Letter kLetters[] = {
    {'c', kCoin, nullptr},
    {'m', kMaxBet, nullptr},
    {'p', kPlay, nullptr},
    {'e', kErase, nullptr},
    {'r', kNowhere, observer::say_chart},
    {'s', kNowhere, observer::say_state},
    {'h', kNowhere, observer::say_keys},
};

}  // namespace

void reset() {
    cursor() = Cursor{};
}

bool key(bool extended, int code, int64_t ms) {
    Cursor& c = cursor();
    if (!observer::board_up()) return false;
    const bool press_key = !extended && (code == '\r' || code == ' ');
    const int letter = !extended && code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    const bool is_digit = !extended && code >= '0' && code <= '9';
    // A first press to quit, or a first digit, holds only until another key comes.
    if (!(letter == 'q' && !extended) && !(press_key && c.place == kQuit)) c.quit_ms = -1;
    if (!is_digit) c.digit = -1;

    if (extended) {
        if (code == kUp || code == kDown || code == kLeft || code == kRight) arrow(c, code);
    } else if (is_digit) {
        digit(c, code - '0', ms);
    } else if (press_key) {
        if (c.place == kQuit)
            quit(c, ms);
        else
            press(c.place);
    } else if (letter == 'q') {
        quit(c, ms);
    } else {
        for (const Letter& l : kLetters)
            if (l.letter == letter) {
                if (l.place != kNowhere) button(c, l.place);
                if (l.say != nullptr) l.say();
            }
    }
    return true;
}

}  // namespace assist::board_keys
