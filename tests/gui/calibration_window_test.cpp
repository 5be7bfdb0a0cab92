// The calibration window while the meter is connected: captures, Apply, a
// bad reading, the close box, and what the readouts do afterwards.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/windows.h"
#include "calibration/calibrate_form.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/error_box_text.h"

namespace {

// Drives the main window and the calibration window together against a simulated meter, checking
// what captures, Apply and the close box do to the stored calibration and the readouts. Each test
// queues its steps on a Scenario; they run only once Run_By_Clicking presses Connect, so checks
// inside the steps see the windows while the reading loop is live. The forms are globals shared
// with the application, so SetUp starts it afresh in a new directory before each test.
class Calibration_Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        Enter_Fresh_Directory();
        Start_Application();
        // Starting with no settings file raises a message box of its own; dropping it lets the
        // tests count boxes from zero.
        boxes.Texts.clear();
    }

    // Presses a capture button; the chunk it should take is sent once the
    // capture waits for a record, which its button shows by staying down.
    static void Capture(QPushButton* button, Meter_Stand_In& meter, const std::string& chunk)
    {
        // The timer must be running before the click, because the click returns only when the
        // capture has its record: callers check Low_ADC and High_ADC straight afterwards.
        auto* sender = new QTimer(button);
        QObject::connect(sender, &QTimer::timeout, [sender, button, &meter, chunk] {
            if (!button->isDown())
                return;
            // Stopped before sending, so one capture gets exactly one chunk.
            sender->stop();
            sender->deleteLater();
            meter.Command("raw " + chunk);
        });
        sender->start(5);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        // keyClicks inserts into whatever the edit already holds, so leftover text would be joined
        // to the new.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    Box_Watcher boxes;
};

// The points (1000, 0.1) and (11000, 1.1) give a slope of 1.0 / 10000 = 0.0001 and an offset of
// 0.1 - 0.0001 * 1000 = 0.
TEST_F(Calibration_Window, Two_Captures_And_Apply_Put_The_Readouts_On_The_Calibration_Line)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "500", "--range", "3"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Scenario scenario;
    // The steady 500-count records must have ceased before the captures, or a capture could take
    // one of them instead of its own chunk.
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 500; })
        .Until_Quiet(meter)
        .Then([] { QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton); })
        .Wait_Until("the calibration window", [] { return Calibrate_Form->isVisible(); })
        .Then([&] {
            EXPECT_FALSE(Main_Form->isEnabled());
            EXPECT_EQ(Calibrate_Form->windowTitle(), "Two-Point Calibration");
            EXPECT_EQ(Calibrate_Form->m_Val_Label->text(), "0");
            EXPECT_EQ(Calibrate_Form->b_Val_Label->text(), "0");
            EXPECT_EQ(Calibrate_Form->Range_Val_Label->text(), "0");
            // Take the points in the "wrong" order: the line does not care.
            Capture(Calibrate_Form->Capture_High_Button, meter, "11000,3\\r\\n");
            // The doubled backslashes send the escapes as text in the command; the meter turns
            // them into a real CR and LF, as the label check below shows.
            Capture(Calibrate_Form->Capture_Low_Button, meter, "1000,3\\r\\n");
            EXPECT_EQ(Main_Form->Low_ADC, 1000);
            EXPECT_EQ(Main_Form->High_ADC, 11000);
            EXPECT_EQ(Main_Form->Raw_Rx_Data_Label->text(), "ADC,RANGE: 1000,3\r\n");
            Type(Calibrate_Form->Low_Display_Point_Edit, "0.1");
            // The blanks around the number are deliberate: the conversion has to accept them.
            Type(Calibrate_Form->High_Display_Point_Edit, " 1.1 ");
            QTest::mouseClick(Calibrate_Form->Apply_Button, Qt::LeftButton);
            EXPECT_FALSE(Calibrate_Form->isVisible());
            EXPECT_TRUE(Main_Form->isEnabled());
            EXPECT_TRUE(Main_Form->Calibrated);
            EXPECT_TRUE(Is_Lit(Main_Form->Calibrated_Label));
            // Compared without tolerance, so reordering the slope or offset arithmetic can fail
            // here through rounding alone.
            EXPECT_EQ(Main_Form->Cal_M, 0.0001);
            EXPECT_EQ(Main_Form->Cal_B, 0.0);
            EXPECT_EQ(Main_Form->Cal_Range, 3);
        })
        .Then([&] { meter.Command("raw 11000,3\\r\\n"); })
        .Wait_Until("the calibrated reading on its own range",
                    [] { return Main_Form->Calc_Value_Label->text() == "0.00110 V"; })
        .Then([&] { meter.Command("raw 11000,4\\r\\n"); })
        .Wait_Until("ten times as much one range up", [] { return Main_Form->Calc_Value_Label->text() == "0.0110 V"; })
        .Then([] { QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton); })
        .Wait_Until("the window again", [] { return Calibrate_Form->isVisible(); })
        .Then([] {
            EXPECT_EQ(Calibrate_Form->m_Val_Label->text(), "0.0001");
            EXPECT_EQ(Calibrate_Form->b_Val_Label->text(), "0");
            EXPECT_EQ(Calibrate_Form->Range_Val_Label->text(), "3");
            EXPECT_EQ(Calibrate_Form->pos(), QPoint(Main_Form->x(), Main_Form->y() + 300));
            Calibrate_Form->close();
            EXPECT_TRUE(Main_Form->isEnabled());
        })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    // Catches a run that ended early, whose remaining steps, and the checks in them, would have
    // been skipped silently.
    EXPECT_TRUE(scenario.Completed());
}

TEST_F(Calibration_Window, A_Reading_That_Is_Not_A_Number_Keeps_The_Window_Open)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "500", "--range", "4"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Scenario scenario;
    // The meter is left sending here, since the readouts checked at the end need a record that
    // arrives after Apply.
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 500; })
        .Then([] { QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton); })
        .Wait_Until("the calibration window", [] { return Calibrate_Form->isVisible(); })
        .Then([&] {
            Type(Calibrate_Form->Low_Display_Point_Edit, "1,5");
            Type(Calibrate_Form->High_Display_Point_Edit, "2");
            QTest::mouseClick(Calibrate_Form->Apply_Button, Qt::LeftButton);
            // Inside a step, ASSERT leaves only that lambda, not the test; it keeps the index
            // below from running past the list.
            ASSERT_EQ(boxes.Texts.size(), 1);
            EXPECT_EQ(boxes.Texts[0], QString::fromStdString(Error_Box_Text("\"1,5\" is an invalid float.")));
            EXPECT_TRUE(Calibrate_Form->isVisible());
            EXPECT_FALSE(Main_Form->isEnabled());
            EXPECT_FALSE(Main_Form->Calibrated);

            // Only the low reading had been taken when the high one failed.
            Type(Calibrate_Form->Low_Display_Point_Edit, "0.25");
            Type(Calibrate_Form->High_Display_Point_Edit, "");
            QTest::mouseClick(Calibrate_Form->Apply_Button, Qt::LeftButton);
            ASSERT_EQ(boxes.Texts.size(), 2);
            EXPECT_TRUE(boxes.Texts[1].startsWith("\"\" is an invalid float.\n\n"));
            EXPECT_EQ(Main_Form->Low_Reading, 0.25);
            // The slope is untouched because it is worked out only after both readings convert.
            EXPECT_EQ(Main_Form->Cal_M, 0.0);

            // No captures at all: equal counts give an infinite slope, without a word.
            Type(Calibrate_Form->Low_Display_Point_Edit, "0.1");
            Type(Calibrate_Form->High_Display_Point_Edit, "1.1");
            QTest::mouseClick(Calibrate_Form->Apply_Button, Qt::LeftButton);
            EXPECT_EQ(boxes.Texts.size(), 2);
            EXPECT_FALSE(Calibrate_Form->isVisible());
            EXPECT_TRUE(Main_Form->isEnabled());
            EXPECT_TRUE(Main_Form->Calibrated);
            // With both counts still 0, the slope is (1.1 - 0.1) / 0, which is infinity, and the
            // offset needs infinity * 0, which is NaN.
            EXPECT_EQ(Main_Form->Cal_M, std::numeric_limits<double>::infinity());
            // NaN compares unequal even to itself, so an equality check could not pass.
            EXPECT_TRUE(std::isnan(Main_Form->Cal_B));
        })
        .Wait_Until("the readouts of an undefined line", [] { return Main_Form->Calc_Value_Label->text() == "Nan V"; })
        .Then([] { EXPECT_EQ(Main_Form->dBV_Value_Label->text(), "+Nan dBV"); })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    EXPECT_TRUE(scenario.Completed());
}

TEST_F(Calibration_Window, The_Close_Box_Applies_Nothing_And_Keeps_The_Edits)
{
    Meter_Stand_In meter("meter", {"--rate", "20", "--fixed", "--count", "700", "--range", "2"});
    Main_Form->Serial_Port_Edit->setText(QString::fromStdString(meter.Path()));
    Scenario scenario;
    scenario.Wait_Until("a reading", [] { return Main_Form->ADC_Value == 700; })
        .Then([] { QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton); })
        .Wait_Until("the calibration window", [] { return Calibrate_Form->isVisible(); })
        .Until_Quiet(meter)
        .Then([&] {
            Capture(Calibrate_Form->Capture_Low_Button, meter, "123,2\\r\\n");
            Type(Calibrate_Form->Low_Display_Point_Edit, "0.5");
            Calibrate_Form->close();
            EXPECT_FALSE(Calibrate_Form->isVisible());
            EXPECT_TRUE(Main_Form->isEnabled());
            // A capture stores its count in the main form at once, so closing does not undo it;
            // only the line waits for Apply.
            EXPECT_EQ(Main_Form->Low_ADC, 123);
            EXPECT_FALSE(Main_Form->Calibrated);
            EXPECT_EQ(Main_Form->Cal_M, 0.0);
            // Sets the records going again after Until_Quiet, so the window is reopened with the
            // meter sending.
            meter.Command("resume");
        })
        .Then([] { QTest::mouseClick(Main_Form->Calibrate_Button, Qt::LeftButton); })
        .Wait_Until("the window again", [] { return Calibrate_Form->isVisible(); })
        .Then([] { EXPECT_EQ(Calibrate_Form->Low_Display_Point_Edit->text(), "0.5"); })
        .Stop_Loop(meter);
    scenario.Run_By_Clicking(Main_Form->Connect_Button, &meter);
    EXPECT_TRUE(scenario.Completed());
}

}  // namespace
