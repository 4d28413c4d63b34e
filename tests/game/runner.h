// SPDX-License-Identifier: MIT
// Plays the real program through the headless runner: a data directory of our choosing, a
// script of timed input, and what came back (exit status, console text, event log, screen dumps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BOARD.H"
#include "tests/support/event_log.h"

using test_support::LogLine;

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<LogLine> log;
    std::string dir;  // the data directory; dumps are written there

    // The screen dump the script wrote as `name` (640 x 480 colour indices), empty if none.
    std::vector<uint8_t> dump(const std::string& name) const;
    // Log lines from `from_ms` up to, not including, `to_ms`.
    std::vector<LogLine> between(long from_ms, long to_ms) const;
};

// A fresh data directory holding the named files of the build's game directory.
std::string data_dir(const std::vector<std::string>& files);
// Every data file: the voice driver is there, so the cues are voices.
std::string card_dir();
// KENO.DAT alone: no voice driver, so the cues are speaker tones.
std::string speaker_dir();

// Runs the program headless in `dir` with `script` and --clock `clock`, plus `extra` options.
Outcome play(const std::string& dir, const std::string& script, long clock = 1000,
             const std::vector<std::string>& extra = {});

// Script lines for a click in the middle of number n's box, or at (x, y).
std::string click_number(long ms, int n);
std::string click_at(long ms, int x, int y);

// Log lines as "+MS what", MS counted from the first of them.
std::vector<std::string> relative(const std::vector<LogLine>& lines);

// Pixel (x, y) of a dump.
inline int pixel(const std::vector<uint8_t>& dump, int x, int y) {
    return dump.at(y * 640 + x);
}
// The colour at number n's probe point in a dump.
inline int state(const std::vector<uint8_t>& dump, int n) {
    return pixel(dump, board[n - 1].jo, board[n - 1].ko);
}
