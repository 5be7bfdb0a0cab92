// A record that does not convert stops the reading with the generic error
// box. Abort ends the program without touching the settings file; OK leaves
// it running, no longer reading, and Exit still saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

namespace {

using namespace std::chrono_literals;

class Bad_Record : public testing::Test {
protected:
    void SetUp() override
    {
        // A file from an earlier run, with a calibration, both ports and a
        // place of its own, so that any rewrite would show.
        settings_ = "0.002\n-0.5\n2\n" + meter_.Path() + "\n/nowhere/transfer\n90\n120\n";
        Write_File(directory_ + "/saved_settings.cfg", settings_);
        run_ = std::make_unique<Oscarel_Run>(directory_);
        main_window_ = run_->Wait_Until_Started(false);
        run_->Connect(meter_.Device());
    }

    // Sends the record and returns the box that shows its error.
    Window_Id Send_Bad_Record()
    {
        EXPECT_TRUE(run_->Windows(Message_Box_Title).empty()) << "a box before the bad record";
        // A record and the stop in one chunk would be taken as the record alone.
        meter_.Quiet();
        meter_.Command("raw stop,1\\r\\n");
        const auto box = run_->Wait_For_Window(Message_Box_Title, 20s);
        if (!box)
            throw std::runtime_error("no error box after a record that does not convert");
        return *box;
    }

    std::string directory_ = Make_Working_Directory();
    Meter_Stand_In meter_{directory_ + "/meter", {"--rate", "10"}};
    std::unique_ptr<Oscarel_Run> run_;
    std::string settings_;
    Window_Id main_window_ = 0;
};

TEST_F(Bad_Record, Abort_Ends_With_Status_0_And_Leaves_The_Settings_File_As_It_Was)
{
    Send_Bad_Record();
    // The box opens with OK as its default button; Abort is the next one.
    Press_Keys("Tab");
    Press_Keys("space");

    EXPECT_EQ(run_->Wait_For_End(20s), std::optional<int>(0));
    EXPECT_EQ(Read_File(directory_ + "/saved_settings.cfg"), settings_);
    EXPECT_FALSE(std::filesystem::exists(directory_ + "/Results.txt"));
}

TEST_F(Bad_Record, OK_Leaves_The_Program_Stopped_And_Exit_Still_Saves)
{
    Send_Bad_Record();
    Press_Keys("Return");
    ASSERT_TRUE(run_->Wait_Until_No_Window(Message_Box_Title, 10s)) << "OK does not close the box";
    ASSERT_FALSE(run_->Wait_For_End(0ms)) << "OK ended the program";

    // Nothing reads the meter any more: the received lamp stays as the last
    // good record left it while the meter goes on sending.
    std::set<Lamp_Look> looks;
    for (int grab = 0; grab < 8; ++grab) {
        looks.insert(Look_Of_Lamp(main_window_, Main_Window::Data_Received_Label));
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks.count(Lamp_Look::Neither), 0u);

    Click(main_window_, Main_Window::Exit_Button);
    EXPECT_EQ(run_->Wait_For_End(20s), std::optional<int>(0));
    const auto settings = Read_File(directory_ + "/saved_settings.cfg");
    ASSERT_TRUE(settings);
    // Written anew, with the same values (the calibration is written back as
    // it was read).
    EXPECT_EQ(Lines_Of_Text(*settings),
              (std::vector<std::string>{"0.002", "-0.5", "2", meter_.Path(), "/nowhere/transfer", "90", "120"}));
}

}  // namespace
