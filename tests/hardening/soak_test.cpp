// SPDX-License-Identifier: MIT
// Thousands of games with random clicks anywhere on the screen, played by the game module itself
// on a headless machine. A mouse event handler sees every scripted press at the moment the game
// takes it, while the game waits in its main loop, and checks the state the game keeps against
// the screen and against a ledger of its own: the pick count against the picked cells, the
// credits against the coins put in and the wins the pay table owes, and an empty board after
// every game.
//
// LUMORA_SOAK_GAMES (default 10000) sets how many games at least, a twentieth of them with the
// voice driver (the rest sound on the speaker); LUMORA_SOAK_SEED the clicks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "BOARD.H"
#include "KENO.H"
#include "host/host.h"

int keno_main(int argc, char* argv[]);

namespace {

struct Box {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Box play_box{8, 430, 47, 469}, quit_box{408, 430, 447, 469},
    erase_box{308, 430, 347, 469};

struct Press {
    int x, y;
    long cycle;
};

// ---- The script ----------------------------------------------------------------------------------

// What a press may set going, with room to spare: a mark (voice and pause), a button (its click
// and two pauses), erase re-marking ten picks, or a whole game with its fanfare and pause.
long time_after(int x, int y) {
    if (play_box.holds(x, y)) return 17000;
    if (erase_box.holds(x, y)) return 6000;
    return 1000;
}

// A cycle: a few random presses, most on the board (where they pick and unpick) and the rest
// anywhere but the quit button; a press where nothing reacts; a coin; PLAY; once the game is
// surely over, another press where nothing reacts.
std::vector<Press> make_presses(long cycles, unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    std::vector<Press> presses;
    for (long c = 0; c < cycles; c++) {
        for (int k = uniform(1, 6); k > 0; k--) {
            int x, y;
            if (uniform(0, 3) != 0) {
                const boardcell& b = board[uniform(0, 79)];
                x = uniform(b.left, b.right);
                y = uniform(b.top, b.bottom);
            } else {
                do {
                    x = uniform(0, 639);
                    y = uniform(0, 479);
                } while (quit_box.holds(x, y));
            }
            presses.push_back({x, y, c});
        }
        presses.push_back({600, 470, c});
        presses.push_back({128, 450, c});
        presses.push_back({28, 450, c});
        presses.push_back({600, 470, c});
    }
    return presses;
}

std::string write_script(const std::vector<Press>& presses) {
    std::string path = ::testing::TempDir() + "lumora_soak_" + std::to_string(getpid()) + ".txt";
    std::ofstream script(path);
    script << "100 key 13\n";
    long t = 1000;
    for (const Press& p : presses) {
        script << t << " click " << p.x << " " << p.y << "\n";
        t += time_after(p.x, p.y);
    }
    return path;
}

// ---- The checks, made by the event handler --------------------------------------------------------

struct Seen {
    int32_t money;
    int16_t bet, hm;
    std::array<int, 80> cell;  // colour at each number's probe point
    int x, y;
};

struct Ledger {
    std::vector<Press> presses;
    long target_games = 0;
    size_t next = 0;  // the press the handler sees next
    bool have_before = false;
    Seen before{};  // at the previous press
    long games = 0, faults = 0;
    int64_t coins_in = 0, won = 0;  // over every game played
};
Ledger soak;

constexpr long max_faults = 10;

// On both streams: the death test reads the error stream, a person the output.
void summary() {
    for (FILE* stream : {stdout, stderr}) {
        std::fprintf(stream, "soak: %ld games in %ld cycles, %ld faults (credits %d)\n", soak.games,
                     soak.presses.empty() ? 0 : soak.presses.back().cycle + 1, soak.faults,
                     int(money));
        std::fflush(stream);
    }
}

[[gnu::format(printf, 1, 2)]] void fault(const char* format, ...) {
    const Press& p = soak.presses[std::min(soak.next, soak.presses.size() - 1)];
    std::fprintf(stderr, "soak fault at press %zu (cycle %ld, at %d %d, game %ld): ", soak.next,
                 p.cycle, p.x, p.y, soak.games);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    if (++soak.faults >= max_faults) {
        summary();
        std::exit(1);
    }
}

Seen look() {
    Seen s{money, bet, hm, {}, host::handler_registers().cx, host::handler_registers().dx};
    const uint8_t* screen = host::video_memory();
    for (int n = 1; n <= 80; n++)
        s.cell[n - 1] = screen[board[n - 1].ko * host::kScreenWidth + board[n - 1].jo];
    return s;
}

std::vector<int> with(const Seen& s, int colour) {
    std::vector<int> numbers;
    for (int n = 1; n <= 80; n++)
        if (s.cell[n - 1] == colour) numbers.push_back(n);
    return numbers;
}

// The game the previous press started, if it started one: what it drew and what it paid.
void check_game(const Seen& before, const Seen& now) {
    soak.games++;
    std::vector<int> picks = with(before, 9);
    std::vector<int> drawn(pkd, pkd + 20);
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || sorted.front() < 1 ||
        sorted.back() > 80)
        fault("the draw is not twenty distinct numbers from 1 to 80");
    if (howmany != int(picks.size()) || !std::equal(picks.begin(), picks.end(), smo))
        fault("the recorded picks (%d) are not the %zu picked numbers", howmany, picks.size());
    long caught = 0;
    for (int n : picks) caught += std::count(drawn.begin(), drawn.end(), n);
    soak.coins_in += before.bet;
    soak.won += int64_t(before.bet) * paytable[picks.size()][caught];
    if (with(now, 15).size() != 80)
        fault("the board is not empty after the game: %zu free numbers", with(now, 15).size());
    if (now.bet != 0 || now.hm != 0) fault("after the game bet is %d and hm %d", now.bet, now.hm);
}

void on_press() {
    if (soak.next >= soak.presses.size()) {
        fault("a press the script does not hold");
        return;
    }
    const Press& p = soak.presses[soak.next];
    Seen now = look();
    if (now.x != p.x || now.y != p.y) fault("the press came at %d %d", now.x, now.y);
    if (onoroff != 0 || st != 0 || hits != 0 || win != 0)
        fault("a press while a game runs (onoroff %d, st %d, hits %d, win %d)", onoroff, st, hits,
              int(win));
    std::vector<int> picked = with(now, 9);
    if (picked.size() + with(now, 15).size() != 80)
        fault("numbers left marked as drawn or hit outside a game");
    if (now.hm != int(picked.size()) || now.hm > 10)
        fault("hm is %d with %zu numbers picked", now.hm, picked.size());
    if (now.bet < 0 || now.bet > 5) fault("bet is %d", now.bet);

    const Seen& b = soak.before;
    if (soak.have_before && play_box.holds(b.x, b.y) && b.hm >= 1 && b.bet >= 1) check_game(b, now);
    int64_t owed = 100 - soak.coins_in - now.bet + soak.won;
    if (now.money != owed) {
        fault("credits are %d, the coins and wins say %lld", int(now.money), (long long)owed);
        soak.won += now.money - owed;  // one fault, not one at every press from here on
    }

    soak.before = now;
    soak.have_before = true;
    soak.next++;
    if (soak.next == soak.presses.size()) {
        if (soak.games < soak.target_games) fault("only %ld games were played", soak.games);
        summary();
    }
}

long from_environment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

// The game on a headless machine, every press reaching on_press first. Ends the process.
void run_the_game(const std::string& script, const std::string& data) {
    host::Options o;
    o.headless = true;
    o.script = script;
    o.clock = 1000;
    o.data = data;
    host::configure(o);
    // After the game's mouse was constructed (its reset would remove the handler); the game
    // itself never installs one.
    host::Registers r;
    r.ax = 20;
    r.cx = 2;  // left button pressed
    uint32_t handler = host::far_proc(on_press);
    r.es = uint16_t(handler >> 16);
    r.dx = uint16_t(handler & 0xFFFF);
    host::int33(r);
    char name[] = "lumora";
    char* argv[] = {name, nullptr};
    keno_main(1, argv);
}

// The data directory for a sound mode: the build's, or one with KENO.DAT alone, where the
// game finds no voice driver and sounds every cue on the speaker.
std::string data_for(bool voices) {
    if (voices) return LUMORA_DATA;
    std::string dir = ::testing::TempDir() + "lumora_soak_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::string link = dir + "/KENO.DAT";
    unlink(link.c_str());
    if (symlink(LUMORA_DATA "/KENO.DAT", link.c_str()) != 0) std::perror(link.c_str());
    return dir;
}

class Soak : public ::testing::TestWithParam<bool> {};

TEST_P(Soak, RandomClicksKeepThePicksTheCreditsAndTheBoardRight) {
    const bool voices = GetParam();
    long games = from_environment("LUMORA_SOAK_GAMES", 10000);
    soak.target_games = voices ? std::max(games / 20, 1L) : games;
    unsigned seed = unsigned(from_environment("LUMORA_SOAK_SEED", 1990));
    // About one cycle in twenty-five ends with no pick and so with no game.
    soak.presses = make_presses(soak.target_games + soak.target_games / 10 + 10, seed);
    std::printf("soak: at least %ld games with %s, clicks from seed %u\n", soak.target_games,
                voices ? "voices" : "speaker tones", seed);
    std::string script = write_script(soak.presses);
    std::string data = data_for(voices);

    EXPECT_EXIT(run_the_game(script, data), ::testing::ExitedWithCode(90),
                "soak: [0-9]+ games in [0-9]+ cycles, 0 faults");
    std::remove(script.c_str());
    if (!voices) {
        unlink((data + "/KENO.DAT").c_str());
        rmdir(data.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, Soak, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Voices" : "Speaker"; });

}  // namespace
