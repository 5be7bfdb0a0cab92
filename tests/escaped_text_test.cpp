/*
 * Checks that Escape_Text and Unescape_Text undo each other, on chosen cases and on all 256 byte
 * values, and that a malformed escape throws std::invalid_argument.
 */
#include "app/core/escaped_text.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Escape_Case {
    std::string bytes;
    std::string text;
};

class Escaped_Text : public ::testing::TestWithParam<Escape_Case> {};

TEST_P(Escaped_Text, Escapes_And_Reads_Back)
{
    EXPECT_EQ(Escape_Text(GetParam().bytes), GetParam().text);
    EXPECT_EQ(Unescape_Text(GetParam().text), GetParam().bytes);
}

// The length 5 is passed because those bytes begin with NUL, where a string built from the bare
// literal would end.
INSTANTIATE_TEST_SUITE_P(Cases, Escaped_Text,
                         ::testing::Values(Escape_Case{"", ""}, Escape_Case{"12345,4\r\n", "12345,4\\r\\n"},
                                           Escape_Case{"a\tb\\c", "a\\tb\\\\c"}, Escape_Case{"T", "T"},
                                           Escape_Case{std::string("\0\x1f\x7f\x80\xff", 5),
                                                       "\\x00\\x1f\\x7f\\x80\\xff"},
                                           Escape_Case{" x ", " x "}));

TEST(Escaped_Text_Reading, Accepts_Upper_Case_Hex)
{
    EXPECT_EQ(Unescape_Text("\\xAb\\x0D"), "\xab\r");
}

TEST(Escaped_Text_Reading, Every_Byte_Survives_The_Round_Trip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string text = Escape_Text(all);
    // Line ends have to be escaped, so the text stays on one line.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Unescape_Text(text), all);
}

TEST(Escaped_Text_Reading, Rejects_Broken_Escapes)
{
    // Covers a lone backslash, an unknown letter, missing hex digits and a wrong digit in either
    // place.
    for (const char* text : {"\\", "ab\\", "\\q", "\\x", "\\x4", "\\xg0", "\\x0g"})
        EXPECT_THROW(Unescape_Text(text), std::invalid_argument) << text;
}

}  // namespace
