// Bytes from outside as the windows hold them: valid UTF-8 as characters,
// other bytes shown as Latin-1 or kept as escapes that give the bytes back.
#include <gtest/gtest.h>

#include <string>

#include "app/byte_text.h"
#include "app/display_text.h"

namespace {

using namespace std::string_literals;

struct Bytes_Case {
    const char* name;
    std::string bytes;
    QString shown;  // as Latin-1 for the bytes that are not UTF-8
};

const Bytes_Case Cases[] = {
    {"ascii", "/dev/ttyUSB0", u"/dev/ttyUSB0"_qs},
    {"micro_sign", "0.5\xc2\xb5", u"0.5\u00b5"_qs},
    {"three_and_four_byte_characters", "\xe2\x82\xac \xf0\x9f\x94\x8c", u"\u20ac \U0001F50C"_qs},
    {"a_lone_Latin_1_byte", "meter\xff", u"meter\u00ff"_qs},
    {"a_lone_continuation_byte", "a\x80z", u"a\u0080z"_qs},
    {"an_overlong_slash", "a\xc0\xafz", u"a\u00c0\u00afz"_qs},
    {"an_encoded_surrogate", "\xed\xa0\x80", u"\u00ed\u00a0\u0080"_qs},
    {"beyond_U_10FFFF", "\xf4\x90\x80\x80", u"\u00f4\u0090\u0080\u0080"_qs},
    {"a_cut_sequence_at_the_end", "ab\xe2\x82", u"ab\u00e2\u0082"_qs},
    {"NUL_bytes", "a\0b"s, QString(u"a\0b"_qs)},
};

TEST(Byte_Text, Shows_UTF_8_As_Itself_And_Other_Bytes_As_Latin_1)
{
    for (const Bytes_Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes_Text(c.bytes, Invalid_Byte::As_Latin1), c.shown);
        EXPECT_EQ(Display_Text(c.bytes), c.shown);
    }
}

TEST(Byte_Text, Escaped_Text_Gives_The_Very_Bytes_Back)
{
    for (const Bytes_Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text_Bytes(Bytes_Text(c.bytes, Invalid_Byte::As_Escape)), c.bytes);
    }
    // A character outside the basic plane is a surrogate pair, never an escape.
    EXPECT_EQ(Text_Bytes(u"\U0001F50C"_qs), "\xf0\x9f\x94\x8c");
}

TEST(Byte_Text, A_Shortened_Text_Is_Not_Cut_Inside_A_Character)
{
    const std::string text = std::string(9, 'a') + "\xc2\xb5" + "bbb";
    EXPECT_EQ(Display_Text(text, 10), u"aaaaaaaaa..."_qs);
    EXPECT_EQ(Display_Text(text, 11), u"aaaaaaaaa\u00b5..."_qs);
}

}  // namespace
