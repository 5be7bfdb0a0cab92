#include <gtest/gtest.h>

#include <string>

#include "output/core/file_name_part.h"

namespace {

struct Case {
    std::string path;
    std::string expected;
};

class File_Name_Part_Test : public testing::TestWithParam<Case> {};

TEST_P(File_Name_Part_Test, Takes_The_Text_After_The_Last_Separator)
{
    EXPECT_EQ(File_Name_Part(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, File_Name_Part_Test,
                         testing::Values(Case{"./Results.txt", "Results.txt"},           // the start-up name
                                         Case{"/home/bench/runs/run1.txt", "run1.txt"},  // a chosen full path
                                         Case{"Results.txt", "Results.txt"},             // no separator at all
                                         Case{"C:\\data\\run2.txt", "run2.txt"},         // backslashes count too
                                         Case{"/home/a\\b/c\\run3.txt", "run3.txt"},     // mixed: the last one wins
                                         Case{"dir/sub\\", ""},                          // ends on a separator
                                         Case{"/", ""}, Case{"", ""},
                                         Case{"/tmp/Février 2020/mesures é.txt", "mesures é.txt"},  // UTF-8 kept whole
                                         Case{"/tmp/a.b/noext", "noext"}));

}  // namespace
