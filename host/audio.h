// The one audio stream of the machine: the PC speaker and the sound card's voice output mixed
// into mono 16-bit samples at kSampleRate. Internal to the host.
//
// Everything is placed on the stream's own timeline, counted in sample frames, so that a tone
// that the program holds for 25 ms lasts exactly 25 ms of samples. The back end says how its
// clock maps onto that timeline (set_origin); the services stamp their changes with frame_at().
#pragma once

#include <cstdint>
#include <string>

namespace host::audio {

constexpr int kSampleRate = 48000;

// Forgets everything scheduled and starts a new stream at frame 0.
void reset();

// The stream frame that plays at `us` on the back end's clock: frames are placed
// `latency_frames` after the moment they were asked for, counted from `us_at_frame0`.
// Headless: origin 0 and no latency, so frame = us * kSampleRate / 1e6 exactly.
void set_origin(int64_t us_at_frame0, int64_t latency_frames);
int64_t frame_at(int64_t us);

// The speaker: a band-limited square wave of `hz` from `frame` on (0 = silence).
void speaker(int64_t frame, unsigned hz);

// Renders the next `frames` frames of the mixed stream. Called from the audio thread in the SDL
// back end and from the main thread in the headless one; safe against the main thread's
// speaker() and card calls. Also feeds the capture file, when one is open.
void render(int16_t* out, int frames);
// Frames rendered so far.
int64_t rendered_frames();

// --audio FILE.wav: every frame rendered from now on is also written there.
// Returns false, after one line on the error stream, when the file cannot be created.
bool capture(const std::string& wav_path);
// Completes the capture file's header and closes it. Safe to call more than once.
void finish();

}  // namespace host::audio
