// SPDX-License-Identifier: MIT
// PNG pictures in a build without libpng (the WebAssembly one): every call says so.
#include "formats/png_file.h"

namespace host::png {
namespace {

const char kNoPng[] = "this build has no PNG support; take shots with the native program";

}  // namespace

bool write_rgb(const std::string&, int, int, const uint32_t*, std::string& error) {
    error = kNoPng;
    return false;
}

bool write_new_rgb(const std::string&, int, int, const uint32_t*, std::string&,
                   std::string& error) {
    error = kNoPng;
    return false;
}

bool shows(const std::string&, int, int, const uint32_t*) {
    return false;
}

bool write_indexed(const std::string&, int, int, const uint8_t*, const std::vector<uint32_t>&,
                   std::string& error, int) {
    error = kNoPng;
    return false;
}

bool read_rgb(const std::string&, int&, int&, std::vector<uint32_t>&, std::string& error) {
    error = kNoPng;
    return false;
}

}  // namespace host::png
