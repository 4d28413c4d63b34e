// SPDX-License-Identifier: MIT
// WAV files of 16-bit PCM: the audio capture writes one as the stream is rendered, and the voice
// tools convert between them and voice files. Internal to the host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/whole_file.h"

namespace host::wav {

// Writes mono 16-bit PCM as it comes, whole or not at all (whole_file.h): the file is in place,
// its header complete, once close() has succeeded. A WAV file holds at most 4 GiB of samples
// (kMaxDataBytes, about 12 hours at 48 kHz); what comes after is dropped and full() tells.
class Writer {
public:
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36 - 1;  // whole frames

    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { close(); }

    // False, with `error` set, when the file cannot be created.
    bool open(const std::string& path, uint32_t rate, std::string& error);
    bool is_open() const { return file_.stream() != nullptr; }
    void write(const int16_t* samples, size_t count);
    bool full() const { return bytes_ == kMaxDataBytes; }
    // Patches the sizes into the header and puts the file in place; false, with `error` saying
    // why and no file left, when anything failed to be written. Safe to call more than once.
    bool close(std::string& error);
    bool close() {
        std::string ignored;
        return close(ignored);
    }

private:
    files::WholeFile file_;
    uint32_t rate_ = 0;
    uint64_t bytes_ = 0;
    int failed_ = 0;  // errno of the first write that failed
};

// A WAV file read whole, mixed to mono.
struct Sound {
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

// Reads PCM WAV files of 8 or 16 bits, any number of channels (mixed to mono). False, with
// `error` saying what is wrong, for anything else.
bool read(const std::string& path, Sound& sound, std::string& error);

}  // namespace host::wav
