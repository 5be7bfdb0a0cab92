// The meter-chunk seeds are cases too: each one's file name says what it
// holds, and this table says what it must give, so a seed documents a case
// and the replay of the seeds cannot pass on a wrong reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/core/conversion_error.h"
#include "measure/core/meter_record.h"
#include "tests/support/file_contents.h"

namespace {

struct Expected {
    std::int32_t adc_value = 0;
    std::int32_t range_value = 0;
    std::optional<std::string> error;  // the whole message when the chunk fails
};

Expected Reading(std::int32_t adc_value, std::int32_t range_value)
{
    return {adc_value, range_value, {}};
}
Expected Failure(std::string quoted)
{
    return {0, 0, "\"" + quoted + "\" is an invalid integer"};
}

const std::map<std::string, Expected> Cases = {
    {"binary", Failure("\x01\x7f\x80\xfe\xff")},
    {"comma_first", Failure("")},
    {"comma_last", Failure("")},
    {"hex_count", Reading(31, 2)},
    {"leading_blanks", Reading(17, 2)},
    {"letter_range", Failure("x")},
    {"lowest", Reading(INT32_MIN, 0)},
    {"negative", Reading(-200, 3)},
    {"no_comma", Failure("")},
    {"nul_in_count",
     Failure(std::string("12\0"
                         "34",
                         5))},
    {"record", Reading(12345, 4)},
    {"record_crlf", Reading(12345, 4)},
    {"starts_with_lf", Failure("\n12345")},
    {"too_high", Failure("2147483648")},
    {"trailing_blank", Failure("12345 ")},
    {"two_range_digits", Reading(12345, 4)},
    {"two_records", Reading(12345, 4)},
};

TEST(Meter_Chunk_Seeds, Each_Seed_Gives_Its_Documented_Reading)
{
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OSCAREL_METER_CHUNK_SEEDS)) {
        const std::string name = entry.path().filename().string();
        ++seeds;
        const auto expected = Cases.find(name);
        ASSERT_NE(expected, Cases.end()) << "seed " << name << " has no expected reading in this table";
        std::int32_t adc_value = 0;
        std::int32_t range_value = 0;
        std::optional<std::string> error;
        try {
            Parse_Meter_Chunk(File_Bytes(entry.path()), adc_value, range_value);
        } catch (const Conversion_Error& failure) {
            error = failure.Message();
        }
        EXPECT_EQ(error, expected->second.error) << name;
        if (!expected->second.error) {
            EXPECT_EQ(adc_value, expected->second.adc_value) << name;
            EXPECT_EQ(range_value, expected->second.range_value) << name;
        }
    }
    EXPECT_EQ(seeds, Cases.size()) << "a seed named in the table is missing";
}

}  // namespace
