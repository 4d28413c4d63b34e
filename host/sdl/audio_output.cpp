// SPDX-License-Identifier: MIT
// The sound device: 48000 Hz mono 16-bit, fed from the audio thread by audio::render.
#include "host/sdl/audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "host/audio.h"

namespace host::sdl {
namespace {

// 512 frames, about 10.7 ms: short enough that a tone starts when asked, long enough not to
// starve on a busy desktop.
constexpr int kBufferFrames = 512;

// Sounds are placed this many device buffers after the moment they were asked for. The device
// has just taken one buffer when a request comes at the worst moment, and its requests come a
// little early or late: one buffer of margin beyond that keeps every change ahead of the audio
// thread, so none lands in a buffer already rendered. A program held up for longer, on a busy
// machine, makes the latency grow (audio::set_origin_if_silent).
constexpr int kBuffersAhead = 3;

// While the device opens, the error stream goes nowhere: the sound libraries under SDL write
// their own complaints there (no sound card, no sound server), ahead of the one line that says
// what it means for the game.
class QuietErrors {
public:
    QuietErrors() {
        std::fflush(stderr);
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    ~QuietErrors() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

}  // namespace

void AudioOut::fill(void* self, Uint8* stream, int bytes) {
    static_cast<AudioOut*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                       bytes / int(sizeof(int16_t)));
}

void AudioOut::fill(int16_t* out, int frames) {
    // The device's clock is not the program's: it runs a little fast or slow (SDL's disk driver
    // several per cent fast), and some drivers ask for buffers at a pace of their own. Each
    // request tells where frame 0 lies on the program's clock by the device's count; following
    // that (audio::follow_device) keeps sounds placed right however long the program runs, and
    // from the first request of a device that started late. The program's sounds take up the
    // new placing only while nothing sounds, so that a tone lasts its length in frames: a stamp
    // that falls behind the stream in the meantime moves with its tone (audio::speaker).
    int64_t measured = now_us_() - audio::rendered_frames() * 1000000 / audio::kSampleRate;
    origin_us_ = audio::follow_device(origin_us_, measured,
                                      int64_t{frames} * 1000000 / audio::kSampleRate);
    audio::set_origin_if_silent(origin_us_, latency_frames_);
    audio::render(out, frames);
}

AudioOut::AudioOut(int64_t (*now_us)()) : now_us_(now_us) {
    if (open_device()) {
        origin_us_ = now_us();
        audio::set_origin(origin_us_, latency_frames_);
        SDL_PauseAudioDevice(device_, 0);
        return;
    }
    std::fprintf(stderr, "lumora: no audio device (%s); playing silently\n", SDL_GetError());
    latency_frames_ = kBuffersAhead * kBufferFrames;
    silent_ = std::thread(&AudioOut::run_silently, this, now_us);
}

bool AudioOut::open_device() {
    QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = audio::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &AudioOut::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    latency_frames_ = kBuffersAhead * have.samples;
    return true;
}

void AudioOut::run_silently(int64_t (*now_us)()) {
    using Clock = std::chrono::steady_clock;
    std::vector<int16_t> buffer(kBufferFrames);
    audio::set_origin(now_us(), latency_frames_);
    const auto start = Clock::now();
    int64_t frames = 0;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        audio::render(buffer.data(), kBufferFrames);
        lock.lock();
        // Paced by the frame count, so the stream keeps step with the clock however long it runs.
        frames += kBufferFrames;
        auto next = start + std::chrono::microseconds(frames * 1000000 / audio::kSampleRate);
        wake_.wait_until(lock, next, [this] { return stopping_; });
    }
}

void AudioOut::stop() {
    if (device_ != 0) {
        // Sounds are placed a few buffers ahead: what the program played up to now is heard to
        // its end before the device goes, however soon after it the program ends. The wait is
        // bounded, for a device that has stopped asking.
        const int64_t until = audio::frame_at(now_us_());
        for (int i = 0; i < 200 && audio::rendered_frames() < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (silent_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        silent_.join();
    }
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace host::sdl
