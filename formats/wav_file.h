// WAV files of 16-bit PCM: the audio capture writes one as the stream is rendered, and the voice
// tools convert between them and voice files. Internal to the host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host::wav {

// Writes mono 16-bit PCM as it comes; close() completes the header. Until then the header holds
// sizes of 0, which most readers take as "to the end of the file".
class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { close(); }

    // False, with `error` set, when the file cannot be created.
    bool open(const std::string& path, uint32_t rate, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    void write(const int16_t* samples, size_t count);
    // Patches the sizes into the header and closes the file; false when anything failed to be
    // written. Safe to call more than once.
    bool close();

private:
    std::FILE* file_ = nullptr;
    uint32_t rate_ = 0;
    uint64_t bytes_ = 0;
    bool failed_ = false;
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
