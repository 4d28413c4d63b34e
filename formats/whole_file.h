// SPDX-License-Identifier: MIT
// A file written whole or not at all. The bytes go to a temporary file beside it, created new,
// which commit() puts in place once every byte is written and closed. A reader never finds a
// partial file where a whole one was expected, and a failure leaves nothing behind.
//
// `replace` puts it over the old file (the temporary goes beside what a link at the name points
// to); a device or a pipe at the name (/dev/null, a terminal) is written straight into: there is
// no file to replace. `create_new` makes a new file and nothing else: nothing at the name is
// opened, followed or replaced (a file, a link, even one to nowhere, a pipe, a device, a folder);
// where the name is taken the file takes the first free one of NAME-2.EXT to NAME-9999.EXT
// (path() says which), as a camera numbers its pictures.
#pragma once

#include <cstdio>
#include <string>

namespace host::files {

// The highest number a new file takes after its name (NAME-9999.EXT).
constexpr int kMostNumbered = 9999;

class WholeFile {
public:
    enum Mode { replace, create_new };

    WholeFile() = default;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    // Anything not committed is removed.
    ~WholeFile();

    // False, with `error` set, when the file cannot be created.
    bool open(const std::string& path, Mode mode, std::string& error);
    std::FILE* stream() const { return stream_; }
    // Where the file goes; after commit() of a `create_new` file, the name it took.
    const std::string& path() const { return path_; }
    // Closes the stream and puts the file in place; false, with `error` set and nothing left
    // behind, when any write, the close or the move failed, or every free name was taken.
    bool commit(std::string& error);
    // Closes the stream and removes what was written.
    void discard();

private:
    bool put_in_place();

    std::FILE* stream_ = nullptr;
    std::string path_;     // where it belongs
    std::string written_;  // the temporary, removed unless committed; "" for none
    Mode mode_ = replace;
    bool direct_ = false;  // written straight into the device at path_
};

}  // namespace host::files
