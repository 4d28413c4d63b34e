// SPDX-License-Identifier: MIT
// A tool's output, where the person named it: the folders its path names are made when missing,
// and the file is written whole, over what was there (whole_file.h), or not at all.
#pragma once

#include <cstddef>
#include <string>

namespace host::files {

// Makes the folders that `path`'s name puts the file in, when missing. False, with `error`
// saying why ("Permission denied"), when one cannot be made.
bool make_folders_for(const std::string& path, std::string& error);

// Writes `size` bytes to `path` as a whole file. False, with `error` saying why and nothing left
// behind, when any of it failed.
bool write_whole(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace host::files
