// oscarel-log's framing: whatever the reads, a record is what ends with a
// line end, and keeps it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/record_framer.h"

namespace {

struct Framing_Case {
    std::string name;
    std::vector<std::string> reads;
    std::vector<std::string> records;
};

// in_step: a line end has already come, as after the first record.
std::vector<std::string> Frame(const std::vector<std::string>& reads, bool in_step = true)
{
    Record_Framer framer;
    if (in_step)
        framer.Append("\n");
    std::vector<std::string> records;
    std::string record;
    for (const std::string& bytes : reads) {
        framer.Append(bytes);
        while (framer.Next(record))
            records.push_back(record);
    }
    return records;
}

class Record_Framing : public ::testing::TestWithParam<Framing_Case> {};

TEST_P(Record_Framing, Cuts_At_Line_Ends)
{
    EXPECT_EQ(Frame(GetParam().reads), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Record_Framing,
    ::testing::Values(Framing_Case{"crlf", {"12345,4\r\n"}, {"12345,4\r\n"}},
                      Framing_Case{"lf_and_cr_alone", {"1,4\n2,4\r3,4\r\n"}, {"1,4\n", "2,4\r", "3,4\r\n"}},
                      Framing_Case{"two_in_one_read", {"1,4\r\n2,4\r\n"}, {"1,4\r\n", "2,4\r\n"}},
                      Framing_Case{"byte_by_byte", {"1", ",", "4", "\r", "\n", "2", ",4\r\n"}, {"1,4\r", "2,4\r\n"}},
                      // An LF that comes in the read after its CR belongs to that record,
                      // not to the next one, where it would spoil the count.
                      Framing_Case{"lf_late", {"1,4\r", "\n2,4\r", "\n"}, {"1,4\r", "2,4\r"}},
                      Framing_Case{"blank_lines_are_no_records", {"\r\n\n\r", "\r\n1,4\r\n\n"}, {"1,4\r\n"}},
                      Framing_Case{"unfinished_waits", {"1,4\r\n12"}, {"1,4\r\n"}},
                      Framing_Case{"cr_cr_lf", {"1,4\r\r\n"}, {"1,4\r"}}),
    [](const auto& info) { return info.param.name; });

TEST(Record_Framing_Limits, Line_Without_End_Comes_Out_Past_The_Limit_And_Framing_Goes_On)
{
    // Held while shorter than the limit; handed out as it stands once past it.
    const std::string part(Record_Framer::Longest_Record - 1000, 'z');
    const auto records = Frame({part, part, "\r\n7,4\r\n"});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], part + part);
    EXPECT_EQ(records[1], "7,4\r\n");
    EXPECT_EQ(Frame({part}).size(), 0u);
}

// After an open the first bytes may be the tail of a record ("00,4" of
// "16000,4"): nothing before the first line end is a record, and the same
// after Clear, which the logger calls at every reopen.
TEST(Record_Framing_Limits, Nothing_Before_The_First_Line_End_Is_A_Record)
{
    EXPECT_EQ(Frame({"00,4\r\n16000,4\r\n"}, false), std::vector<std::string>{"16000,4\r\n"});
    EXPECT_EQ(Frame({"00", ",4\r", "\n2,4\r\n"}, false), std::vector<std::string>{"2,4\r\n"});
    EXPECT_EQ(Frame({"\r\n1,4\n"}, false), std::vector<std::string>{"1,4\n"});
    EXPECT_EQ(Frame({"1,4"}, false), std::vector<std::string>{});

    Record_Framer framer;
    framer.Append("\n123");
    framer.Clear();
    framer.Append("45,4\r\n6,4\r\n");
    std::string record;
    ASSERT_TRUE(framer.Next(record));
    EXPECT_EQ(record, "6,4\r\n");
    EXPECT_FALSE(framer.Next(record));
}

}  // namespace
