// The main window and the splash as start-up leaves them, and the generic error box.
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

#include "app/core/number_parse.h"
#include "app/design_scale.h"
#include "app/error_guard.h"
#include "app/main_form.h"
#include "app/shapes.h"
#include "app/splash_form.h"
#include "app/windows.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/error_box_text.h"

namespace {

// One expected control. The position and size are in unscaled design units; the test passes them
// through Scaled before comparing, so the table holds at whatever scale the screen gives.
struct Control_Row {
    const char* name;
    QWidget* widget;
    int left, top, width, height;
    const char* text;
    // When false, only the text and the position are checked, and the row's width and height go
    // unused.
    bool fixed_size;
};

// One expected readout. The design rectangle is the unclipped one, and the bezel is the shape it
// is cut to fit.
struct Readout_Row {
    const char* name;
    TReadout* readout;
    QWidget* bezel;
    QRect design;
    const char* text;
};

// Tries each widget class in turn, because QWidget itself has no text. A widget of another class
// gives an empty string, which fails against the table since every row there expects some text.
QString Text_Of(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    // For a list this is the chosen entry, so the row expecting "50" also checks which impedance
    // is selected after start-up.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return {};
}

// Labels and shapes are in the focus chain too, but Tab passes over them.
QWidget* Next_Tab_Stop(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    // The focus chain is a ring, so coming back to the starting widget ends the walk, and a lone
    // tab stop returns itself. Only the focus policy is looked at, not whether the widget is
    // enabled; that is why Calibrate_Button, disabled after start-up, still counts as a stop.
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

class Main_Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before start-up, which the tests expect to find no settings file.
        Enter_Fresh_Directory();
        Start_Application();
    }
    // As a member it is constructed before SetUp runs, so it is already watching when start-up
    // shows its message box.
    Box_Watcher boxes;
};

TEST_F(Main_Window, Controls_Stand_As_Designed_Scaled_To_The_Screen)
{
    const Control_Row rows[] = {
        {"Data_Received_Label", Main_Form->Data_Received_Label, 55, 93, 96, 19, "DATA RECEIVED", false},
        {"Connect_Button", Main_Form->Connect_Button, 171, 292, 129, 37, "Connect to 8920A", true},
        {"Calibrate_Button", Main_Form->Calibrate_Button, 337, 292, 129, 37, "Calibrate...", true},
        {"Exit_Button", Main_Form->Exit_Button, 337, 356, 129, 37, "Exit", true},
        {"Serial_Port_Edit", Main_Form->Serial_Port_Edit, 22, 294, 129, 36, "Enter serial port here", true},
        {"Save_Data_Button", Main_Form->Save_Data_Button, 171, 356, 129, 37, "Output  Data...", true},
        {"Data_Saved_Label", Main_Form->Data_Saved_Label, 153, 93, 76, 19, "DATA SAVED", false},
        {"Calibrated_Label", Main_Form->Calibrated_Label, 238, 93, 78, 19, "CALIBRATED", false},
        {"Zero_Button", Main_Form->Zero_Button, 76, 220, 92, 30, "Set Zero dBr", true},
        {"Impedance_ComboBox", Main_Form->Impedance_ComboBox, 75, 181, 93, 31, "50", true},
        {"Label1", Main_Form->Label1, 64, 162, 117, 19, "Impedance (Ohms)", false},
        {"Label6", Main_Form->Label6, 38, 276, 98, 19, "Enter Serial Port", false},
    };
    EXPECT_EQ(Main_Form->windowTitle(), "Oscarel");
    EXPECT_EQ(Main_Form->size(), QSize(Scaled(491), Scaled(409)));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(Main_Form->minimumSize(), Main_Form->maximumSize());
    EXPECT_FALSE(Main_Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Main_Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    for (const Control_Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = row.widget;
        EXPECT_EQ(Text_Of(widget), QString::fromUtf8(row.text));
        EXPECT_EQ(widget->pos(), QPoint(Scaled(row.left), Scaled(row.top)));
        if (row.fixed_size) {
            EXPECT_EQ(widget->size(), QSize(Scaled(row.width), Scaled(row.height)));
        }
    }
    // A readout covers what of its design rectangle lies inside its bezel,
    // and the raw record reaches from its corner to the bezel's edges.
    const Readout_Row readouts[] = {
        {"Calc_Value_Label", Main_Form->Calc_Value_Label, Main_Form->Bezel_Shape, {39, 23, 408, 79}, "-.-------V"},
        {"dBV_Value_Label", Main_Form->dBV_Value_Label, Main_Form->Bezel_Shape1, {179, 135, 224, 39}, "---.-- dBV"},
        {"dBm_Value_Label", Main_Form->dBm_Value_Label, Main_Form->Bezel_Shape1, {179, 174, 224, 39}, "---.-- dBm"},
        {"dBr_Value_Label", Main_Form->dBr_Value_Label, Main_Form->Bezel_Shape1, {179, 213, 224, 39}, "---.-- dBr"},
    };
    for (const Readout_Row& row : readouts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.readout->text(), QString::fromUtf8(row.text));
        // Takes one pixel off each side: a bezel of 100 by 50 at 0,0 leaves 98 by 48 at 1,1. The
        // readout must stay within that, clear of the outermost pixels.
        const QRect inside = row.bezel->geometry().adjusted(1, 1, -1, -1);
        EXPECT_EQ(
            row.readout->geometry(),
            Scaled_Rect(row.design.x(), row.design.y(), row.design.width(), row.design.height()).intersected(inside));
    }
    // QRect's bottomRight is the last pixel inside the rectangle, and the constructor from two
    // points counts its second point as inside too, so the expected rectangle ends exactly on the
    // inner edge.
    const QRect raw_inside = Main_Form->Bezel_Shape->geometry().adjusted(1, 1, -1, -1);
    EXPECT_EQ(Main_Form->Raw_Rx_Data_Label->text(), "ADC,RANGE: ----");
    EXPECT_EQ(Main_Form->Raw_Rx_Data_Label->geometry(),
              QRect(QPoint(Scaled(323), Scaled(92)), raw_inside.bottomRight()));

    EXPECT_FALSE(Main_Form->Calibrate_Button->isEnabled());
    EXPECT_TRUE(Main_Form->Connect_Button->isEnabled());
    EXPECT_TRUE(Main_Form->Serial_Port_Edit->isEnabled());
}

TEST_F(Main_Window, Impedance_List_Tab_Order_And_Readout_Fonts)
{
    QStringList items;
    for (int i = 0; i < Main_Form->Impedance_ComboBox->count(); ++i)
        items << Main_Form->Impedance_ComboBox->itemText(i);
    // Comparing the whole list catches a missing, extra or swapped entry alike.
    EXPECT_EQ(items,
              QStringList({"50", "75", "93", "110", "124", "135", "150", "300", "600", "900", "1000", "1200", "5000",
                           "10000"}));
    EXPECT_FALSE(Main_Form->Impedance_ComboBox->isEditable());

    // The reading order: down the window, left to right.
    const QList<QWidget*> order{Main_Form->Impedance_ComboBox, Main_Form->Zero_Button,      Main_Form->Serial_Port_Edit,
                                Main_Form->Connect_Button,     Main_Form->Calibrate_Button, Main_Form->Save_Data_Button,
                                Main_Form->Exit_Button};
    // Seven widgets give six neighbouring pairs. The step from Exit_Button back to the top is not
    // checked.
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(Next_Tab_Stop(order[i]), order[i + 1]) << i;

    for (TReadout* readout : {Main_Form->dBV_Value_Label, Main_Form->dBm_Value_Label, Main_Form->dBr_Value_Label}) {
        // QFontInfo tells which font is really in use, where font() tells only what was asked for,
        // so a substituted family shows up here.
        EXPECT_EQ(QFontInfo(readout->font()).family(), "Noto Sans Mono");
        EXPECT_DOUBLE_EQ(readout->font().pointSizeF(), 24.0);
        EXPECT_FALSE(Is_Lit(readout));
    }
    EXPECT_DOUBLE_EQ(Main_Form->Calc_Value_Label->font().pointSizeF(), 48.0);
}

TEST_F(Main_Window, Without_A_Settings_File_Start_Up_Says_So_And_Stays_Uncalibrated)
{
    // An assertion, because the next check reads the first entry and must not run on an empty
    // list.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0],
              "Error! Software cannot retrieve the previous settings and calibration values. "
              "Please perform calibration.");
    EXPECT_FALSE(Main_Form->Calibrated);
    EXPECT_FALSE(Is_Lit(Main_Form->Calibrated_Label));
    // Compared in plain screen pixels, without Scaled, unlike the window's size.
    EXPECT_EQ(Main_Form->pos(), QPoint(67, 78));
    EXPECT_EQ(Main_Form->Data_File_Name, "./Results.txt");
}

TEST_F(Main_Window, Splash_Is_Hidden_After_Start_Up_With_Its_Credits)
{
    ASSERT_NE(Splash_Form, nullptr);
    EXPECT_FALSE(Splash_Form->isVisible());
    EXPECT_TRUE(Splash_Form->windowFlags() & Qt::SplashScreen);
    EXPECT_TRUE(Splash_Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Splash_Form->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(Splash_Form->Label1->text(), "Oscarel");
    EXPECT_EQ(Splash_Form->Label2->text(), "Version " OSCAREL_VERSION);
    EXPECT_TRUE(Splash_Form->Label3->text().startsWith(QStringLiteral("By Quillon\nFévrier 2020\n")));
    EXPECT_EQ(Splash_Form->size(), QSize(Scaled(287), Scaled(159)));
}

// When, inside the program, the main window was shown and the splash hidden:
// the times at which the events happen, whatever the X server and a window
// manager then make of them.
class Show_And_Hide_Times : public QObject {
public:
    // Each stays empty until its event comes, and the first time is kept if the event comes again.
    std::optional<std::chrono::steady_clock::time_point> main_shown, splash_hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto now = std::chrono::steady_clock::now();
        // A filter on the application sees the events of all its widgets, so the object's name
        // picks out the right window.
        if (event->type() == QEvent::Show && watched->objectName() == "Main_Form" && !main_shown)
            main_shown = now;
        if (event->type() == QEvent::Hide && watched->objectName() == "Splash_Form" && !splash_hidden)
            splash_hidden = now;
        // False lets the event go on to its widget, so watching does not alter start-up.
        return false;
    }
};

// Does not use the fixture, whose SetUp would have run start-up before the filter could be
// installed.
TEST(Start_Up, The_Splash_Stays_Two_Seconds_After_The_Main_Window_Is_Shown)
{
    Enter_Fresh_Directory();
    // Start-up in a fresh directory opens a modal box, which would wait for an answer without
    // this.
    Box_Watcher boxes;
    Show_And_Hide_Times times;
    qApp->installEventFilter(&times);
    Start_Application();
    qApp->removeEventFilter(&times);
    // Both times must be present before they are subtracted, as reading an empty optional is
    // undefined.
    ASSERT_TRUE(times.main_shown) << "the main window was never shown";
    ASSERT_TRUE(times.splash_hidden) << "the splash was never hidden";
    // Only a lower bound: 2.1 seconds passes and 1.9 fails, while a slow machine cannot fail the
    // test.
    EXPECT_GE(*times.splash_hidden - *times.main_shown, std::chrono::milliseconds(2000));
}

TEST_F(Main_Window, An_Escaping_Error_Shows_The_Generic_Box_And_Abandons_The_Handler)
{
    // Drops the settings message from start-up, so that the count below covers only the two errors
    // raised here.
    boxes.Texts.clear();
    bool finished = false;
    // Parse_Integer throws on "x", so the assignment after it is never reached. Run_Guarded
    // catches the error, shows the box and returns normally, which lets the test carry on.
    Run_Guarded([&] {
        (void)Parse_Integer("x");
        finished = true;
    });
    // This message brings its own full stop. The check below wants a blank line straight after it,
    // so a second full stop would fail.
    Run_Guarded([] { throw std::runtime_error("Already ends."); });
    EXPECT_FALSE(finished);
    ASSERT_EQ(boxes.Texts.size(), 2);
    EXPECT_EQ(boxes.Texts[0], QString::fromStdString(Error_Box_Text("\"x\" is an invalid integer.")));
    EXPECT_TRUE(boxes.Texts[1].startsWith("Already ends.\n\n"));
}

}  // namespace
