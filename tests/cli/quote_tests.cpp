// SPDX-License-Identifier: MIT
// Outside text in a message: printable ASCII as it is, every other byte as \xNN, cut at the
// length with "…" (an escape is never split).
#include <gtest/gtest.h>

#include <string>

#include "cli/quote.h"

namespace {

TEST(Quote, ShowsPrintableBytesOnlyAndCutsLongText) {
    struct Case {
        std::string text;
        size_t length;
        std::string shown;
    };
    const Case cases[] = {
        {"game.rec", 72, "game.rec"},
        {"", 72, ""},
        {"a b~\\'", 72, "a b~\\'"},
        {"\x1b]0;owned\x07\x1b[2J", 72, "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string("a\0b", 3), 72, "a\\x00b"},
        {"caf\xc3\xa9\r\n\x7f", 72, "caf\\xc3\\xa9\\x0d\\x0a\\x7f"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef\xe2\x80\xa6"},
        {"abc\x01", 6, "abc\xe2\x80\xa6"},  // the escape would pass the length: it is left out
        {"ab\x01", 6, "ab\\x01"},
        {std::string(1 << 20, 'x'), 72, std::string(72, 'x') + "\xe2\x80\xa6"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::quote(c.text, c.length), c.shown) << c.shown;
}

}  // namespace
