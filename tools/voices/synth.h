// SPDX-License-Identifier: MIT
// The game's four voice cues, synthesised: 8-bit unsigned mono samples at kRate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voices {

// The time constant of the voice files and the rate it gives (22222 Hz).
constexpr uint8_t kTimeConstant = 211;
constexpr double kRate = 1000000.0 / (256 - kTimeConstant);

struct Cue {
    std::string file;  // KNODATA1.DAT ...
    std::vector<uint8_t> samples;
};

std::vector<uint8_t> click();    // a push button goes down: short and crisp
std::vector<uint8_t> pick();     // a number picked or hit: bright
std::vector<uint8_t> unpick();   // a number unpicked or missed: soft and low
std::vector<uint8_t> fanfare();  // a win

// All four, with the names the game loads them by.
std::vector<Cue> cues();

}  // namespace voices
