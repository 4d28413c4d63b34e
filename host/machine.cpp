// SPDX-License-Identifier: MIT
// The machine as a whole: its configuration, the back end it runs on, the data directory, and the
// ways a run ends.
//
// All state here (and in every other part of the host) is created on first use and never
// destroyed: the game's static `mouse` object calls the mouse driver from its destructor at exit,
// after ordinary static objects may already be gone, and the machine must still answer then.
#include "host/machine.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "cli/quote.h"
#include "cli/standard_output.h"
#include "host/audio.h"
#include "host/backend.h"
#include "host/event_log.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"
#include "host/recording.h"
#include "host/signals.h"
#include "host/timeline.h"

namespace host {
namespace {

// What the program has visibly done so far; unchanged between two input queries means it was
// quiet in between.
struct Activity {
    uint64_t frame = 0;  // frame_generation(): drawing, palette, pointer
    int64_t clock = -1;  // the back end's clock: pauses, sound
    uint64_t taken = 0;  // input handed to the program
    bool operator==(const Activity&) const = default;
};

struct Machine {
    Options options;
    Activity last_query;
    uint64_t inputs_taken = 0;
    uint64_t queries = 0;  // input queries that found nothing
    std::unique_ptr<Backend> backend;
    bool exit_hook = false;
    bool ended = false;  // the exit has been logged and the files finished
    bool output_failed = false;
    bool standard_output_failed = false;
    std::string start_directory;
};

Machine& machine() {
    static Machine& m = *new Machine;
    return m;
}

// The status a run that ends with `status` leaves with: a run that went well but lost a file,
// or what it printed, says so.
int final_status(int status) {
    const Machine& m = machine();
    if (status != 0 && status != 90) return status;
    if (m.output_failed) return kStatusOutputFailed;
    return m.standard_output_failed ? cli::kStatusStandardOutput : status;
}

// A replay in the window on a machine too busy to keep up: its sounds were the recording's,
// but some were heard later than the program timed them. That is the machine's doing, not the
// recording's, so it is a warning and leaves the status alone.
void say_late_sounds() {
    const audio::Lateness late = audio::lateness();
    if (late.sounds == 0) return;
    std::fprintf(stderr,
                 "lumora: warning: %" PRId64 " of the replay's sounds came up to %" PRId64
                 " ms later than the recording has them, the machine too busy to keep up; "
                 "'lumora --headless --replay' gives them as recorded\n",
                 late.sounds, late.most_frames * 1000 / audio::kSampleRate);
}

// Logs the exit and completes the files; returns the status to end with: a replay that went
// differently from its recording says so, and so does a run that went well but lost a file.
// Standard output is closed last (nothing writes to it after this), so that what the program
// printed there follows a log on standard output whole.
int finish_files(int status, bool log_exit) {
    Machine& m = machine();
    if (m.ended) return final_status(status);
    m.ended = true;
    if (log_exit && m.backend)
        event_log::write(m.backend->now_us(), "exit " + std::to_string(final_status(status)));
    if (m.backend) status = recording::finish(timeline::now_us(), status);
    if (m.backend && !options().headless && !options().replay.empty()) say_late_sounds();
    event_log::close();
    audio::finish();
    if (!cli::close_standard_output("lumora")) m.standard_output_failed = true;
    return final_status(status);
}

#ifdef __EMSCRIPTEN__
// Emscripten's C library has no on_exit, and its atexit hooks learn no status: the program is
// linked with --wrap=exit, so that every std::exit passes here first and leaves its status.
int exit_status = 0;
bool exit_begun = false;

void at_exit_hook() {
    int end = finish_files(exit_status, true);
    if (end != exit_status) {
        std::fflush(stderr);
        ::_exit(end);
    }
}
#else
// Runs at std::exit (return from main included), after the static destructors of everything
// constructed after configure(): the game's `mouse` is gone by then, the machine is not.
void on_exit_hook(int status, void*) {
    int end = finish_files(status, true);
    if (end != status) {
        std::fflush(stderr);
        ::_exit(end);
    }
}
#endif

// What the system clock reads now, in ms since 1970, and the local time's offset from UTC.
void read_system_clock(int64_t& ms, int& zone_s) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    zone_s = int(local.tm_gmtoff);
}

bool has_keno_dat(const std::string& dir) {
    return ::access((dir + "KENO.DAT").c_str(), R_OK) == 0;
}

// With no --data: the current directory when it holds KENO.DAT, else the executable's own
// directory when that does (a build tree), else the installed data, which the build names by its
// path from the installed executable's directory (../share/lumora in the usual layout).
void enter_data_directory() {
    if (has_keno_dat("")) return;
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.find_last_of('/') + 1);
    if (has_keno_dat(dir)) {
        if (::chdir(dir.c_str()) == 0) return;
    }
    // Without any KENO.DAT the game itself says which file it misses.
    if (::chdir((dir + LUMORA_DATA_FROM_BINDIR).c_str()) != 0) return;
}

[[noreturn]] void data_directory_failed(const std::string& dir) {
    fail_start("lumora: cannot enter the data directory '" + cli::quote_path(dir) +
               "': " + std::strerror(errno) + "; give --data a directory that holds KENO.DAT");
}

// Sets errno when not.
bool enterable(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return ::access(dir.c_str(), X_OK) == 0;
}

std::string current_directory() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return "";
    std::string dir(buf);
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// A program polls everything it reads within a loop of a few queries; input of a kind not asked
// for in this many has been left unread on purpose.
constexpr uint64_t kAskedQueries = 16;

// Input the back end delivered that the program has not taken yet, of a kind it asks for.
bool input_held() {
    return keyboard::held() || mouse_driver::held();
}

}  // namespace

void idle_if_quiet() {
    Machine& m = machine();
    ++m.queries;
    // The program's clock moves on only when the program waits (see timeline.h), in the window
    // as headless.
    Activity now{frame_generation(), timeline::now_us(), m.inputs_taken};
    bool quiet = now == m.last_query;
    m.last_query = now;
    if (quiet && !input_held()) idle_for_input();
}

void idle_for_input() {
    if (timeline::idle_begins()) return;
    backend().idle();
    timeline::idle_ends();
}

void input_taken() {
    ++machine().inputs_taken;
}

uint64_t input_asked() {
    return machine().queries + 1;
}

bool still_asked(uint64_t mark) {
    return mark != 0 && machine().queries + 1 - mark <= kAskedQueries;
}

void configure(const Options& options) {
    Machine& m = machine();
    signals::watch();
    m.last_query = Activity{};
    if (m.backend) {
        // A second configure (tests): the previous run's files are complete.
        event_log::close();
        audio::finish();
    }
    m.options = options;
    m.ended = false;
    m.output_failed = false;
    m.standard_output_failed = false;
    m.start_directory = current_directory();

    reset_video();
    watcher::reset();
    keyboard::reset();
    mouse_driver::reset(!options.no_mouse);
    audio::reset();

    // The data directory must be enterable before anything is created on its account.
    if (!options.data.empty() && !enterable(options.data)) data_directory_failed(options.data);

    // The program's clock starts where the system clock stands, or where the script or the
    // recording says it stood.
    recording::reset();
    int64_t origin_ms = int64_t(options.clock) * 1000;
    int zone_s = 0;
    if (!options.replay.empty()) {
        std::string message;
        if (!recording::load(options.replay, message)) fail_start(message);
        origin_ms = recording::loaded().origin_ms;
        zone_s = recording::loaded().zone_s;
    } else if (!options.headless && !options.clock_given) {
        read_system_clock(origin_ms, zone_s);
    }

    m.backend.reset();
    timeline::reset(options.headless, origin_ms, zone_s);
    BackendMaker make = backend_maker(options.headless);
    if (!make) fail_start("lumora: this build has no window; run it with --headless");
    if (options.headless) audio::set_origin(0, 0);
    m.backend = make();  // headless: loads and checks the script
    if (!options.headless && !options.replay.empty()) timeline::replay(recording::loaded().events);

    // Each says what went wrong itself.
    if (!options.log.empty() && !event_log::open(options.log)) end_run(2, false);
    if (!options.audio.empty() && !audio::capture(options.audio)) end_run(2, false);
    if (!options.record.empty() && !recording::start(options.record, origin_ms, zone_s))
        end_run(2, false);

    if (!options.data.empty()) {
        if (::chdir(options.data.c_str()) != 0) data_directory_failed(options.data);
    } else {
        enter_data_directory();
    }

    if (!m.exit_hook) {
#ifdef __EMSCRIPTEN__
        std::atexit(at_exit_hook);
#else
        ::on_exit(on_exit_hook, nullptr);
#endif
        m.exit_hook = true;
    }
}

const Options& options() {
    return machine().options;
}

Backend& backend() {
    Machine& m = machine();
    if (!m.backend) {
        // A service used before configure (a unit test of a layer above): a quiet headless
        // machine with no script.
        Options headless;
        headless.headless = true;
        configure(headless);
    }
    return *m.backend;
}

void say(SayKind kind, std::string_view text) {
    backend().say(kind, text);
}

uint16_t DriverWord::read() const {
    if (value_.load() == 0) return 0;
    backend().busy_read();
    return value_.load();
}

const std::string& start_directory() {
    return machine().start_directory;
}

void end_run(int status, bool log_exit) {
    status = finish_files(status, log_exit);
    std::fflush(stderr);
    ::_exit(status);
}

void output_failed() {
    machine().output_failed = true;
}

void fail_start(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    end_run(2, false);
}

void terminate(int status) {
    end_run(status, true);
}

bool exiting() {
#ifdef __EMSCRIPTEN__
    return exit_begun || machine().ended;
#else
    return machine().ended;
#endif
}

}  // namespace host

#ifdef __EMSCRIPTEN__
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
    host::exit_status = status;
    host::exit_begun = true;
    __real_exit(status);
}
#endif
