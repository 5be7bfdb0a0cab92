// saved_settings.cfg as start-up reads it into the windows and as the end
// of the run writes it from them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "app/main_form.h"
#include "app/windows.h"
#include "output/save_data_form.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/error_box_text.h"

namespace {

void Write(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// googletest builds a new object of this for each test, and SetUp moves it into a fresh directory,
// so the relative name saved_settings.cfg can't meet a file left by another test. The box watcher
// is a member, so it exists before Start_Application can put up an error box.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { Enter_Fresh_Directory(); }
    Box_Watcher boxes;
};

TEST_F(Settings, A_Saved_File_Brings_Back_Calibration_Ports_And_Position)
{
    // The lines are slope, offset, calibrated range, meter port, transfer port, top and left. The
    // vertical place comes first: 200 then 150 must put the window at x 150, y 200. The line ends
    // are CR LF here, while the save below must write plain LF.
    Write("saved_settings.cfg", "0.0001234\r\n-0.5\r\n2\r\n/dev/ttyS0\r\n/home/user/dev/ttyS99\r\n200\r\n150\r\n");
    Start_Application();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_EQ(Main_Form->Cal_M, 0.0001234);
    EXPECT_EQ(Main_Form->Cal_B, -0.5);
    EXPECT_EQ(Main_Form->Cal_Range, 2);
    EXPECT_TRUE(Main_Form->Calibrated);
    EXPECT_TRUE(Is_Lit(Main_Form->Calibrated_Label));
    EXPECT_EQ(Main_Form->Serial_Port_Edit->text(), "/dev/ttyS0");
    EXPECT_EQ(Save_Data_Form->Data_Transfer_Serial_Port_Edit->text(), "/home/user/dev/ttyS99");
    // The window system reports the move a moment later.
    Process_Until([] { return Main_Form->pos() == QPoint(150, 200); });
    EXPECT_EQ(Main_Form->pos(), QPoint(150, 200));

    Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText("/dev/ttyUSB1");
    Main_Form->move(67, 78);
    Main_Form->Save_Settings();
    EXPECT_EQ(Read("saved_settings.cfg"), "0.0001234\n-0.5\n2\n/dev/ttyS0\n/dev/ttyUSB1\n78\n67\n");
}

TEST_F(Settings, A_Short_File_Applies_What_It_Has_And_Leaves_The_Lamp_Dim)
{
    // Two lines short: the position is missing, so the next text to convert is empty, and that is
    // what the box quotes. What was read before it stays in force, yet the slope does not count as
    // a calibration, and the window stays at 67, 78.
    Write("saved_settings.cfg", "0.002\n0\n3\n/dev/ttyUSB0\n/tmp/peer\n");
    Start_Application();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], QString::fromStdString(Error_Box_Text("\"\" is an invalid integer.")));
    EXPECT_EQ(Main_Form->Cal_M, 0.002);
    EXPECT_FALSE(Main_Form->Calibrated);
    EXPECT_FALSE(Is_Lit(Main_Form->Calibrated_Label));
    EXPECT_EQ(Main_Form->Serial_Port_Edit->text(), "/dev/ttyUSB0");
    EXPECT_EQ(Save_Data_Form->Data_Transfer_Serial_Port_Edit->text(), "/tmp/peer");
    EXPECT_EQ(Main_Form->pos(), QPoint(67, 78));
}

TEST_F(Settings, Special_Values_Load_Lit_And_Save_In_Their_Own_Form)
{
    // A slope that is not a number still lights the lamp. The empty port lines must be saved as
    // empty lines: were they dropped, 78 and 67 would move up into the ports' places.
    Write("saved_settings.cfg", "Nan\n-Inf\n0\n\n\n78\n67\n");
    Start_Application();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_TRUE(Main_Form->Calibrated);
    EXPECT_TRUE(Is_Lit(Main_Form->Calibrated_Label));
    Main_Form->Save_Settings();
    EXPECT_EQ(Read("saved_settings.cfg"), "Nan\n-Inf\n0\n\n\n78\n67\n");
}

TEST_F(Settings, Saving_Closes_Both_Ports_First)
{
    Meter_Stand_In meter("meter", {"--rate", "1"});
    Peer_Stand_In peer("transfer");
    Start_Application();
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Main_Form->Meter_Serial.Device = meter.Path();
    Main_Form->Meter_Serial.Open();
    Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText(QString::fromStdString(peer.Path()));
    Save_Data_Form->Send_Data_CheckBox->setChecked(true);
    ASSERT_TRUE(Save_Data_Form->Data_Transfer_Serial.Active());
    Main_Form->Save_Settings();
    EXPECT_FALSE(Main_Form->Meter_Serial.Active());
    EXPECT_FALSE(Save_Data_Form->Data_Transfer_Serial.Active());
    EXPECT_EQ(Read("saved_settings.cfg"), "0\n0\n0\n" + meter.Path() + "\n" + peer.Path() + "\n78\n67\n");
}

TEST_F(Settings, A_Settings_File_That_Cannot_Be_Written_Is_Reported_And_Kept)
{
    Write("saved_settings.cfg", "0.5\n0\n4\n/dev/ttyS0\n\n78\n67\n");
    chmod("saved_settings.cfg", 0444);
    Start_Application();
    // The slope in memory now differs from the file's 0.5, so a write that got through would show
    // in the first line.
    Main_Form->Cal_M = 2.0;
    Main_Form->Save_Settings();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0],
              "Error! Software cannot save its settings. Will revert to default values at next launch. Exiting...");
    EXPECT_EQ(Read("saved_settings.cfg"), "0.5\n0\n4\n/dev/ttyS0\n\n78\n67\n");
}

}  // namespace
