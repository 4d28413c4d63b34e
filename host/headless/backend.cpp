// SPDX-License-Identifier: MIT
// The headless back end: a virtual clock in microseconds, input from the script, no window and
// no audio device. The clock moves only when the program lets time pass (delay, a playing voice)
// or waits for input with nothing pending, which jumps it to the next scripted event.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/quote.h"
#include "formats/png_file.h"
#include "host/audio.h"
#include "host/backend.h"
#include "host/event_log.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/headless/headless.h"
#include "host/script.h"
#include "host/recording.h"
#include "host/scripted_input.h"
#include "host/signals.h"

namespace host {
namespace {

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend() {
        const Options& o = options();
        replaying_ = !o.replay.empty();
        if (replaying_) {
            events_ = recording::loaded().events;
        } else if (!o.script.empty()) {
            std::string message;
            if (!script::load(o.script, events_, message)) fail_start(message);
        }
        // Shots and dumps land where the user started the program, whatever directory the game
        // then runs in.
        for (script::Event& e : events_) {
            if (!e.path.empty() && e.path[0] != '/') e.path = start_directory() + e.path;
        }
    }

    bool open_screen() override { return true; }
    void close_screen() override {}

    int64_t now_us() override { return now_; }

    void wait_until(int64_t deadline_us) override {
        // Events that fall inside the wait are delivered at their own times, in order.
        while (next_ < events_.size() && at(next_) <= deadline_us) {
            end_if_interrupted();
            advance_to(at(next_));
            deliver(events_[next_++]);
        }
        advance_to(deadline_us);
    }

    void pump() override {
        end_if_interrupted();
        deliver_due();
    }

    // With --speak a phrase is a log line at the moment it is made.
    void say(SayKind /*kind*/, std::string_view text) override {
        if (options().speak) event_log::write(now_, "say " + std::string(text));
    }

    void idle() override {
        end_if_interrupted();
        if (next_ == events_.size()) {
            // The script is used up and the program is waiting for input (the machine idles
            // only a program that has been quiet since its last input query, so input that the
            // script gave has been taken by now).
            event_log::write(now_, "end");
            end_run(90, false);
        }
        advance_to(at(next_));
        deliver_due();
    }

private:
    int64_t at(size_t i) const { return events_[i].ms * 1000; }

    void deliver_due() {
        while (next_ < events_.size() && at(next_) <= now_) deliver(events_[next_++]);
    }

    // Moves the clock forward (never back) and renders the audio stream up to the new time
    // when it is being captured. A run interrupted on the way ends where the capture got to, so
    // that its log's exit line and the capture's length agree.
    void advance_to(int64_t us) {
        if (us <= now_) return;
        int64_t target = audio::frame_at(us);
        int16_t chunk[4096];
        for (int64_t done = audio::rendered_frames(); done < target && audio::capturing();
             done = audio::rendered_frames()) {
            if (signals::caught() != 0) {
                now_ = std::max(now_, done * 1000000 / audio::kSampleRate);
                end_if_interrupted();
            }
            int64_t n = target - done;
            audio::render(chunk, n < 4096 ? static_cast<int>(n) : 4096);
        }
        now_ = us;
    }

    void deliver(const script::Event& e) {
        using script::Verb;
        if (replaying_) recording::check(e);
        switch (e.verb) {
        case Verb::shot:
            shot(e);
            break;
        case Verb::dump:
            dump(e);
            break;
        // The window was closed: the program ends as it does then.
        case Verb::close:
            std::exit(0);
        default:
            scripted_input::apply(e, e.ms);
            break;
        }
    }

    // A shot or dump that cannot be written is reported, leaves no file, and the run goes on
    // to end with the status of a lost file.
    void shot(const script::Event& e) {
        std::vector<uint32_t> frame(kScreenWidth * kScreenHeight);
        compose_frame(frame.data());
        std::string error;
        if (!png::write_rgb(e.path, kScreenWidth, kScreenHeight, frame.data(), error))
            report(e, error);
    }

    void dump(const script::Event& e) {
        files::WholeFile file;
        std::string error;
        if (!file.open(e.path, files::WholeFile::replace, error)) return report(e, error);
        size_t n = kScreenWidth * kScreenHeight;
        std::fwrite(video_memory(), 1, n, file.stream());
        if (!file.commit(error)) report(e, error);
    }

    void report(const script::Event& e, const std::string& error) {
        std::fprintf(stderr,
                     "lumora: %s:%d: cannot write '%s': %s; check that its directory exists and "
                     "can be written\n",
                     cli::quote_path(replaying_ ? options().replay : options().script).c_str(),
                     e.line, cli::quote(e.path).c_str(), error.c_str());
        output_failed();
    }

    // Ctrl+C, SIGTERM, SIGHUP and SIGPIPE end a headless run as closing the window ends the
    // game: status 0, with the log's exit line and a complete capture; a replay stops there,
    // saying so. The run ends at the next step of the clock or of the capture after the signal.
    // The exit runs the program's destructors, which may come here again: once is enough.
    void end_if_interrupted() {
        if (signals::caught() == 0 || ending_) return;
        ending_ = true;
        if (replaying_) recording::stopped(now_ / 1000);
        std::exit(0);
    }

    std::vector<script::Event> events_;
    size_t next_ = 0;
    int64_t now_ = 0;
    bool replaying_ = false;
    bool ending_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace host
