#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "measure/core/meter_record.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ParseInteger, AcceptedTexts)
{
    struct Case {
        std::string text;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"007", 7},
        {" \t 42", 42},
        {"\t-17", -17},
        {"$1F", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$1F", -31},
        {"+0x10", 16},
        {"$0001", 1},
        {"%101", 5},
        {"-%101", -5},
        {"&17", 15},
        {"&0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"00000000002147483647", 2147483647},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", INT32_MIN},
        {"%1111111111111111111111111111111", 2147483647},
        {"&17777777777", 2147483647},
        {"-&20000000000", INT32_MIN},
        {std::string(253, '0') + "42", 42},
    };
    for (const Case& c : cases) {
        const auto error = Error_Of([&] { (void)Parse_Integer(c.text); });
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(Parse_Integer(c.text), c.value) << "\"" << c.text << "\"";
    }
}

TEST(ParseInteger, RejectedTexts)
{
    const std::vector<std::string> texts = {
        "",
        " ",
        "\t",
        "+",
        "-",
        "$",
        "x",
        "X",
        "0x",
        "-0X",
        "%",
        "&",
        "+$",
        // Nothing is ignored at the end, and only blanks and tabs at the start.
        "42 ",
        "42\t",
        "42\r\n",
        "\n42",
        "\r42",
        "\v42",
        "4 2",
        "- 42",
        "$ 1F",
        // Not integers, or digits outside the base.
        "1.5",
        "1e3",
        "12a",
        "$1G",
        "0x1g",
        "%102",
        "%2",
        "&8",
        "&19",
        "00x1",
        "$-1",
        "+-1",
        "--1",
        "1,5",
        "inf",
        // Outside the 32-bit signed range, in any base: nothing wraps.
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999999999999",
        "$80000000",
        "$FFFFFFFF",
        "-$80000001",
        "%11111111111111111111111111111111",
        "&20000000000",
        "$10000000000000001",
        // More than 255 characters, leading blanks included.
        std::string(254, '0') + "42",
        std::string(254, ' ') + "42",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(Error_Of([&] { (void)Parse_Integer(text); }), "\"" + text + "\" is an invalid integer");

    // A trailing NUL is a character like any other, and the message quotes it.
    const std::string with_nul("4\0", 2);
    EXPECT_EQ(Error_Of([&] { (void)Parse_Integer(with_nul); }), "\"" + with_nul + "\" is an invalid integer");
}

// The chunks as they come from the meter: which fields a chunk sets, and
// which ones keep their previous values when a field does not convert.
struct Chunk_Case {
    std::string chunk;
    std::int32_t adc_value;    // after the call
    std::int32_t range_value;  // after the call
    std::optional<std::string> error;
};

constexpr std::int32_t Old_Adc = 777;
constexpr std::int32_t Old_Range = 9;

// Each chunk parsed into fields that held Old_Adc and Old_Range.
void Expect_Chunks(const std::vector<Chunk_Case>& cases)
{
    for (const Chunk_Case& c : cases) {
        std::int32_t adc = Old_Adc;
        std::int32_t range = Old_Range;
        const auto error = Error_Of([&] { Parse_Meter_Chunk(c.chunk, adc, range); });
        EXPECT_EQ(error, c.error) << "chunk \"" << c.chunk << "\"";
        EXPECT_EQ(adc, c.adc_value) << "chunk \"" << c.chunk << "\"";
        EXPECT_EQ(range, c.range_value) << "chunk \"" << c.chunk << "\"";
    }
}

TEST(ParseMeterChunk, Records)
{
    const std::vector<Chunk_Case> cases = {
        {"12345,4", 12345, 4, std::nullopt},
        {"12345,4\r\n", 12345, 4, std::nullopt},
        {"-200,3", -200, 3, std::nullopt},
        {"  17,2", 17, 2, std::nullopt},
        {"$1F,2", 31, 2, std::nullopt},
        {"0,0", 0, 0, std::nullopt},
        // Only one character after the comma counts.
        {"12345,45", 12345, 4, std::nullopt},
        // Two records in one chunk: the second is dropped.
        {"12345,4\r\n12346,4\r\n", 12345, 4, std::nullopt},
        // A chunk that starts inside a record converts without complaint.
        {"345,4\r\n", 345, 4, std::nullopt},
        {"12,3,4", 12, 3, std::nullopt},
    };
    Expect_Chunks(cases);
}

TEST(ParseMeterChunk, FailuresKeepTheFieldsNotYetConverted)
{
    const std::vector<Chunk_Case> cases = {
        // The count fails: neither field changes.
        {"\n12345,4\r", Old_Adc, Old_Range, "\"\n12345\" is an invalid integer"},
        {"12345", Old_Adc, Old_Range, "\"\" is an invalid integer"},
        {",4", Old_Adc, Old_Range, "\"\" is an invalid integer"},
        {"12345 ,4", Old_Adc, Old_Range, "\"12345 \" is an invalid integer"},
        {"1.5,4", Old_Adc, Old_Range, "\"1.5\" is an invalid integer"},
        {"99999999999,4", Old_Adc, Old_Range, "\"99999999999\" is an invalid integer"},
        // Only the range fails: the new count is already stored.
        {"12345,", 12345, Old_Range, "\"\" is an invalid integer"},
        {"12345,x", 12345, Old_Range, "\"x\" is an invalid integer"},
        {"12345, 4", 12345, Old_Range, "\" \" is an invalid integer"},
        {"12345,\r\n", 12345, Old_Range, "\"\r\" is an invalid integer"},
        {"12345,-4", 12345, Old_Range, "\"-\" is an invalid integer"},
    };
    Expect_Chunks(cases);
}

}  // namespace

namespace {

// The chunk a pass takes its reading from: of several whole records, the
// newest; anything else as it came.
TEST(NewestWholeRecord, Chunks)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12345,4\r\n", "12345,4\r\n"},
        {"12345,4", "12345,4"},
        {"12345,4\r\n123", "12345,4\r\n123"},
        {"", ""},
        {"\n", "\n"},
        {"1,4\r\n2,4\r\n3,4\r\n", "3,4\r\n"},
        {"1,4\r\n2,4\r\n3,", "2,4\r\n"},
        // The tail of a record split across chunks, then a whole one.
        {",4\r\n2,4\r\n", "2,4\r\n"},
        {"1,4\n2,4\n", "2,4\n"},
    };
    for (const auto& [chunk, taken] : cases)
        EXPECT_EQ(Newest_Whole_Record(chunk), taken) << "chunk \"" << chunk << "\"";
}

}  // namespace
