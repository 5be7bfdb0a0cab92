// Connecting to the simulated meter: the open error, live records and
// readouts, the dBr zero, a record that stops the loop, and a meter that
// goes silent or away.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_form.h"
#include "app/windows.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/error_box_text.h"

namespace {

// Stop_Loop ends a scenario with a record whose count is the word "stop". It does not convert, so
// this box is the expected last one of a run that ended as planned.
const QString Invalid_Stop_Record = QString::fromStdString(Error_Box_Text("\"stop\" is an invalid integer."));

class Acquisition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory changes before the application starts, so that it starts in the new one
        // and not among the files of an earlier test.
        Enter_Fresh_Directory();
        Start_Application();
        // Boxes shown during the start are dropped, so the tests count only those they cause
        // themselves.
        boxes.Texts.clear();
    }

    static bool Showing(const TReadout* readout, const char* text)
    {
        // The whole text has to match, unit and decimals included, so waiting for a value also
        // checks how it is formatted.
        return readout->text() == QString::fromUtf8(text);
    }

    // As a member it is built before SetUp runs, so it already exists while the application
    // starts.
    Box_Watcher boxes;
};

TEST_F(Acquisition, A_Wrong_Port_Path_Shows_Its_Message_And_Changes_Nothing)
{
    for (const char* path : {"Enter serial port here", "/no/such/device", ""}) {
        SCOPED_TRACE(path);
        // Each path must cause exactly one box, so the boxes of the pass before are cleared first.
        boxes.Texts.clear();
        Main_Form->Serial_Port_Edit->setText(path);
        QTest::mouseClick(Main_Form->Connect_Button, Qt::LeftButton);
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0], "Error! Serial port is unavailable or not present. Verify port naming.");
        // Connect has to stay enabled for a second try. The next pass depends on it too, since a
        // click on a disabled button does nothing.
        EXPECT_TRUE(Main_Form->Connect_Button->isEnabled());
        EXPECT_TRUE(Main_Form->Serial_Port_Edit->isEnabled());
        EXPECT_FALSE(Main_Form->Calibrate_Button->isEnabled());
        EXPECT_FALSE(Is_Lit(Main_Form->Calc_Value_Label));
        EXPECT_FALSE(Is_Lit(Main_Form->Raw_Rx_Data_Label));
        EXPECT_EQ(Main_Form->Calc_Value_Label->text(), "-.-------V");
        EXPECT_FALSE(Main_Form->Meter_Serial.Active());
    }
}

TEST_F(Acquisition, Records_On_Several_Ranges_Become_The_Four_Readouts)
{
    // The expected texts follow from count / 32767 times the full scale, which is 0.2048 V on
    // range 3 and grows tenfold with each range: 19753 / 32767 * 0.2048 = 0.12346 V. That is
    // -18.17 dBV, and into 50 ohms 13.01 dB more, -5.16 dBm. With no zero taken yet, dBr equals
    // dBm.
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "19753", "--range", "3"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    bool saw_lit = false;
    bool saw_dim_after_lit = false;
    Scenario scenario;
    scenario
        .Wait_Until("the first record", [] { return Main_Form->Raw_Rx_Data_Label->text() == "ADC,RANGE: 19753,3\r\n"; })
        .Then([] {
            EXPECT_EQ(Main_Form->Calc_Value_Label->text(), "0.12346 V");
            EXPECT_EQ(Main_Form->dBV_Value_Label->text(), "-18.17 dBV");
            EXPECT_EQ(Main_Form->dBm_Value_Label->text(), "-5.16 dBm");
            EXPECT_EQ(Main_Form->dBr_Value_Label->text(), "-5.16 dBr");
            EXPECT_EQ(Main_Form->ADC_Value, 19753);
            EXPECT_EQ(Main_Form->Range_Value, 3);
            for (TReadout* readout :
                 {Main_Form->Calc_Value_Label, Main_Form->Raw_Rx_Data_Label, Main_Form->dBV_Value_Label,
                  Main_Form->dBm_Value_Label, Main_Form->dBr_Value_Label})
                EXPECT_TRUE(Is_Lit(readout));
            EXPECT_FALSE(Main_Form->Connect_Button->isEnabled());
            EXPECT_FALSE(Main_Form->Serial_Port_Edit->isEnabled());
            EXPECT_TRUE(Main_Form->Calibrate_Button->isEnabled());
        })
        .Wait_Until("the DATA RECEIVED lamp to blink",
                    [&] {
                        // The two flags live outside the lambda, because one poll sees only one
                        // state of the lamp. The wait ends at a dim lamp after an earlier poll
                        // found it lit; a lamp that is dim from the start does not count.
                        const bool lit = Is_Lit(Main_Form->Data_Received_Label);
                        saw_dim_after_lit = saw_dim_after_lit || (saw_lit && !lit);
                        saw_lit = saw_lit || lit;
                        return saw_dim_after_lit;
                    })
        .Then([&] {
            // Count and range change in two commands, so a record may go out between them with the
            // new count and the old range. Waiting for the final text passes over such a reading.
            meter.Command("count 32767");
            meter.Command("range 4");
        })
        .Wait_Until("full scale on range 4", [] { return Showing(Main_Form->Calc_Value_Label, "2.0480 V"); })
        .Then([] {
            EXPECT_EQ(Main_Form->dBV_Value_Label->text(), "+6.23 dBV");
            EXPECT_EQ(Main_Form->dBm_Value_Label->text(), "+19.24 dBm");
            EXPECT_EQ(Main_Form->dBr_Value_Label->text(), "+19.24 dBr");
        })
        .Then([&] {
            meter.Command("count 12345");
            meter.Command("range 0");
        })
        .Wait_Until("range 0", [] { return Showing(Main_Form->Calc_Value_Label, "0.00007716 V"); })
        .Then([] {
            // Only dBm depends on the impedance: 0.00007716 V is -82.25 dBV whatever the load, and
            // into 600 ohms 2.22 dB more, -80.03 dBm.
            Main_Form->Impedance_ComboBox->setCurrentIndex(8);  // 600 ohms
        })
        .Wait_Until("dBm into 600 ohms", [] { return Showing(Main_Form->dBm_Value_Label, "-80.03 dBm"); })
        .Then([] { EXPECT_EQ(Main_Form->dBV_Value_Label->text(), "-82.25 dBV"); })
        .Then([&] { meter.Command("range 9"); })
        .Wait_Until("range 9 with two decimals", [] { return Showing(Main_Form->Calc_Value_Label, "77158.60 V"); })
        .Stop_Loop(meter);
    // The steps chained above run from here, while the loop started by the click is reading, so
    // what follows sees the state after the loop has stopped.
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    EXPECT_TRUE(scenario.Completed());
    // An ASSERT, because last() must not be called on an empty list.
    ASSERT_FALSE(boxes.Texts.isEmpty());
    EXPECT_EQ(boxes.Texts.last(), Invalid_Stop_Record);
}

TEST_F(Acquisition, Set_Zero_Moves_dBr_From_The_Next_Pass)
{
    // This signal gives -5.16 dBm into 50 ohms, which the click on Zero makes the reference. Into
    // 75 ohms the same voltage is -6.92 dBm, so dBr must then show -6.92 + 5.16 = -1.76.
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "19753", "--range", "3"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Scenario scenario;
    scenario.Wait_Until("a reading", [] { return Showing(Main_Form->dBr_Value_Label, "-5.16 dBr"); })
        .Then([] { QTest::mouseClick(Main_Form->Zero_Button, Qt::LeftButton); })
        .Wait_Until("zero dBr", [] { return Showing(Main_Form->dBr_Value_Label, "+0.00 dBr"); })
        .Then([] { Main_Form->Impedance_ComboBox->setCurrentIndex(1); })  // 75 ohms
        .Wait_Until("the new impedance", [] { return Showing(Main_Form->dBm_Value_Label, "-6.92 dBm"); })
        .Then([] { EXPECT_EQ(Main_Form->dBr_Value_Label->text(), "-1.76 dBr"); })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    EXPECT_TRUE(scenario.Completed());
    // The zero is kept in full precision, not as the two decimals on the label, and the later
    // change of impedance leaves it alone.
    EXPECT_NEAR(Main_Form->Zero_dBm, -5.159173, 1e-6);
}

TEST_F(Acquisition, A_Record_That_Does_Not_Convert_Stops_The_Loop_For_Good)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "100", "--range", "4"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Scenario scenario;
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 100; }).Until_Quiet(meter).Then([&] {
        // The meter is quiet by now, so these bytes do not run into a regular record. The doubled
        // backslashes send the escapes as text, and the meter turns them into a real line end, as
        // the raw label shows below. No Stop_Loop follows, since this record itself ends the loop.
        meter.Command("raw 12345,x\\r\\n");
    });
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    ASSERT_FALSE(boxes.Texts.isEmpty());
    // Only the start is compared, because the box goes on after the blank line.
    EXPECT_TRUE(boxes.Texts.last().startsWith("\"x\" is an invalid integer.\n\n"));
    // The count converted before the range failed.
    EXPECT_EQ(Main_Form->ADC_Value, 12345);
    // The raw text is shown even though its record failed, so the user can see what stopped the
    // loop.
    EXPECT_EQ(Main_Form->Raw_Rx_Data_Label->text(), "ADC,RANGE: 12345,x\r\n");

    // Stopped: the port stays open, nothing reads it, Connect stays disabled.
    meter.Command("resume");
    // At 20 records a second this leaves time for about ten records, and a loop that still read
    // would have replaced the label.
    QTest::qWait(500);
    EXPECT_EQ(Main_Form->Raw_Rx_Data_Label->text(), "ADC,RANGE: 12345,x\r\n");
    EXPECT_TRUE(Main_Form->Meter_Serial.Active());
    EXPECT_FALSE(Main_Form->Connect_Button->isEnabled());
    EXPECT_FALSE(Main_Form->Serial_Port_Edit->isEnabled());
    EXPECT_TRUE(Main_Form->Calibrate_Button->isEnabled());
}

TEST_F(Acquisition, A_Record_Sent_Byte_By_Byte_Is_Read_Whole)
{
    // One character time at 115200 bit/s between bytes, as a plain UART
    // delivers them. A record cut in two would stop the loop with an error.
    Meter_Stand_In meter("meter", {"--rate", "40", "--range", "4", "--byte-gap-us", "87"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    // At 40 records a second this takes at least five seconds.
    constexpr long long Records_Awaited = 200;
    long long sent = 0;
    Scenario scenario;
    scenario.Wait_Until("a first record", [] { return Main_Form->ADC_Value != 0; })
        .Wait_Until("the meter to send " + std::to_string(Records_Awaited) + " records byte by byte",
                    [&] {
                        // Checked at every poll. The count is not fixed in this test, so only the
                        // range and the line end are known beforehand.
                        EXPECT_TRUE(Main_Form->Raw_Rx_Data_Label->text().endsWith(",4\r\n"));
                        sent = meter.Records_Sent();
                        return sent >= Records_Awaited;
                    })
        // Every one of them read before the boxes are counted.
        .Until_Quiet(meter)
        .Then([&] { EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(" | ").toStdString(); })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter, 30000);
    EXPECT_TRUE(scenario.Completed());
    EXPECT_GE(sent, Records_Awaited);
    ASSERT_EQ(boxes.Texts.size(), 1);  // only the stop
    EXPECT_EQ(boxes.Texts[0], Invalid_Stop_Record);
}

TEST_F(Acquisition, A_Silent_Or_Vanished_Meter_Keeps_The_Windows_Live_And_Readings_Resume)
{
    // Held by pointer so that a step can destroy the meter during the run and a later one can
    // start another. Both get the same name, as the form is not given a second path.
    auto meter = std::make_unique<Meter_Stand_In>(
        "meter", std::vector<std::string>{"--rate", "20", "--fixed", "--count", "16000", "--range", "4"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter->Path()));
    Scenario scenario;
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 16000; })
        .Then([&] { meter->Command("silent"); })
        // Handlers still run while the loop waits for the meter.
        .Then([] { QTest::mouseClick(Main_Form->Zero_Button, Qt::LeftButton); })
        .Wait_Until("the zero taken while silent", [] { return Main_Form->Zero_dBm > 13.0; })
        .Then([&] { meter.reset(); })
        .Pause("a while with the meter gone", 1500)
        .Then([&] {
            // The count differs from the first meter's, so an ADC_Value of 8000 can only come from
            // a record read after the return.
            meter = std::make_unique<Meter_Stand_In>(
                "meter", std::vector<std::string>{"--rate", "20", "--fixed", "--count", "8000", "--range", "4"});
        })
        .Wait_Until("readings from the meter that came back", [] { return Main_Form->ADC_Value == 8000; })
        .Stop_Loop([&]() -> Meter_Stand_In& { return *meter; });
    // No meter is passed, because a pointer taken now would dangle after the reset. For the same
    // reason Stop_Loop gets a function that looks up the current meter when it is called.
    scenario.Run_By_Clicking(Main_Form->Connect_Button, nullptr);
    EXPECT_TRUE(scenario.Completed());
    ASSERT_FALSE(boxes.Texts.isEmpty());
    EXPECT_EQ(boxes.Texts.last(), Invalid_Stop_Record);
}

}  // namespace
