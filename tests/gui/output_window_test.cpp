// The output settings window and the three sinks as the loop drives them:
// the data file, the transfer port answering "T", and the clipboard as
// another X client reads it.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/windows.h"
#include "output/save_data_form.h"
#include "tests/gui/gui_harness.h"

namespace {

// A file that cannot be opened gives a null string, so a step can poll for "\n" at the end before
// the file exists. The file is read without newline translation, and a "\r" would stay visible to
// the checks.
QString Read_File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

class Output_Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        Enter_Fresh_Directory();
        Start_Application();
        // Start-up reports the missing settings file; clearing that lets the tests count boxes
        // from zero.
        boxes.Texts.clear();
    }

    static void Open_Output_Window()
    {
        QTest::mouseClick(Main_Form->Save_Data_Button, Qt::LeftButton);
        // The result is not used here, so a test that needs the window checks isVisible itself.
        Process_Until([] { return Save_Data_Form->isVisible(); });
    }

    Box_Watcher boxes;
};

TEST_F(Output_Window, Opens_Below_The_Main_Window_With_Every_Sink_Off)
{
    Open_Output_Window();
    ASSERT_TRUE(Save_Data_Form->isVisible());
    // The main window is disabled while this one is open, and Accept enables it again below.
    EXPECT_FALSE(Main_Form->isEnabled());
    EXPECT_EQ(Save_Data_Form->windowTitle(), "Save_Data");
    // The window may reach its place some time after it becomes visible, so the position is waited
    // for first. The check after it then reports both points on failure. With the main window at
    // 67, 78 the place is 117, 378.
    Process_Until([] { return Save_Data_Form->pos() == QPoint(Main_Form->x() + 50, Main_Form->y() + 300); });
    EXPECT_EQ(Save_Data_Form->pos(), QPoint(Main_Form->x() + 50, Main_Form->y() + 300));
    EXPECT_EQ(Save_Data_Form->FileName_Edit->text(), "Results.txt");
    EXPECT_FALSE(Save_Data_Form->FileName_Edit->isEnabled());
    EXPECT_EQ(Save_Data_Form->Data_Transfer_Serial_Port_Edit->text(), "");
    EXPECT_EQ(Save_Data_Form->Label4->text(), "Send \" T \" to trigger one reading transfer");
    EXPECT_EQ(Save_Data_Form->Label4->text().size(), 42);
    EXPECT_EQ(Save_Data_Form->Saving_Time_SpinEdit->minimum(), 1);
    // The interval is in seconds, so the longest one is a day.
    EXPECT_EQ(Save_Data_Form->Saving_Time_SpinEdit->maximum(), 86400);
    EXPECT_EQ(Save_Data_Form->Saving_Time_SpinEdit->value(), 1);
    for (QCheckBox* box : {Save_Data_Form->Save_Data_CheckBox, Save_Data_Form->Send_Data_CheckBox,
                           Save_Data_Form->Send_Data_to_Clipboard_CheckBox})
        EXPECT_FALSE(box->isChecked());

    QTest::mouseClick(Save_Data_Form->Accept_Button, Qt::LeftButton);
    EXPECT_FALSE(Save_Data_Form->isVisible());
    EXPECT_TRUE(Main_Form->isEnabled());
    EXPECT_TRUE(Main_Form->Output_Enabled);
}

TEST_F(Output_Window, The_Transfer_Box_Opens_And_Closes_The_Port)
{
    Peer_Stand_In peer("transfer");
    Open_Output_Window();
    QCheckBox* transfer = Save_Data_Form->Send_Data_CheckBox;
    QLineEdit* port_edit = Save_Data_Form->Data_Transfer_Serial_Port_Edit;

    // The edit is empty. A click, not setChecked: the handler unticks the
    // box while the click that ticked it is still being handled.
    QTest::mouseClick(transfer, Qt::LeftButton);
    // With no port name the open fails. The box unticks itself and the edit stays enabled, so the
    // name can be corrected and the box ticked again.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], "Error! Data Transfer Serial port is unavailable or not present. Verify port naming.");
    EXPECT_FALSE(transfer->isChecked());
    EXPECT_TRUE(port_edit->isEnabled());
    EXPECT_FALSE(Save_Data_Form->Data_Transfer_Serial.Active());

    port_edit->setText(QString::fromStdString(peer.Path()));
    QTest::mouseClick(transfer, Qt::LeftButton);
    EXPECT_TRUE(transfer->isChecked());
    EXPECT_TRUE(Save_Data_Form->Data_Transfer_Serial.Active());
    EXPECT_FALSE(port_edit->isEnabled());
    // Kept to show that the clicks on another box below leave the open port alone.
    const int handle = Save_Data_Form->Data_Transfer_Serial.Handle();

    // An even number of clicks leaves the clipboard box unticked, as it was before.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(Save_Data_Form->Send_Data_to_Clipboard_CheckBox, Qt::LeftButton);
    EXPECT_EQ(Save_Data_Form->Data_Transfer_Serial.Handle(), handle);
    EXPECT_FALSE(port_edit->isEnabled());

    QTest::mouseClick(transfer, Qt::LeftButton);
    EXPECT_FALSE(Save_Data_Form->Data_Transfer_Serial.Active());
    EXPECT_TRUE(port_edit->isEnabled());
    // Still the one message from the empty name: opening and closing the port added none.
    EXPECT_EQ(boxes.Texts.size(), 1);
}

TEST_F(Output_Window, Accepting_While_Connected_Feeds_The_File_The_Peer_And_The_Clipboard)
{
    // The fixed count and range are the ones Is_Record_Of_19753_3 expects, so every sink can be
    // checked with the same pattern.
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "19753", "--range", "3"});
    Peer_Stand_In peer("transfer");
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    // Declared outside the steps because one step starts the process and later ones use it. The
    // steps capture by reference, so everything they name has to outlive the run.
    std::unique_ptr<Child_Process> clipboard_reader;
    Scenario scenario;
    // This chain just queues the steps. None of them runs before Run_By_Clicking presses Connect
    // at the end.
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 19753; })
        .Then([] { QTest::mouseClick(Main_Form->Save_Data_Button, Qt::LeftButton); })
        .Wait_Until("the output window", [] { return Save_Data_Form->isVisible(); })
        .Then([&] {
            // An hour between saves keeps a second one out of the test, so exactly one line can be
            // expected.
            Save_Data_Form->Saving_Time_SpinEdit->setValue(3600);
            Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText(QString::fromStdString(peer.Path()));
            QTest::mouseClick(Save_Data_Form->Save_Data_CheckBox, Qt::LeftButton);
            QTest::mouseClick(Save_Data_Form->Send_Data_CheckBox, Qt::LeftButton);
            QTest::mouseClick(Save_Data_Form->Send_Data_to_Clipboard_CheckBox, Qt::LeftButton);
            // Nothing reaches a sink before the window has been accepted.
            EXPECT_FALSE(QFile::exists("Results.txt"));
            QTest::mouseClick(Save_Data_Form->Accept_Button, Qt::LeftButton);
        })
        // The first save of a connection comes on the pass of the Accept.
        .Wait_Until("the first line of the data file", [] { return Read_File("Results.txt").endsWith('\n'); })
        .Then([&] {
            const QStringList lines = Read_File("Results.txt").split('\n');
            // One line ended by "\n" splits into the record and an empty string. A failed ASSERT
            // leaves just this lambda, not the test: "T" is then never sent and the next wait runs
            // into the timeout.
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(Is_Record_Of_19753_3(lines[0].toStdString())) << lines[0].toStdString();
            EXPECT_EQ(lines[1], "");
            peer.Send("T");
        })
        .Wait_Until("the peer's answer", [&] { return peer.Received().find("\r\n") != std::string::npos; })
        .Then([&] {
            const std::string answer = peer.Received();
            ASSERT_GE(answer.size(), 2u);
            EXPECT_EQ(answer.substr(answer.size() - 2), "\r\n");
            // The first line end must also be the last. With a record of 60 characters the answer
            // has 62 bytes and the search must give 60.
            EXPECT_EQ(answer.find("\r\n"), answer.size() - 2);  // exactly one line
            EXPECT_TRUE(Is_Record_Of_19753_3(answer.substr(0, answer.size() - 2))) << answer;
            // Another X client reads the clipboard while the loop serves it.
            clipboard_reader =
                std::make_unique<Child_Process>(std::vector<std::string>{"xclip", "-selection", "clipboard", "-o"});
            // The step does not wait for xclip. The clipboard belongs to this very process, which
            // can answer only while it processes events, so waiting in here would hold up the
            // reply. The next step polls instead.
            clipboard_reader->Close_Input();
        })
        .Wait_Until("xclip to finish", [&] { return !clipboard_reader->Running(); })
        .Then([&] {
            std::string text;
            // Each line gets back the "\n" it was read without, and whatever came without a line
            // end is added after the loop. The text can then be checked for its exact ending.
            while (auto line = clipboard_reader->Read_Line(std::chrono::milliseconds(100)))
                text += *line + "\n";
            text += clipboard_reader->Take_Pending();
            ASSERT_GE(text.size(), 3u);
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
            EXPECT_TRUE(Is_Record_Of_19753_3(text.substr(0, text.size() - 2))) << text;
            // The interval is an hour: still one line.
            EXPECT_EQ(Read_File("Results.txt").count('\n'), 1);
        })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    // Shows that the loop did not end early with steps still queued.
    EXPECT_TRUE(scenario.Completed());
    EXPECT_EQ(boxes.Texts.size(), 1);  // the stop
}

TEST_F(Output_Window, An_Unwritable_Data_File_Is_Reported_And_The_Other_Sinks_Go_On)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "19753", "--range", "3"});
    Peer_Stand_In peer("transfer");
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    // The fresh directory has no such subdirectory, so the file cannot be created.
    Main_Form->Data_File_Name = "./missing/Results.txt";
    // The port name has to be set before the box is ticked, because ticking opens the port at
    // once.
    Save_Data_Form->Data_Transfer_Serial_Port_Edit->setText(QString::fromStdString(peer.Path()));
    Save_Data_Form->Save_Data_CheckBox->setChecked(true);
    Save_Data_Form->Send_Data_CheckBox->setChecked(true);
    Save_Data_Form->Saving_Time_SpinEdit->setValue(3600);
    // Nothing goes to a sink before the settings are accepted. The button's handler runs although
    // this window was never shown.
    Save_Data_Form->Accept_Button->click();
    Scenario scenario;
    scenario.Wait_Until("the message", [&] { return !boxes.Texts.isEmpty(); })
        .Then([&] {
            // "T" is sent after the file has failed, so an answer shows that the transfer port
            // outlives the error.
            EXPECT_EQ(boxes.Texts[0], "Error! Cannot save data to file. Check disk access...");
            peer.Send("T");
        })
        .Wait_Until("the peer's answer", [&] { return peer.Received().find("\r\n") != std::string::npos; })
        .Then([&] { EXPECT_EQ(boxes.Texts.size(), 1); })  // once per interval
        .Stop_Loop(meter);
    // The stop brings up a box of its own, which is why the boxes are counted in a step before it
    // and not after the run.
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    EXPECT_TRUE(scenario.Completed());
}

}  // namespace
