// SPDX-License-Identifier: MIT
// KENO.DAT to PNG pictures and back, and the check, as the lumora-pictures commands run them.
// Every failure comes back as one line that says what went wrong and what to do.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "formats/image_block.h"

namespace pictures {

// The default palette's colour `index` as 0x00RRGGBB, and back (-1 for any other colour).
uint32_t rgb_of(int index);
int index_of(uint32_t rgb);

// Whole-file reading and writing; the write makes the file's folders when missing and goes
// through a temporary file, so that a failed write never leaves half a file behind.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// A picture as a palette PNG of the 16 default colours, and back (from any PNG whose pixels are
// all default colours).
bool write_png(const std::string& path, const image_block::Picture& picture, std::string& error);
bool read_png(const std::string& path, image_block::Picture& picture, std::string& error);

// unpack KENO.DAT DIR: the 11 pictures as PNG files in DIR, made if needed.
bool unpack(const std::string& dat, const std::string& dir, std::string& error);
// pack DIR KENO.DAT: the file from the 11 pictures in DIR.
bool pack(const std::string& dir, const std::string& dat, std::string& error);
// screens KENO.DAT DIR: title.png and playing.png, the two screens as the game builds them.
bool screens(const std::string& dat, const std::string& dir, std::string& error);
// check KENO.DAT: one line a violation on `out`, each starting with the path, or "PATH: ok".
// Status 0 when clean, 1 with violations, 2 when the file cannot be read (said on `err`).
int check_file(const std::string& dat, std::ostream& out, std::ostream& err);

}  // namespace pictures
