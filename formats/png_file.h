// SPDX-License-Identifier: MIT
// PNG pictures for screenshots and the art tools. Internal to the host; the tools link it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/whole_file.h"

namespace host::png {

// Writes 0x00RRGGBB pixels as an RGB PNG, whole or not at all, over the file at `path`
// (whole_file.h). Returns false and sets `error` on failure.
bool write_rgb(const std::string& path, int width, int height, const uint32_t* pixels,
               std::string& error);
// The same as a new file (whole_file.h's create_new): at `path`, or where that name is taken at
// the first free numbered one, which `written` then names.
bool write_new_rgb(const std::string& path, int width, int height, const uint32_t* pixels,
                   std::string& written, std::string& error);

// Whether the file at `path` is a PNG of exactly these 0x00RRGGBB pixels. The file may come from
// anyone: only a plain file is read (no link followed, no pipe or device opened), at most
// kMostComparedBytes of it, and a file that is not a readable PNG of that size is another picture.
constexpr size_t kMostComparedBytes = size_t{16} << 20;
bool shows(const std::string& path, int width, int height, const uint32_t* pixels);

// Writes colour indices as a palette PNG whose palette is `colours` (0x00RRGGBB each, at most
// 256); every index must be below `colours`' size. The pixels of index `transparent` (-1: none)
// show what lies behind the picture. Returns false and sets `error` on failure.
bool write_indexed(const std::string& path, int width, int height, const uint8_t* indices,
                   const std::vector<uint32_t>& colours, std::string& error, int transparent = -1);

// Reads any PNG as 0x00RRGGBB pixels (alpha dropped). Returns false and sets `error` on failure.
bool read_rgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error);

}  // namespace host::png
