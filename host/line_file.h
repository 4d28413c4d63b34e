// SPDX-License-Identifier: MIT
// A text file the run writes a line at a time: the event log (--log) and the recording
// (--record). Each line reaches the file as it is written, so that a run that is killed leaves
// what it did. The first write or close that fails is said in one line; the file is closed there,
// keeping what it holds, and the run ends with the status of a lost file (output_failed).
// Internal to the host.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class LineFile {
public:
    // `what` names the file in messages ("log"), `option` the option that gives it ("--log").
    LineFile(const char* what, const char* option) : what_(what), option_(option) {}
    LineFile(LineFile&& other) noexcept;
    LineFile& operator=(LineFile&& other) noexcept;
    ~LineFile() { discard(); }

    // Creates `path`, after closing the file open before, if any, as close() does. Returns
    // false, after one line on the error stream, when it cannot be created.
    bool create(const std::string& path);
    // The same on standard output, through a stream of its own, so that each line reaches it
    // whole and apart from what the program itself prints there, which follows the log.
    bool create_on_standard_output();
    bool is_open() const { return file_ != nullptr; }
    // Writes `line` and a newline; nothing once the file is closed.
    void write(const std::string& line);
    void close();
    // Closes without a word: the file is given up, not finished.
    void discard();

private:
    bool take(std::FILE* f, const std::string& path, bool standard_output);
    void failed(int code);
    // The file as messages name it: 'PATH', or on standard output.
    std::string shown() const;

    std::FILE* file_ = nullptr;
    std::string path_;
    bool on_standard_output_ = false;
    const char* what_;
    const char* option_;
};

}  // namespace host
