// SPDX-License-Identifier: MIT
// The one audio stream of the machine: the PC speaker and the sound card's voice output mixed
// into mono 16-bit samples at kSampleRate. Internal to the host.
//
// Everything is placed on the stream's own timeline, counted in sample frames, so that a tone
// that the program holds for 25 ms lasts exactly 25 ms of samples. The back end says how its
// clock maps onto that timeline (set_origin); the services stamp their changes with frame_at().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::audio {

constexpr int kSampleRate = 48000;

// Forgets everything scheduled and starts a new stream at frame 0.
void reset();

// The stream frame that plays at `us` on the back end's clock: frames are placed
// `latency_frames` after the moment they were asked for, counted from `us_at_frame0`.
// Headless: origin 0 and no latency, so frame = us * kSampleRate / 1e6 exactly.
void set_origin(int64_t us_at_frame0, int64_t latency_frames);
int64_t frame_at(int64_t us);
// The latency frame_at places by now (grown or not), in microseconds.
int64_t latency_us();

// The same, only while nothing sounds and nothing waits to (the speaker off with no change to
// come, no voice playing, waiting or paused), so that moving the origin shifts no sound. The
// latency given grows by half again the most a sound has come late (see lateness), up to a
// quarter second.
void set_origin_if_silent(int64_t us_at_frame0, int64_t latency_frames);

// Sounds stamped for a frame already rendered, as when a busy machine held the program up for
// longer than the latency: each played from the first frame still to come, later than the
// program timed it (a tone's changes move with its start, so that it keeps its length).
struct Lateness {
    int64_t sounds = 0;       // how many came late
    int64_t most_frames = 0;  // the most frames one came after its frame
};
Lateness lateness();

// Where frame 0 lies on the back end's clock, following a sound device's requests: `placed_us`
// is the placing so far, `measured_us` what the request says (the clock when it came, less the
// frames rendered before it), `buffer_us` what one request takes. The placing moves an eighth of
// the way at a time, so that the jitter of the requests averages out; off by more than a buffer
// (a device that took its stream late, as a sound server may a second or two after the open) it
// jumps to the measure at once.
int64_t follow_device(int64_t placed_us, int64_t measured_us, int64_t buffer_us);

// Makes the wave of a tone of `hz` ready ahead, so that the tone's start can be stamped after
// that work rather than before it: the first tone of a pitch then keeps its length too.
void prepare_speaker(unsigned hz);

// The speaker: a band-limited square wave of `hz` from `frame` on (0 = silence); speaker_at
// places it at the frame that plays at `us`.
void speaker(int64_t frame, unsigned hz);
void speaker_at(int64_t us, unsigned hz);

// ---- The sound card's voice output ----

// A voice ready to play: its sound already at kSampleRate, so that rendering only copies.
struct Voice {
    std::vector<int16_t> samples;
    // A repeat loop that may still be broken off (card function 12): its iterations start at
    // `start` and are `period` frames long; after the loop the voice goes on at `end`.
    struct Loop {
        int64_t start = 0, period = 0, end = 0;
    };
    std::vector<Loop> loops;
    // Set to 1 when the voice is started and to 0 from the audio side once it has ended (also
    // when it is stopped); a voice replaced by the next one leaves it alone. May be null.
    std::atomic<uint16_t>* status = nullptr;
};

// Plays `voice` from `frame` on, replacing the voice that plays or waits to play.
void play_voice(int64_t frame, std::shared_ptr<const Voice> voice);
// Ends the voice at once (its status word reads 0 on return).
void stop_voice();
// Holds the voice where it is, or lets it go on.
void pause_voice(bool paused);
// The voice leaves the repeat loop it is in at the end of the current iteration.
void break_voice_loop();
// True while a voice plays, waits to play or is paused.
bool voice_active();

// The gain at which a full-scale voice is mixed: the stream's whole range, since the game never
// sounds a voice and a tone together (should a program do so, the mix clamps). The speaker's
// square wave has the amplitude kSpeakerLevel before its cone shapes it: as loud as the voices.
constexpr float kVoiceLevel = 1.0f;
constexpr float kSpeakerLevel = 0.35f;

// ---- The stream ----

// Renders the next `frames` frames of the mixed stream. Called from the audio thread in the SDL
// back end and from the main thread in the headless one; safe against the main thread's
// speaker() and card calls. Also feeds the capture file, when one is open.
void render(int16_t* out, int frames);
// Frames rendered so far.
int64_t rendered_frames();
// True when rendering on would give nothing but silence until something new is played: no tone
// or voice sounds or waits to, and the last one has died away.
bool silent();

// --audio FILE.wav: every frame rendered from now on is also written there.
// Returns false, after one line on the error stream, when the file cannot be created.
bool capture(const std::string& wav_path);
// True while frames rendered go to the capture file: it is open and not yet at the most a WAV
// file holds (4 GiB; finish() then says where it stopped).
bool capturing();
// Completes the capture file's header and puts it in place; says so on the error stream when
// it could not be written, and the run's status tells (machine.h). Safe to call more than once.
void finish();

}  // namespace host::audio
