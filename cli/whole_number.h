// SPDX-License-Identifier: MIT
// Whole numbers as the programs' own texts write them (a command line's value, a script's or a
// recording's field): plain decimal digits, no sign, no space, at most 15 of them.
#pragma once

#include <cstdint>
#include <string_view>

namespace cli {

// The largest number of 15 digits.
constexpr int64_t kLargestWholeNumber = 999'999'999'999'999;

// Reads `text` as a whole number from 0 to `max`. Returns false, leaving `value` alone, for an
// empty text, one of more than 15 characters, any character but a digit, or a number over `max`.
bool whole_number(std::string_view text, int64_t& value, int64_t max = kLargestWholeNumber);

}  // namespace cli
