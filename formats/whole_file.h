// SPDX-License-Identifier: MIT
// A file written whole or not at all. The bytes go to a temporary file beside it (beside what a
// link at the name points to), which commit() puts in place once every byte is written and
// closed: over the old file (`replace`), or only where nothing of that name is, not even a link
// to nowhere (`create_new`). A reader never finds a partial file where a whole one was
// expected, and a failure leaves nothing behind. A device or a pipe at the name (/dev/null, a
// terminal) is written straight into when replacing: there is no file to replace.
#pragma once

#include <cstdio>
#include <string>

namespace host::files {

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
    // Closes the stream and puts the file in place; false, with `error` set and nothing left
    // behind, when any write, the close or the move failed.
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
