// SPDX-License-Identifier: MIT
// Speech Dispatcher through its client library, libspeechd, loaded with dlopen: the few calls
// used are declared here after the library's documented interface, so that building needs no
// header of it and running needs no library.
//
// Each kind of phrase has a connection of its own, so that a new phrase cancels what that
// connection still says (a stale phrase of its kind) and nothing else: a drawn number cuts off
// the number before it, not the pick said just before the draw. All speak at the priority
// "message", which queues phrases of other kinds in the order they came.
#include "host/sdl/speech_dispatcher.h"

#include <dlfcn.h>
#include <pthread.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "cli/quote.h"

namespace host::sdl {
namespace {

// libspeechd's interface (libspeechd.h): the connection is opaque; the enums are ints.
struct SPDConnection;
constexpr int kSpdModeSingle = 0;  // SPD_MODE_SINGLE: no thread of the library's own
constexpr int kSpdMessage = 2;     // SPD_MESSAGE
using SpdOpen2 = SPDConnection* (*)(const char* client_name, const char* connection_name,
                                    const char* user_name, int mode, const void* address,
                                    int autospawn, char** error_result);
using SpdSay = int (*)(SPDConnection*, int priority, const char* text);
using SpdCancel = int (*)(SPDConnection*);
using SpdClose = void (*)(SPDConnection*);

constexpr const char* kLibrary = "libspeechd.so.2";
constexpr const char* kInstall = "install the Debian package speech-dispatcher";

constexpr size_t kKinds = static_cast<size_t>(SayKind::Reading) + 1;
// Each connection's name, as the dispatcher's log and its clients' list show it.
constexpr std::array<const char*, kKinds> kKindNames = {"screen", "cursor", "pick",   "bet",
                                                        "draw",   "result", "reading"};

void speech_is_off(const std::string& why) {
    std::fprintf(stderr, "lumora: speech is off: %s\n", why.c_str());
}

// The library and one connection a kind, on the speaking thread only.
class Client {
public:
    ~Client() { hang_up(); }

    bool connected() const { return connections_[0] != nullptr; }

    // Loads the library when not yet loaded and opens the connections (the library starts a
    // dispatcher that is not running, as its clients do); false, having said why, when either
    // fails.
    bool connect() {
        if (connected()) return true;
        if (!library_ && !load()) return false;
        for (size_t kind = 0; kind < kKinds; ++kind) {
            char* error = nullptr;
            connections_[kind] = open_("lumora", kKindNames[kind], nullptr, kSpdModeSingle, nullptr,
                                       1, &error);
            if (!connections_[kind]) {
                speech_is_off("Speech Dispatcher cannot be reached (" +
                              cli::quote(error ? error : "no reason given") + "); " + kInstall +
                              " or start speech-dispatcher, then press F2 twice");
                std::free(error);
                hang_up();
                return false;
            }
            std::free(error);
            spoken_[kind] = false;
        }
        return true;
    }

    // A dispatcher that has gone away (stopped, or restarted) is hung up on, once, saying so.
    void speak(size_t kind, const std::string& text) {
        SPDConnection* c = connections_[kind];
        if (!c) return;
        if (spoken_[kind]) cancel_(c);
        spoken_[kind] = say_(c, kSpdMessage, text.c_str()) >= 0;
        if (!spoken_[kind]) {
            speech_is_off("Speech Dispatcher stopped answering; press F2 twice to connect again");
            hang_up();
        }
    }

    void hush() {
        for (size_t kind = 0; kind < kKinds; ++kind) {
            if (spoken_[kind]) cancel_(connections_[kind]);
            spoken_[kind] = false;
        }
    }

    void hang_up() {
        for (SPDConnection*& c : connections_) {
            if (c) close_(c);
            c = nullptr;
        }
    }

private:
    bool load() {
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            speech_is_off(std::string("Speech Dispatcher's library ") + kLibrary +
                          " cannot be loaded (" + cli::quote(error ? error : "") + "); " +
                          kInstall);
            return false;
        }
        open_ = reinterpret_cast<SpdOpen2>(dlsym(library, "spd_open2"));
        say_ = reinterpret_cast<SpdSay>(dlsym(library, "spd_say"));
        cancel_ = reinterpret_cast<SpdCancel>(dlsym(library, "spd_cancel"));
        close_ = reinterpret_cast<SpdClose>(dlsym(library, "spd_close"));
        if (!open_ || !say_ || !cancel_ || !close_) {
            speech_is_off(std::string(kLibrary) + " lacks the calls the game uses (too old?); " +
                          kInstall + " of Debian 12 or later");
            dlclose(library);
            return false;
        }
        library_ = library;
        return true;
    }

    void* library_ = nullptr;
    SpdOpen2 open_ = nullptr;
    SpdSay say_ = nullptr;
    SpdCancel cancel_ = nullptr;
    SpdClose close_ = nullptr;
    std::array<SPDConnection*, kKinds> connections_{};
    std::array<bool, kKinds> spoken_{};  // a phrase of the kind went out, and may still sound
};

}  // namespace

// What the game's thread and the speaking thread share, under the mutex. The thread keeps it
// alive as long as it runs.
struct SpeechDispatcher::Shared {
    std::mutex mutex;
    std::condition_variable wake;   // something to do for the thread
    std::condition_variable ended;  // the thread has hung up
    bool connect = false;           // connect, unless connected
    bool hush = false;              // stop what is being said
    bool quit = false;
    bool done = false;
    // The latest phrase of each kind not yet sent, with the order it came in.
    struct Phrase {
        std::string text;
        uint64_t order = 0;
        bool pending = false;
    };
    std::array<Phrase, kKinds> phrases;
    uint64_t next_order = 0;

    bool has_work() const {
        if (quit || connect || hush) return true;
        for (const Phrase& p : phrases) {
            if (p.pending) return true;
        }
        return false;
    }

    void post(SayKind kind, std::string_view text) {
        Phrase& p = phrases[static_cast<size_t>(kind)];
        p.text.assign(text);
        p.order = next_order++;
        p.pending = true;
    }

    void run() {
        // Writing to a dispatcher that has gone away raises SIGPIPE in the writing thread, which
        // would end the game as a closed pipe does: here it stays blocked, and the write fails.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Client client;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return has_work(); });
            if (connect) {
                connect = false;
                lock.unlock();
                const bool ok = client.connect();
                lock.lock();
                // What came while it failed goes unsaid.
                if (!ok) {
                    for (Phrase& p : phrases) p.pending = false;
                }
                continue;
            }
            if (hush) {
                hush = false;
                lock.unlock();
                client.hush();
                lock.lock();
                continue;
            }
            // The phrase that came first goes first, so that phrases of different kinds keep
            // their order. The last ones go out before the thread hangs up: the game's end is
            // said as it closes.
            Phrase* first = nullptr;
            for (Phrase& p : phrases) {
                if (p.pending && (!first || p.order < first->order)) first = &p;
            }
            if (!first) break;  // only the quit was left to do
            first->pending = false;
            const size_t kind = static_cast<size_t>(first - phrases.data());
            std::string text = std::move(first->text);
            lock.unlock();
            client.speak(kind, text);
            lock.lock();
        }
        lock.unlock();
        client.hang_up();
        lock.lock();
        done = true;
        ended.notify_all();
    }
};

SpeechDispatcher::~SpeechDispatcher() {
    if (!shared_) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->quit = true;
    shared_->wake.notify_one();
    shared_->ended.wait_for(lock, std::chrono::seconds(1), [this] { return shared_->done; });
}

void SpeechDispatcher::set_on(bool on) {
    if (!shared_) {
        shared_ = std::make_shared<Shared>();
        std::thread([shared = shared_] { shared->run(); }).detach();
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    on_ = on;
    for (Shared::Phrase& p : shared_->phrases) p.pending = false;
    if (on) {
        shared_->connect = true;
    } else {
        shared_->hush = true;
    }
    shared_->wake.notify_one();
}

void SpeechDispatcher::start() {
    set_on(true);
}

void SpeechDispatcher::toggle() {
    set_on(!on_);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->post(SayKind::Screen, on_ ? "Speech on" : "Speech off");
    shared_->wake.notify_one();
}

void SpeechDispatcher::say(SayKind kind, std::string_view text) {
    if (!on_) return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->post(kind, text);
    shared_->wake.notify_one();
}

}  // namespace host::sdl
