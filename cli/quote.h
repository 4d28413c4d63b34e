// SPDX-License-Identifier: MIT
// Text from outside (a file's bytes, a path, an argument) as a message may quote it: printable
// ASCII as it is, every other byte as \xNN, and cut short with "…", so that a message can
// neither drive the terminal nor run to the length of what it quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// The longest quote, in the characters it shows before the "…".
constexpr size_t kQuoteLength = 72;

std::string quote(std::string_view text, size_t length = kQuoteLength);

// A path the person gave (a command line's file, a folder): quoted the same way, but cut only
// where no path of the system could reach, so that a long temporary path still shows whole.
constexpr size_t kPathQuoteLength = 4096;
inline std::string quote_path(std::string_view path) {
    return quote(path, kPathQuoteLength);
}

}  // namespace cli
