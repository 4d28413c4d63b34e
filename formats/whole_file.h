// A file written whole or not at all. The bytes go to a stream that commit() puts in place:
// `replace` writes under a temporary name beside the file (beside what a link at the name
// points to) and renames it over the old one once every byte is written and closed;
// `create_new` takes the name itself, exclusively (never through a link left at it), and
// removes what it wrote on failure. Either way a reader never finds a partial file where a
// whole one was expected. A device or a pipe at the name (/dev/null, a terminal) is written
// straight into: there is no file to replace.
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
    std::FILE* stream_ = nullptr;
    std::string path_;     // where it belongs
    std::string written_;  // the file this made and removes unless committed; "" for none
    bool rename_ = false;  // written_ is a temporary that commit() renames to path_
};

}  // namespace host::files
