// SPDX-License-Identifier: MIT
// The phrases of what the game shows, made from its state after each step.
#include "assist/observer.h"

#include <cstdint>
#include <string>

#include "KENO.H"
#include "assist/places.h"
#include "host/host.h"

namespace assist::observer {
namespace {

using host::SayKind;

constexpr int kDrawn = 20;  // numbers a game draws
// Every mark ends with this pause; the draw is over at the step after the last one's.
constexpr unsigned kMarkPauseMs = 250;

const char kSelectPrompt[] = "Select 1 to 10 numbers, then insert coins.";
const char kPlayPrompt[] = "Click on \"PLAY\" to start the game.";

// What the observer saw at the previous step.
struct Seen {
    bool title = false;  // the title has been said
    bool up = false;     // the playing screen has been shown
    Cell cells[80] = {};
    int32_t money = 0;
    int16_t bet = 0;
    int16_t st = 0;
    bool last_pause = false;  // the last mark's pause has begun
    bool over = false;        // the draw's end has been said
    int press = kNowhere;     // where the last press the game read lay
    bool played = false;      // a game has been played: its result is the last one
    int last_hits = 0;
    int32_t last_win = 0;
};

Seen& seen() {
    static Seen& s = *new Seen;
    return s;
}

std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string hits_text(int n) {
    return counted(n, "hit", "hits");
}

std::string credits_text(int32_t credits, const char* word = "credits") {
    return credits < 0 ? std::string(word) + " minus " + std::to_string(-int64_t(credits))
                       : std::string(word) + " " + std::to_string(credits);
}

std::string of_ten(int number, const char* what) {
    return std::to_string(number) + " " + what + ", " + std::to_string(hm) + " of 10";
}

int count(const Cell (&cells)[80], Cell state) {
    int n = 0;
    for (Cell c : cells) n += c == state ? 1 : 0;
    return n;
}

// The numbers the draw under way has marked, a miss or a hit: before it the board holds only
// free and picked numbers, and its clearing takes them off.
int marked_count(const Cell (&cells)[80]) {
    return count(cells, Cell::drawn) + count(cells, Cell::hit);
}

void read_cells(Cell (&cells)[80]) {
    for (int n = 1; n <= 80; ++n) cells[n - 1] = cell(n);
}

void take_state(Seen& s) {
    s.money = money;
    s.bet = bet;
    s.st = st;
}

// A number changed its state.
void number_changed(Seen& s, int number, Cell was, Cell now, const Cell (&cells)[80]) {
    if (onoroff == 1 && (now == Cell::drawn || now == Cell::hit)) {
        host::say(SayKind::Draw, std::to_string(number) +
                                     (now == Cell::hit ? " hit, " : " miss, ") +
                                     hits_text(count(cells, Cell::hit)));
        return;
    }
    // While a game is under way the board changes only by its draw and its clearing.
    if (st != 0) return;
    if (now == Cell::picked) {
        host::say(SayKind::Pick, of_ten(number, "picked"));
    } else if (was == Cell::picked && now == Cell::free && s.press != kErase) {
        host::say(SayKind::Pick, of_ten(number, "given back"));
    }
}

void draw_over(Seen& s) {
    s.over = true;
    s.played = true;
    s.last_hits = hits;
    s.last_win = win;
    std::string text = "Draw over: " + hits_text(hits) + ", ";
    // A win is paid after its fanfare: the credits come then.
    if (win > 0)
        text += "win " + std::to_string(win);
    else
        text += "no win, " + credits_text(money);
    host::say(SayKind::Result, text);
}

// The draw's end comes at the step after the last mark's pause began.
void watch_draw(Seen& s, host::Service service, unsigned pause_ms, int marks, bool marked) {
    if (marks < kDrawn || s.over) return;
    if (!s.last_pause) {
        s.last_pause = !marked && service == host::Service::pause && pause_ms == kMarkPauseMs;
        return;
    }
    draw_over(s);
}

std::string picks_text(const Cell (&cells)[80]) {
    std::string list;
    int picks = 0;
    for (int n = 1; n <= 80; ++n) {
        if (cells[n - 1] != Cell::picked && cells[n - 1] != Cell::hit) continue;
        list += (picks == 0 ? ": " : ", ") + std::to_string(n);
        ++picks;
    }
    if (picks == 0) return "Nothing picked";
    return std::to_string(picks) + " picked" + list;
}

}  // namespace

void reset() {
    seen() = Seen{};
}

bool board_up() {
    // The pointer shows first at the board; a key may come before the step that sees it.
    return seen().up || host::pointer_shown();
}

bool playing() {
    return st != 0;
}

void step(host::Service service, unsigned pause_ms) {
    Seen& s = seen();
    if (!s.up) {
        if (!host::pointer_shown()) {
            // The title waits for a key before anything else does.
            if (service == host::Service::key_wait && !s.title) {
                s.title = true;
                host::say(SayKind::Screen, "Lumora, the keno game. Press any key to play.");
            }
            return;
        }
        s.up = true;
        read_cells(s.cells);
        take_state(s);
        host::say(SayKind::Screen, std::string("The board: the numbers 1 to 80, ten to a row. ") +
                                       kSelectPrompt + " " + credits_text(money, "Credits") +
                                       ". H says the keys.");
        return;
    }

    Cell cells[80];
    read_cells(cells);
    if (st == 1 && s.st == 0) {
        host::say(SayKind::Draw, "PLAY: 20 numbers are drawn");
        s.last_pause = false;
        s.over = false;
    }
    const int before = marked_count(s.cells);
    for (int n = 1; n <= 80; ++n) {
        if (cells[n - 1] != s.cells[n - 1])
            number_changed(s, n, s.cells[n - 1], cells[n - 1], cells);
    }
    const int marks = marked_count(cells);
    watch_draw(s, service, pause_ms, marks, marks != before);

    if (st == 0 && s.st == 0 && bet > s.bet) {
        host::say(SayKind::Bet, counted(bet, "coin", "coins") + " in, " + credits_text(money) +
                                    "." + (s.bet == 0 ? std::string(" ") + kPlayPrompt : ""));
    } else if (st == 1 && money != s.money) {
        host::say(SayKind::Result, credits_text(money, "Credits"));
    }
    if (st == 0 && s.st == 1)
        host::say(SayKind::Screen, std::string("Board cleared. ") + kSelectPrompt);

    for (int n = 0; n < 80; ++n) s.cells[n] = cells[n];
    take_state(s);
}

void press_read(int x, int y) {
    Seen& s = seen();
    const int place = place_at(x, y);
    s.press = place;
    if (place >= 1 && place <= 80) {
        if (onoroff == 0 && hm >= 10 && cell(place) == Cell::free)
            host::say(SayKind::Pick, std::to_string(place) +
                                         " not picked: 10 are picked already; give one back first");
        return;
    }
    switch (place) {
    case kPlay:
        if (hm < 1)
            host::say(SayKind::Draw, "PLAY waits: select 1 to 10 numbers first");
        else if (bet < 1)
            host::say(SayKind::Draw, "PLAY waits: insert a coin first");
        break;
    case kCoin:
    case kMaxBet:
        if (hm <= 0)
            host::say(SayKind::Bet, "No coin taken: select a number first");
        else if (bet >= 5)
            host::say(SayKind::Bet, "No coin taken: 5 coins are in already");
        break;
    case kErase:
        host::say(SayKind::Pick,
                  howmany > 0 ? "Erase: the board is cleared and the last game's picks come back"
                              : "Erase: the board is cleared");
        break;
    case kQuit:
        host::say(SayKind::Screen, "Quit: the game ends with " + credits_text(money));
        break;
    default:
        break;
    }
}

void say_place(int place) {
    static const char* const kButtons[] = {"PLAY button", "coin button", "max bet button",
                                           "erase button", "quit button"};
    if (place >= kFirstButton && place <= kLastButton) {
        host::say(SayKind::Cursor, kButtons[place - kFirstButton]);
        return;
    }
    static const char* const kStates[] = {"", ", picked", ", drawn", ", hit", ""};
    host::say(SayKind::Cursor, std::to_string(place) + kStates[int(cell(place))]);
}

void say_chart() {
    // The chart on the screen is the picks' (scan, erase); the count of the one last drawn
    // (regu) stays when the board's clearing takes it off, and is 1 before any.
    const int picks = hm;
    if (picks < 1 || picks > 10) {
        host::say(SayKind::Reading, "No payoff chart: no numbers are picked");
        return;
    }
    std::string text = "Payoffs for " + counted(picks, "pick", "picks") + ", for each coin:";
    const char* between = " ";
    for (int h = 1; h <= picks; ++h) {
        if (paytable[picks][h] == 0) continue;
        text += between + std::to_string(h) + " of " + std::to_string(picks) + " pays " +
                std::to_string(paytable[picks][h]);
        between = ", ";
    }
    host::say(SayKind::Reading, text);
}

void say_state() {
    Seen& s = seen();
    Cell cells[80];
    read_cells(cells);
    std::string text;
    // The hits as the board shows them, as each drawn number's phrase says them: the game counts
    // a hit only after its mark's pause.
    const int marks = marked_count(cells);
    if (st == 1 && marks > 0 && !s.over)
        text = "Drawing: " + std::to_string(marks) + " of 20 drawn, " +
               hits_text(count(cells, Cell::hit)) + ". ";
    text += picks_text(cells) + ". " + counted(bet, "coin", "coins") + " in. " +
            credits_text(money, "Credits") + ".";
    if (s.played)
        text += " Last game: " + hits_text(s.last_hits) + ", win " + std::to_string(s.last_win) +
                ".";
    host::say(SayKind::Reading, text);
}

void say_keys() {
    host::say(SayKind::Reading,
              "Keys: arrows move over the numbers and, below them, the buttons; Enter or Space "
              "presses; type a number to go to it; C coin, M max bet, P PLAY, E erase; R payoff "
              "chart; S state; Q twice within 2 seconds quits");
}

void say_quit_again() {
    host::say(SayKind::Reading, "Press again within 2 seconds to quit");
}

void say_wait() {
    host::say(SayKind::Reading, "The game is being played: wait for the board to clear");
}

}  // namespace assist::observer
