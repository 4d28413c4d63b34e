// SPDX-License-Identifier: MIT
// What the sound tests share: a headless machine with its event log in a file, voice data in
// far memory, and the driver image loaded where the card recognises it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sound_card.h"
#include "formats/voc.h"
#include "formats/wav_file.h"
#include "tests/support/files.h"

namespace sound_test {

inline std::string temp_dir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/lumora-sound-XXXXXX";
        const char* d = ::mkdtemp(pattern);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

// Data blocks, written the way the format lays them out.
struct Blocks {
    std::vector<uint8_t> bytes;

    Blocks& block(uint8_t type, const std::vector<uint8_t>& body) {
        bytes.push_back(type);
        size_t n = body.size();
        bytes.push_back(static_cast<uint8_t>(n));
        bytes.push_back(static_cast<uint8_t>(n >> 8));
        bytes.push_back(static_cast<uint8_t>(n >> 16));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    // Type 1, 8-bit unsigned, `n` samples of `value` at the time constant's rate.
    Blocks& sound(uint8_t tc, size_t n, uint8_t value = 200) {
        std::vector<uint8_t> body = {tc, 0};
        body.insert(body.end(), n, value);
        return block(1, body);
    }
    Blocks& silence(uint8_t tc, uint16_t count_less_one) {
        return block(3, {static_cast<uint8_t>(count_less_one),
                         static_cast<uint8_t>(count_less_one >> 8), tc});
    }
    Blocks& repeat(uint16_t count) {
        return block(6, {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)});
    }
    Blocks& repeat_end() { return block(7, {}); }
    Blocks& raw(const std::vector<uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Blocks& end() {
        bytes.push_back(0);
        return *this;
    }
};

// A far block holding exactly `bytes` (so the card's bound is the data's end).
inline uint8_t* far_copy(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(host::far_alloc(static_cast<uint32_t>(bytes.size())));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

using test_support::read_lines;

// A fresh headless machine logging to log_path(), optionally capturing its audio.
class Headless : public ::testing::Test {
protected:
    void configure(bool capture = false) {
        host::Options o;
        o.headless = true;
        o.log = log_path();
        if (capture) o.audio = wav_path();
        host::configure(o);
    }
    void SetUp() override { configure(); }
    std::string log_path() const { return temp_dir() + "/events.log"; }
    std::string wav_path() const { return temp_dir() + "/capture.wav"; }
    std::vector<std::string> log() {
        std::fflush(nullptr);
        return read_lines(log_path());
    }
    // Ends the run's files (as at exit) and reads the capture back.
    host::wav::Sound captured() {
        host::Options o;
        o.headless = true;
        host::configure(o);
        host::wav::Sound s;
        std::string error;
        EXPECT_TRUE(host::wav::read(wav_path(), s, error)) << error;
        return s;
    }
};

}  // namespace sound_test
