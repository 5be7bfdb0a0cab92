// A settings file that does not read is never written over: what it held
// (the calibration, both ports, the window's place) is kept beside it.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"

namespace {

using namespace std::chrono_literals;

struct Unread_File {
    const char* name;
    std::string first_line;
    // The start of the box's text.
    std::string shown;
};

void PrintTo(const Unread_File& file, std::ostream* out)
{
    *out << file.name;
}

class Unread_Settings : public testing::TestWithParam<Unread_File> {};

TEST_P(Unread_Settings, Are_Kept_Beside_And_The_Box_Shows_What_Did_Not_Read)
{
    const Unread_File& file = GetParam();
    const std::string directory = Make_Working_Directory();
    const std::string text = file.first_line + "\n0\n3\n/dev/meter-port\n/dev/peer-port\n100\n120\n";
    Write_File(directory + "/saved_settings.cfg", text);
    // Standard error into a file of the working directory.
    Oscarel_Run run(directory, {"sh", "-c", "exec \"$@\" 2>stderr.txt", "sh"});
    run.Wait_Until_Started(false);
    const std::string first_line = file.shown + " is an invalid float.\n";
    EXPECT_EQ(Message_Box_Text(run).substr(0, first_line.size()), first_line);
    Answer_Message_Box(run);

    Click(run.Main_Window(), Main_Window::Exit_Button);
    ASSERT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
    EXPECT_EQ(Read_File(directory + "/saved_settings.cfg.unread"), std::optional<std::string>(text))
        << "the file that did not read is not kept";
    EXPECT_NE(Read_File(directory + "/stderr.txt").value_or("").find("saved_settings.cfg.unread"), std::string::npos)
        << "standard error does not say where it is kept";
    EXPECT_TRUE(Read_File(directory + "/saved_settings.cfg")) << "no settings written";
}

INSTANTIATE_TEST_SUITE_P(Binary, Unread_Settings,
                         testing::Values(
                             // Written by an editor that puts a byte-order mark first, which
                             // shows as nothing: the box spells it out.
                             Unread_File{"byte_order_mark",
                                         "\xEF\xBB\xBF"
                                         "0.0000625",
                                         "\"\\ufeff0.0000625\""},
                             Unread_File{"decimal_comma", "0,0000625", "\"0,0000625\""},
                             Unread_File{"empty_first_line", "", "\"\""}),
                         [](const testing::TestParamInfo<Unread_File>& info) { return std::string(info.param.name); });

}  // namespace
