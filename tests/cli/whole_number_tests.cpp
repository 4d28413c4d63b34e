// SPDX-License-Identifier: MIT
// The whole numbers of the command line, the script and the recording: digits only, at most 15,
// up to a bound; anything else is refused and leaves the value as it was.
#include <gtest/gtest.h>

#include <string>

#include "cli/whole_number.h"

namespace {

TEST(WholeNumber, ReadsPlainDigitsUpToTheBoundAndRefusesTheRest) {
    struct Case {
        std::string text;
        int64_t max;
        bool read;
        int64_t value;
    };
    const int64_t any = cli::kLargestWholeNumber;
    const Case cases[] = {
        {"0", any, true, 0},
        {"007", any, true, 7},
        {"1766085517", any, true, 1766085517},
        {"999999999999999", any, true, 999'999'999'999'999},
        {"000000000000042", any, true, 42},
        {"255", 255, true, 255},
        {"256", 255, false, 0},
        {"0", 0, true, 0},
        {"1", 0, false, 0},
        {"100000000000", 100'000'000'000, true, 100'000'000'000},
        {"100000000001", 100'000'000'000, false, 0},
        {"", any, false, 0},
        {"1000000000000000", any, false, 0},  // 16 digits
        {"0000000000000001", any, false, 0},  // 16 characters, however small
        {"-5", any, false, 0},
        {"+5", any, false, 0},
        {" 5", any, false, 0},
        {"5 ", any, false, 0},
        {"1.5", any, false, 0},
        {"0x10", any, false, 0},
        {"1e3", any, false, 0},
        {"\xd9\xa1", any, false, 0},  // a digit, but not an ASCII one
        {std::string("1\0", 2), any, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' up to " + std::to_string(c.max));
        int64_t value = -1;
        EXPECT_EQ(cli::whole_number(c.text, value, c.max), c.read);
        EXPECT_EQ(value, c.read ? c.value : -1);
    }
}

}  // namespace
