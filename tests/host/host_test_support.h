// SPDX-License-Identifier: MIT
// Helpers for the host's tests: a headless machine configured from a script text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

// An event a test expects: its time, line (0 takes any), verb, place, value and path.
struct WantEvent {
    int64_t ms;
    int line;
    host::script::Verb verb;
    int x, y, value;
    const char* path;
};

// Expects `events` to be `want`, one by one.
inline void expect_events(const std::vector<host::script::Event>& events,
                          const std::vector<WantEvent>& want) {
    ASSERT_EQ(events.size(), want.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(events[i].ms, want[i].ms);
        if (want[i].line != 0) {
            EXPECT_EQ(events[i].line, want[i].line);
        }
        EXPECT_EQ(events[i].verb, want[i].verb);
        EXPECT_EQ(events[i].x, want[i].x);
        EXPECT_EQ(events[i].y, want[i].y);
        EXPECT_EQ(events[i].value, want[i].value);
        EXPECT_EQ(events[i].path, want[i].path);
    }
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
