// SPDX-License-Identifier: MIT
// Helpers for the host's tests: a headless machine configured from a script text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/script.h"

namespace host_test {

// A file in the test's temporary directory, removed when the test ends.
class TempFile {
public:
    explicit TempFile(const std::string& name, const std::string& contents = "") {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-host-" +
                std::to_string(::getpid()) + "-" + name;
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Every event `events` gives, from where it stands.
inline std::vector<host::script::Event> all_events(host::script::Events events) {
    std::vector<host::script::Event> all;
    for (; !events.empty(); events.pop()) all.push_back(events.front());
    return all;
}

// Configures the headless machine with the script file `script` (none when empty) and the log.
inline void configure_headless_files(const std::string& script, const std::string& log) {
    host::Options o;
    o.headless = true;
    o.script = script;
    o.log = log;
    host::configure(o);
}

// Configures the headless machine; with `script_text` the script is written to a temporary file
// that lives as long as the returned object.
inline std::unique_ptr<TempFile> configure_headless(const std::string& script_text = "",
                                                    long clock = 0) {
    std::unique_ptr<TempFile> script;
    host::Options o;
    o.headless = true;
    o.clock = clock;
    if (!script_text.empty()) {
        script = std::make_unique<TempFile>("script.txt", script_text);
        o.script = script->path();
    }
    host::configure(o);
    return script;
}

}  // namespace host_test
