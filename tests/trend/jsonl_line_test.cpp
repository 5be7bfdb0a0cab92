/*
 * Checks that a JSON line and a comma-separated data line of one reading come out as the same
 * Data_Line, and that text which is no whole reading is refused. Two ways in are tried: the
 * parsers, which return an optional, and Read_Logged_Line, whose result tells what kind of line it
 * met and whose last argument receives the reading. The tests share no state and feed literal
 * lines.
 */
#include "trend/core/jsonl_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/trend/civil_ms.h"

namespace {

// The bytes are compared first, so 0.0 and -0.0 differ, which == would not notice. Two NaNs count
// as the same whatever their bits, because == is false for NaN and the third pair below holds
// three of them.
bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The same reading as oscarel-log writes it in each of its formats: the JSON
// line gives the very values and time of the data line.
TEST(Jsonl_Line, Gives_What_The_Data_Line_Of_The_Same_Reading_Gives)
{
    // The zone in the JSON time is not applied: 09:05:07.123+01:00 pairs with a plain 09:05:07. A
    // date alone, as in 1-1-26, stands for midnight, and null pairs with +Nan.
    const std::pair<const char*, const char*> twins[] = {
        {R"({"time":"2025-12-14T09:05:07.123+01:00","volts":0.12346,"dBV":-18.17,"dBm":-5.16,"dBr":-5.16,)"
         R"("count":19753,"range":3,"calibrated":false,"impedance":50,"zero_dBm":0})",
         "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07"},
        {R"({"time":"2026-01-01T00:00:00.400-05:30","volts":7716,"dBV":77.75,"dBm":90.76,"dBr":90.76,)"
         R"("count":12345,"range":8,"calibrated":true,"impedance":600,"zero_dBm":-3.5})",
         "7716,+77.75,+90.76,+90.76,12345,8,1-1-26"},
        {R"({"time":"2024-02-29T23:59:59.999Z","volts":0.00007716,"dBV":null,"dBm":null,"dBr":null,)"
         R"("count":-1000,"range":0,"calibrated":false,"impedance":50,"zero_dBm":0})",
         "0.00007716,+Nan,+Nan,+Nan,-1000,0,29-2-24 23:59:59"},
    };
    for (const auto& [json, csv] : twins) {
        SCOPED_TRACE(json);
        const auto from_json = Parse_Jsonl_Line(json);
        const auto from_csv = Parse_Data_Line(csv);
        ASSERT_TRUE(from_json.has_value());
        ASSERT_TRUE(from_csv.has_value());
        // The JSON line keeps the milliseconds the data line drops.
        EXPECT_EQ(from_json->time_ms / 1000, from_csv->time_ms / 1000);
        EXPECT_TRUE(Same(from_json->volts, from_csv->volts));
        EXPECT_TRUE(Same(from_json->dbv, from_csv->dbv));
        EXPECT_TRUE(Same(from_json->dbm, from_csv->dbm));
        EXPECT_TRUE(Same(from_json->dbr, from_csv->dbr));
        EXPECT_EQ(from_json->count, from_csv->count);
        EXPECT_EQ(from_json->range, from_csv->range);
        EXPECT_EQ(from_json->volts_decimals, from_csv->volts_decimals);
        for (const Quantity q : {Quantity::Volts, Quantity::dBV, Quantity::dBm, Quantity::dBr}) {
            // Made anew for each quantity, so a value left by the round before cannot pass for one
            // just read. Just the value of the quantity asked for is compared.
            Data_Line read;
            ASSERT_EQ(Read_Logged_Line(json, q, read), Logged_Line::Reading);
            EXPECT_TRUE(Same(Value_Of(read, q), Value_Of(*from_csv, q)));
        }
    }
    EXPECT_EQ(Parse_Jsonl_Line(std::get<0>(twins[0]))->time_ms, Ms(2025, 12, 14, 9, 5, 7) + 123);
}

TEST(Jsonl_Line, Refuses_What_Is_No_Whole_Reading)
{
    // 2025 has no 29 February, 2147483648 is one more than a 32-bit int holds, and 01 is no JSON
    // number. The last two have text after the closing brace and no closing brace.
    const char* const bad[] = {
        "",
        "{}",
        R"({"time":"2025-12-14T09:05:07.123+01:00","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1})",  // no range
        R"({"time":"2025-12-14T09:05:07.123+01:00","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3,"range":3})",
        R"({"time":"2025-12-14T09:05:07.123","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3})",  // no zone
        R"({"time":"2025-02-29T09:05:07Z","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3})",
        R"({"time":"2025-12-14T09:05:07Z","volts":"0.1","dBV":1,"dBm":1,"dBr":1,"count":1,"range":3})",
        R"({"time":"2025-12-14T09:05:07Z","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1.5,"range":3})",
        R"({"time":"2025-12-14T09:05:07Z","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":2147483648,"range":3})",
        R"({"time":"2025-12-14T09:05:07Z","volts":01,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3})",
        R"({"time":"2025-12-14T09:05:07Z","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3} x)",
        R"({"time":"2025-12-14T09:05:07Z","volts":0.1,"dBV":1,"dBm":1,"dBr":1,"count":1,"range":3)",
    };
    for (const char* text : bad)
        EXPECT_FALSE(Parse_Jsonl_Line(text).has_value()) << text;
    // The other side of the rule: keys in another order, spaces around them, an unknown key with a
    // nested value, an exponent and a time without milliseconds are all accepted.
    EXPECT_TRUE(
        Parse_Jsonl_Line(R"( { "range" : 3, "count" : 1, "extra" : {"a":[1,2,"x"]}, "volts" : 1e-3, "dBV" : -60, )"
                         R"("dBm" : -47.78, "dBr" : -60, "time" : "2025-12-14T09:05:07+01:00" } )")
            .has_value());
}

TEST(Jsonl_Line, The_Header_Line_Is_Known_And_Other_Lines_Are_Not)
{
    Data_Line line;
    // The header has to match to its end: with "date time" it is known, with "date" alone it is
    // not.
    EXPECT_EQ(Read_Logged_Line("volts,dBV,dBm,dBr,count,range,date time", std::nullopt, line), Logged_Line::Header);
    EXPECT_EQ(Read_Logged_Line("volts,dBV,dBm,dBr,count,range,date", std::nullopt, line), Logged_Line::Unknown);
    EXPECT_EQ(Read_Logged_Line("not a reading", Quantity::Volts, line), Logged_Line::Unknown);
    EXPECT_EQ(Read_Logged_Line("0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07", Quantity::Volts, line),
              Logged_Line::Reading);
}

}  // namespace
