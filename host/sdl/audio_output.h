// SPDX-License-Identifier: MIT
// The machine's audio stream on the sound device, or, with no device, rendered and dropped in
// real time so that voices still end on time. Internal to the SDL back end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace host::sdl {

class AudioOut {
public:
    // Starts the stream at once. `now_us` is the back end's clock, read to place frame 0 on it.
    explicit AudioOut(int64_t (*now_us)());
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
    ~AudioOut() { stop(); }

    // Stops the stream; no render call runs after it returns.
    void stop();

    // Frames between asking for a sound and its reaching the device (a few device buffers).
    int latency_frames() const { return latency_frames_; }
    bool has_device() const { return device_ != 0; }

private:
    static void fill(void* self, uint8_t* stream, int bytes);
    void fill(int16_t* out, int frames);
    void run_silently(int64_t (*now_us)());
    // Opens the device with the error stream kept quiet; false, with SDL's error set, when none.
    bool open_device();

    int64_t (*now_us_)();
    int64_t origin_us_ = 0;  // frame 0 on the program's clock, as the device's requests tell
    uint32_t device_ = 0;
    int latency_frames_ = 0;
    std::thread silent_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace host::sdl
