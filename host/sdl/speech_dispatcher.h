// SPDX-License-Identifier: MIT
// The window's speech: phrases spoken through Speech Dispatcher, from a thread of its own, so
// that speaking never holds the game back. Its client library is loaded when speech is first
// turned on, so that the program runs where it is not installed; then one line on the error
// stream says that speech is off, and why. Internal to the SDL back end.
#pragma once

#include <memory>
#include <string_view>

#include "host/host.h"

namespace host::sdl {

class SpeechDispatcher {
public:
    SpeechDispatcher() = default;
    SpeechDispatcher(const SpeechDispatcher&) = delete;
    SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;
    // Waits a moment for the thread to hang up; one stuck on a dispatcher that no longer answers
    // is left to the program's end.
    ~SpeechDispatcher();

    // Turns speech on at the start (--speak), silently; it connects in the background.
    void start();
    // The window's key: speech off, or on again (connecting anew after a failure), and says so.
    void toggle();
    bool on() const { return on_; }

    // Hands a phrase to the thread and returns at once; ignored while speech is off. A phrase
    // not yet sent when a new one of its kind comes is dropped, and one being spoken is cut off.
    void say(SayKind kind, std::string_view text);

private:
    struct Shared;
    void set_on(bool on);

    std::shared_ptr<Shared> shared_;
    bool on_ = false;
};

}  // namespace host::sdl
