/*
 * Feeds Line_Splitter bytes in pieces and checks the lines it hands to its callback, along with
 * its counts of lines read and skipped. A line counts as skipped when the callback returns false
 * or when it is too long to keep. The splitter carries its state from one Feed to the next, so
 * where a piece ends must not change the result.
 */
#include "trend/core/line_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split_In_Pieces(const std::string& text, std::mt19937& random, std::size_t* skipped = nullptr,
                                         std::size_t* first_skipped = nullptr)
{
    std::vector<std::string> lines;
    Line_Splitter splitter;
    std::size_t at = 0;
    while (at < text.size()) {
        // Mostly a few bytes at a time, at times all the rest at once.
        const std::size_t piece =
            std::min<std::size_t>(text.size() - at, random() % 4 == 0 ? text.size() : random() % 9);
        // A piece may be empty, since random() % 9 can be 0; the one draw in four that takes all
        // the rest still ends the loop. Returning false for "bad" is what makes the splitter count
        // that line as skipped.
        splitter.Feed(std::string_view(text).substr(at, piece), [&](std::string_view line) {
            lines.emplace_back(line);
            return line != "bad";
        });
        at += piece;
    }
    if (skipped != nullptr)
        *skipped = splitter.Skipped();
    if (first_skipped != nullptr)
        *first_skipped = splitter.First_Skipped_Line();
    return lines;
}

TEST(Line_Splitter, CutsAtLfCrLfAndCrWhateverPiecesTheBytesComeIn)
{
    const std::string text = "one\ntwo\r\nthree\rfour\r\n\nbad\r\rsix\n\r\nbad\nseven\neight-no-end";
    const std::vector<std::string> expected = {"one", "two", "three", "four", "", "bad", "", "six", "", "bad", "seven"};
    std::mt19937 random(4);
    for (int round = 0; round < 300; ++round) {
        std::size_t skipped = 0, first_skipped = 0;
        ASSERT_EQ(Split_In_Pieces(text, random, &skipped, &first_skipped), expected);
        EXPECT_EQ(skipped, 2u);
        EXPECT_EQ(first_skipped, 6u);
    }
}

// A splitter that keeps every line it is given.
struct Kept_Lines {
    Line_Splitter splitter;
    std::vector<std::string> lines;

    void Feed(std::string_view bytes)
    {
        splitter.Feed(bytes, [this](std::string_view line) {
            lines.emplace_back(line);
            return true;
        });
    }
};

TEST(Line_Splitter, KeepsALineBackUntilItsEndComes)
{
    Kept_Lines kept;
    kept.Feed("0.12346,-18.17,-5.1");
    EXPECT_TRUE(kept.lines.empty());
    kept.Feed("6,-5.16,19753,3,14-12-25 09:05:07");
    EXPECT_TRUE(kept.lines.empty());
    // The CR already ends the line. The LF in the next piece belongs to it and must not add an
    // empty second line, so Lines() stays at 1.
    kept.Feed("\r");
    kept.Feed("\n");
    EXPECT_EQ(kept.lines, (std::vector<std::string>{"0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07"}));
    EXPECT_EQ(kept.splitter.Lines(), 1u);
}

TEST(Line_Splitter, SkipsALineTooLongToKeepAndReadsOn)
{
    Kept_Lines kept;
    kept.Feed("first\n");
    const std::string piece(Line_Splitter::Max_Line / 2, 'x');
    for (int i = 0; i < 3; ++i)
        kept.Feed(piece);
    kept.Feed("tail\r");
    kept.Feed("\nnext\n");
    EXPECT_EQ(kept.lines, (std::vector<std::string>{"first", "next"}));
    EXPECT_EQ(kept.splitter.Lines(), 3u);
    EXPECT_EQ(kept.splitter.Skipped(), 1u);
    EXPECT_EQ(kept.splitter.First_Skipped_Line(), 2u);
}

}  // namespace
