#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every table runs once in the C locale and once in a locale whose decimal
// separator is a comma, the situation the GUI library creates from the
// environment. A missing locale is a failure: the check would be void.
class Number_Text_Test : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

INSTANTIATE_TEST_SUITE_P(Locales, Number_Text_Test, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "C" ? std::string("C") : std::string("de_DE");
                         });

constexpr double Infinity = std::numeric_limits<double>::infinity();

TEST_P(Number_Text_Test, GeneralNumberTable)
{
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.0, "12"},
        {1234.5, "1234.5"},
        {-0.5, "-0.5"},
        {2.0 / 3.0, "0.666666666666667"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1000000000000005.0, "1.00000000000001E15"},
        {999999999999999.9, "1E15"},
        {-2.5e20, "-2.5E20"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "Nan"},
        {Infinity, "+Inf"},
        {-Infinity, "-Inf"},
        // Around the borders between plain and exponent form.
        {100000000000000.0, "100000000000000"},
        {0.0000123, "0.0000123"},
        {-0.00000999, "-9.99E-6"},
        // E is taken after rounding: just below 1E-5 rounds up into plain form.
        {std::nextafter(0.00001, 0.0), "0.00001"},
        // 17 digits 0.29999999999999999 end in nines that the second stage
        // rounds away.
        {0.3, "0.3"},
        {1e100, "1E100"},
        {-1.25e-300, "-1.25E-300"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format_General_Number(c.value), c.text) << "value " << c.value;
}

TEST_P(Number_Text_Test, FixedTable)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {0.00005, 4, "0.0001"},
        {-0.00004, 4, "0.0000"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {1000.0, 2, "1000.00"},
        {3.14159, -1, "3.14"},
        {-2.71828, -1, "-2.72"},
        {1.005, 2, "1.01"},
        {2.675, 2, "2.68"},
        {0.0, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {0.0, 0, "0"},
        {-0.004, 2, "0.00"},
        {-0.4, 0, "0"},
        {-0.005, 2, "-0.01"},
        {0.999, 2, "1.00"},
        {-9.9999, 3, "-10.000"},
        {123.456, 8, "123.45600000"},
        {1e-9, 8, "0.00000000"},
        {6e-9, 8, "0.00000001"},
        {1e20, 2, "100000000000000000000.00"},
        // 18 exact digits: the tie at 17 digits goes to the even digit
        // before the decimals are rounded.
        {100000000000000.125, 2, "100000000000000.12"},
        {100000000000000.375, 2, "100000000000000.38"},
        // Only 17 digits survive; the rest of the integer is zeros.
        {1.2345678901234566e25, 2, "12345678901234566000000000.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "Nan"},
        {-std::numeric_limits<double>::quiet_NaN(), 2, "Nan"},
        {Infinity, 3, "+Inf"},
        {-Infinity, 0, "-Inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format_Fixed(c.value, c.decimals), c.text)
            << "value " << c.value << ", " << c.decimals << " decimals";
}

TEST_P(Number_Text_Test, FixedHugeValueWritesEveryIntegerDigit)
{
    // DBL_MAX is 179769313486231570814527... with 309 integer digits; only
    // the first 17 are kept.
    EXPECT_EQ(Format_Fixed(std::numeric_limits<double>::max(), 0), "17976931348623157" + std::string(292, '0'));
}

// A "4" followed by nines up to the third-last digit and an 8 or 9 in the
// second-last place rounds up. Walking down from 1.005 one double at a time,
// the 17-digit strings run 1.0049999999999999, ...97, ...94, ...92, ...90,
// ...88, ...86, ...83, ...81, and then ...79, where the second-last digit
// becomes 7.
TEST_P(Number_Text_Test, FixedFourAndNinesRule)
{
    double x = 1.005;
    for (int step = 0; step <= 8; ++step, x = std::nextafter(x, 0.0))
        EXPECT_EQ(Format_Fixed(x, 2), "1.01") << "step " << step;
    for (int step = 9; step <= 11; ++step, x = std::nextafter(x, 0.0))
        EXPECT_EQ(Format_Fixed(x, 2), "1.00") << "step " << step;

    // Integers of 12 to 14 digits leave room for only a few decimals in 17
    // digits: 12345678901234.498 has just two digits behind the 4.
    EXPECT_EQ(Format_Fixed(12345678901234.498, 0), "12345678901234");
    EXPECT_EQ(Format_Fixed(1234567890123.4988, 0), "1234567890124");
    EXPECT_EQ(Format_Fixed(1234567890123.4978, 0), "1234567890123");
    EXPECT_EQ(Format_Fixed(123456789012.49989, 0), "123456789013");
    // Which digits make up the string after the rounding to 17 digits:
    // 1.004999 is 1.00499899999999997..., rounded up to 1.004999 with the
    // zeros behind the increased digit dropped, so three nines follow the 4.
    EXPECT_EQ(Format_Fixed(1.004999, 2), "1.01");
    // 1.4999 is 1.49990000000000000110..., rounded down to 17 digits with the
    // zeros kept, so the nines stop well before the third-last digit.
    EXPECT_EQ(Format_Fixed(1.4999, 0), "1");
    // The largest double below a half has 17 digits 0.49999999999999994.
    EXPECT_EQ(Format_Fixed(std::nextafter(0.5, 0.0), 0), "1");
}

// The argument's format decides the number of digits kept before rounding at
// the decimals, so the same value can give different texts.
TEST_P(Number_Text_Test, FixedExtendedKeepsTwentyOneDigits)
{
    // 1.005 as a double is 1.00499999999999989341858963598497...: 21 digits
    // 1.00499999999999989342 do not end in the nines.
    EXPECT_EQ(Format_Fixed(1.005, 2), "1.01");
    EXPECT_EQ(Format_Fixed(static_cast<long double>(1.005), 2), "1.00");
    EXPECT_EQ(Format_Fixed(std::nextafter(0.5, 0.0), 0), "1");
    EXPECT_EQ(Format_Fixed(static_cast<long double>(std::nextafter(0.5, 0.0)), 0), "0");
    // 12345678901234566097272832: 17 digits round down, 21 digits round up.
    EXPECT_EQ(Format_Fixed(static_cast<long double>(1.2345678901234566e25), 2), "12345678901234566097300000.00");

    EXPECT_EQ(Format_Fixed(0.125L, 2), "0.13");
    EXPECT_EQ(Format_Fixed(-0.0L, 3), "0.000");
    EXPECT_EQ(Format_Fixed(-0.00004L, 4), "0.0000");
    EXPECT_EQ(Format_Fixed(2.5L, -1), "2.50");
    EXPECT_EQ(Format_Fixed(std::numeric_limits<long double>::infinity(), 2), "+Inf");
    EXPECT_EQ(Format_Fixed(-std::numeric_limits<long double>::infinity(), 2), "-Inf");
    EXPECT_EQ(Format_Fixed(std::numeric_limits<long double>::quiet_NaN(), 2), "Nan");
    EXPECT_EQ(Format_Fixed(std::numeric_limits<long double>::denorm_min(), 8), "0.00000000");
    EXPECT_EQ(Format_Fixed(-std::numeric_limits<long double>::denorm_min(), 8), "0.00000000");
}

TEST_P(Number_Text_Test, IntegerTexts)
{
    EXPECT_EQ(Format_Integer(0), "0");
    EXPECT_EQ(Format_Integer(7), "7");
    EXPECT_EQ(Format_Integer(-200), "-200");
    EXPECT_EQ(Format_Integer(1234567), "1234567");
    EXPECT_EQ(Format_Integer(std::numeric_limits<std::int32_t>::max()), "2147483647");
    EXPECT_EQ(Format_Integer(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

TEST_P(Number_Text_Test, ParseFloatBesideParseInteger)
{
    struct Case {
        std::string text;
        std::optional<long double> float_value;  // empty: invalid
        std::optional<std::int32_t> integer_value;
    };
    const std::vector<Case> cases = {
        {" 1.5 ", 1.5L, std::nullopt},
        {"1.5e-3", 0.0015L, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"-inf", -std::numeric_limits<long double>::infinity(), std::nullopt},
        {" 42", 42.0L, 42},
        {"42 ", 42.0L, std::nullopt},
        {"$1F", std::nullopt, 31},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto float_error = Error_Of([&] { (void)Parse_Float(c.text); });
        if (c.float_value) {
            EXPECT_FALSE(float_error) << "\"" << c.text << "\": " << float_error.value_or("");
            if (!float_error) {
                EXPECT_EQ(Parse_Float(c.text), *c.float_value) << "\"" << c.text << "\"";
            }
        } else {
            EXPECT_EQ(float_error, "\"" + c.text + "\" is an invalid float");
        }

        const auto integer_error = Error_Of([&] { (void)Parse_Integer(c.text); });
        if (c.integer_value) {
            EXPECT_FALSE(integer_error) << "\"" << c.text << "\": " << integer_error.value_or("");
            if (!integer_error) {
                EXPECT_EQ(Parse_Integer(c.text), *c.integer_value) << "\"" << c.text << "\"";
            }
        } else {
            EXPECT_EQ(integer_error, "\"" + c.text + "\" is an invalid integer");
        }
    }
}

TEST_P(Number_Text_Test, ParseFloatAcceptedTexts)
{
    struct Case {
        std::string text;
        long double value;
    };
    const long double infinity = std::numeric_limits<long double>::infinity();
    const std::vector<Case> cases = {
        {"0", 0.0L},
        {"12", 12.0L},
        {"+12", 12.0L},
        {"-12.25", -12.25L},
        {".5", 0.5L},
        {"5.", 5.0L},
        {"-.5", -0.5L},
        {"+5.e1", 50.0L},
        {"1E5", 100000.0L},
        {"1e+5", 100000.0L},
        {"25E-1", 2.5L},
        {"0001.50", 1.5L},
        {"0.1", 0.1L},
        {"Inf", infinity},
        {"INF", infinity},
        {"+iNf", infinity},
        {"-Inf", -infinity},
        {"\t\r\n 7 \x01\x1f", 7.0L},
        {std::string("3\0", 2), 3.0L},
        {"1e5000", infinity},
        {"-1e5000", -infinity},
        {"1e-5000", 0.0L},
        // The smallest extended subnormal is 3.6e-4951; 1e-4951 lies below
        // half of it, 2e-4951 above.
        {"1e-4951", 0.0L},
        {"2e-4951", std::numeric_limits<long double>::denorm_min()},
        {"1" + std::string(254, '0'), 1e254L},
        {"  " + std::string(253, '0') + "42  ", 42.0L},
    };
    for (const Case& c : cases) {
        const auto error = Error_Of([&] { (void)Parse_Float(c.text); });
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(Parse_Float(c.text), c.value) << "\"" << c.text << "\"";
    }

    EXPECT_TRUE(std::signbit(Parse_Float("-0")));
    for (const char* text : {"Nan", "nan", "NAN", "-nAn", "+NaN", " nan "})
        EXPECT_TRUE(std::isnan(Parse_Float(text))) << text;
}

TEST_P(Number_Text_Test, ParseFloatRejectedTexts)
{
    const std::vector<std::string> texts = {
        " ",
        "+",
        "-",
        ".",
        "+.",
        "-.e1",
        "e5",
        ".e5",
        "1e",
        "1e+",
        "1E-",
        "1e+-5",
        "1e5.5",
        "+-1",
        "--1",
        "1.2.3",
        "1 2",
        "1. 5",
        "- 1",
        "1e 5",
        "0x10",
        "0x1p3",
        "$1F",
        "1f",
        "1d",
        "1L",
        "infinity",
        "-infinity",
        "in",
        "nan(1)",
        "nanq",
        "Inf1",
        "1Inf",
        "1,5",
        " 1.5,",
        ",",
        "\xc2\xa0"
        "1",
        "1" + std::string(255, '0'),
        // 256 characters remain after the blanks are trimmed.
        " " + std::string(254, '0') + "42 ",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(Error_Of([&] { (void)Parse_Float(text); }), "\"" + text + "\" is an invalid float");

    // A NUL inside the number is no blank, and the message quotes it.
    const std::string with_nul("1\0"
                               "2",
                               3);
    EXPECT_EQ(Error_Of([&] { (void)Parse_Float(with_nul); }), "\"" + with_nul + "\" is an invalid float");
}

// The message quotes the text as passed in, blanks and all.
TEST_P(Number_Text_Test, ErrorMessagesQuoteTheWholeText)
{
    EXPECT_EQ(Error_Of([] { (void)Parse_Float(" 1,5 "); }), "\" 1,5 \" is an invalid float");
    EXPECT_EQ(Error_Of([] { (void)Parse_Float("\t1.5x\n"); }), "\"\t1.5x\n\" is an invalid float");
    EXPECT_EQ(Error_Of([] { (void)Parse_Float(""); }), "\"\" is an invalid float");
    EXPECT_EQ(Error_Of([] { (void)Parse_Integer(" 42 "); }), "\" 42 \" is an invalid integer");
    EXPECT_EQ(Error_Of([] { (void)Parse_Integer(""); }), "\"\" is an invalid integer");
}

// Correct rounding checked where it is decided: a 21-digit text that lies
// just above or below the halfway point between two extended values.
TEST_P(Number_Text_Test, ParseFloatRoundsToNearestExtended)
{
    // 0.1 lies between 0xC.CCCCCCCCCCCCCCCp-7 and ...Dp-7, nearer the latter.
    EXPECT_EQ(Parse_Float("0.1"), 0xC.CCCCCCCCCCCCCCDp-7L);
    // 1 + 2^-64 is the exact halfway point between 1 and 1 + 2^-63:
    // 1.0000000000000000000542101086242752217003726400434970855712890625.
    const std::string half_way = "1.0000000000000000000542101086242752217003726400434970855712890625";
    EXPECT_EQ(Parse_Float(half_way), 1.0L);  // ties to the even significand
    EXPECT_EQ(Parse_Float(half_way + "1"), 1.0L + 0x1p-63L);
    EXPECT_EQ(Parse_Float("1.0000000000000000000542101086242752217003726400434970855712890624"), 1.0L);
}

}  // namespace
