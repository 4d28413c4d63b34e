// The machine as a whole: its configuration, the back end it runs on, the data directory, and the
// ways a run ends.
//
// All state here (and in every other part of the host) is created on first use and never
// destroyed: the game's static `mouse` object calls the mouse driver from its destructor at exit,
// after ordinary static objects may already be gone, and the machine must still answer then.
#include "host/machine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/audio.h"
#include "host/backend.h"
#include "host/event_log.h"
#include "host/frame.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"

namespace host {
namespace {

// What the program has visibly done so far; unchanged between two input queries means it was
// quiet in between.
struct Activity {
    uint64_t frame = 0;   // frame_generation(): drawing, palette, pointer
    int64_t clock = -1;   // the back end's clock: pauses, sound
    uint64_t taken = 0;   // input handed to the program
    bool operator==(const Activity&) const = default;
};

struct Machine {
    Options options;
    Activity last_query;
    uint64_t inputs_taken = 0;
    std::unique_ptr<Backend> backend;
    BackendMaker make_window_backend = nullptr;
    bool exit_hook = false;
    bool ended = false;  // the exit has been logged and the files finished
    std::string start_directory;
};

Machine& machine() {
    static Machine& m = *new Machine;
    return m;
}

void finish_files(int status, bool log_exit) {
    Machine& m = machine();
    if (m.ended) return;
    m.ended = true;
    if (log_exit && m.backend)
        event_log::write(m.backend->now_us(), "exit " + std::to_string(status));
    event_log::close();
    audio::finish();
}

// Runs at std::exit (return from main included), after the static destructors of everything
// constructed after configure(): the game's `mouse` is gone by then, the machine is not.
void on_exit_hook(int status, void*) {
    finish_files(status, true);
}

bool has_keno_dat(const std::string& dir) {
    return ::access((dir + "KENO.DAT").c_str(), R_OK) == 0;
}

// With no --data: the current directory when it holds KENO.DAT, else the executable's own
// directory when that does (a build tree), else the installed data beside it.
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
    if (::chdir((dir + "../share/lumora").c_str()) != 0) return;
}

[[noreturn]] void data_directory_failed(const std::string& dir) {
    fail_start("lumora: cannot enter the data directory '" + dir + "': " + std::strerror(errno) +
               "; give --data a directory that holds KENO.DAT");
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

}  // namespace

void idle_if_quiet() {
    Machine& m = machine();
    Backend& b = backend();
    // Real time moves on by itself, so only the headless clock can tell that the program waited;
    // the window's idle lasts at most a frame anyway.
    Activity now{frame_generation(), m.options.headless ? b.now_us() : 0, m.inputs_taken};
    bool quiet = now == m.last_query;
    m.last_query = now;
    if (quiet) b.idle();
}

void input_taken() {
    ++machine().inputs_taken;
}

void configure(const Options& options) {
    Machine& m = machine();
    m.last_query = Activity{};
    if (m.backend) {
        // A second configure (tests): the previous run's files are complete.
        event_log::close();
        audio::finish();
    }
    m.options = options;
    m.ended = false;
    m.start_directory = current_directory();

    reset_video();
    keyboard::reset();
    mouse_driver::reset(!options.no_mouse);
    audio::reset();

    // The data directory must be enterable before anything is created on its account.
    if (!options.data.empty() && !enterable(options.data)) data_directory_failed(options.data);

    m.backend.reset();
    if (options.headless) {
        audio::set_origin(0, 0);
        m.backend = make_headless_backend();  // loads and checks the script
    } else if (m.make_window_backend) {
        m.backend = m.make_window_backend();
    } else {
        fail_start("lumora: this build has no window; run it with --headless");
    }

    // Both say what went wrong themselves.
    if (!options.log.empty() && !event_log::open(options.log)) end_run(2, false);
    if (!options.audio.empty() && !audio::capture(options.audio)) end_run(2, false);

    if (!options.data.empty()) {
        if (::chdir(options.data.c_str()) != 0) data_directory_failed(options.data);
    } else {
        enter_data_directory();
    }

    if (!m.exit_hook) {
        ::on_exit(on_exit_hook, nullptr);
        m.exit_hook = true;
    }
}

const Options& options() {
    return machine().options;
}

void set_window_backend(BackendMaker make) {
    machine().make_window_backend = make;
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

const std::string& start_directory() {
    return machine().start_directory;
}

void end_run(int status, bool log_exit) {
    finish_files(status, log_exit);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void fail_start(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    end_run(2, false);
}

void terminate(int status) {
    end_run(status, true);
}

}  // namespace host
