// What a screen reader's user meets, read over AT-SPI as Orca reads it: the
// name of every box, the state of the lamps and readouts, the Tab order.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tests/binary/controls.h"
#include "tests/binary/desktop_steps.h"
#include "tests/support/child_process.h"
#include "tests/support/text_lines.h"

namespace {

using namespace std::chrono_literals;

// A session bus of the test's own, on which the accessibility bus starts.
class Session_Bus {
public:
    // The nofork option keeps the daemon in the very process started here instead of a detached
    // one, and print-address=1 makes it write its address to standard output, where the
    // constructor reads it. No line within 20 seconds, or an empty one, throws, so a constructed
    // object has an address.
    Session_Bus() : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"})
    {
        const auto line = daemon_.Read_Line(20s);
        if (!line || line->empty())
            throw std::runtime_error("dbus-daemon gives no address");
        address_ = *line;
    }
    // In the NAME=value form that env takes. The helper and the program must both be given it, or
    // they would look for each other on different buses.
    std::string Variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

private:
    Child_Process daemon_;
    std::string address_;
};

// Each call runs the helper afresh, so an answer is a snapshot of that moment. A failed helper
// throws, which keeps an empty result apart from a failure.
std::vector<std::string> Ask(const Session_Bus& bus, const std::string& mode)
{
    int status = -1;
    const std::string out = Run_Command({"env", bus.Variable(), OSCAREL_ACCESSIBLE_TREE, mode, "oscarel"}, &status);
    if (status != 0)
        throw std::runtime_error("the accessibility bus gives no answer: " + out);
    return Lines_Of_Text(out);
}

// One object as the helper writes it: role|name|states|label.
struct Accessible_Object {
    std::string role, name, states, label;
    bool Has_State(const std::string& state) const
    {
        // The commas put round both sides make only whole states match: "sensitive" is not found
        // in "insensitive,visible", as it would be by a plain search.
        return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
    // What a screen reader says for it: its caption when a label names it.
    const std::string& Said() const { return label.empty() ? name : label; }
};

// Cuts the line at its bars, in the order of the pointers below. A line with fewer bars leaves the
// remaining fields empty, so "label|DATA SAVED|visible" has no caption and Said() falls back to
// the name.
Accessible_Object Object_Of(const std::string& line)
{
    Accessible_Object object;
    std::string* fields[] = {&object.role, &object.name, &object.states, &object.label};
    std::size_t start = 0;
    for (std::string* field : fields) {
        const std::size_t bar = line.find('|', start);
        *field = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return object;
}

std::vector<Accessible_Object> Tree(const Session_Bus& bus)
{
    std::vector<Accessible_Object> tree;
    for (const std::string& line : Ask(bus, "tree"))
        tree.push_back(Object_Of(line));
    return tree;
}

// The first object of that role that a screen reader calls so.
std::optional<Accessible_Object> Find(const std::vector<Accessible_Object>& tree, const std::string& role,
                                      const std::string& said)
{
    // A box that has both a caption and a name of its own is found under either.
    for (const Accessible_Object& object : tree)
        if (object.role == role && (object.Said() == said || object.name == said))
            return object;
    return std::nullopt;
}

// Serves the failure messages only: it shows what the boxes were called when the wanted one is
// missing.
std::string Boxes_In(const std::vector<Accessible_Object>& tree)
{
    std::string boxes;
    for (const Accessible_Object& object : tree)
        if (object.role == "text" || object.role == "spin button" || object.role == "combo box")
            boxes += "\n  " + object.role + " \"" + object.name + "\" labelled \"" + object.label + "\"";
    return boxes;
}

// The names Tab visits, pressed as many times as there are stops.
std::vector<std::string> Tab_Stops(const Session_Bus& bus, std::size_t count)
{
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < count; ++i) {
        Press_Keys("Tab");
        // The focus moves within the program's next turn of its event loop.
        std::string focused;
        // Up to 20 questions, 100 ms apart, for each press of Tab.
        for (int tries = 0; tries < 20; ++tries) {
            const auto answer = Ask(bus, "focus");
            focused = answer.empty() ? "" : Object_Of(answer.front()).Said();
            // The same name as at the last stop is taken to mean that the focus has not moved yet,
            // so neighbouring stops need different names.
            if (!focused.empty() && (visited.empty() || focused != visited.back()))
                break;
            std::this_thread::sleep_for(100ms);
        }
        // Recorded even when the tries ran out, be it empty or a repeat, so the result has one
        // entry per press and a stuck focus shows up in the comparison.
        visited.push_back(focused);
    }
    return visited;
}

// Tab goes round the window in this order, from wherever it starts.
void Expect_Tab_Round(const Session_Bus& bus, const std::vector<std::string>& order)
{
    // As many presses as stops make exactly one round. The order must not be empty, since front()
    // is read below.
    const std::vector<std::string> visited = Tab_Stops(bus, order.size());
    const auto first = std::find(order.begin(), order.end(), visited.front());
    // A failure here leaves this function only; the calling test goes on.
    ASSERT_NE(first, order.end()) << "Tab went to \"" << visited.front() << "\"";
    // Turns the expected order to begin where Tab landed: for A, B, C and a first stop B it
    // becomes B, C, A.
    std::vector<std::string> expected(first, order.end());
    expected.insert(expected.end(), order.begin(), first);
    EXPECT_EQ(visited, expected);
}

TEST(Screen_Reader, Every_Box_Has_Its_Caption_The_Lamps_Their_State_And_Tab_Reads_In_Order)
{
    // Declared before the program's run, so it is destroyed after it and the bus outlives the
    // program.
    Session_Bus bus;
    const std::string directory = Make_Working_Directory();
    Meter_Stand_In meter(directory + "/meter", {"--rate", "100", "--fixed", "--count", "16000"});
    // Calibrated: the CALIBRATED lamp lit, DATA SAVED dim.
    Write_File(directory + "/saved_settings.cfg", "0.0000625\n0\n4\n" + meter.Path() + "\n\n78\n67\n");
    // The second variable makes Qt offer its accessibility tree even though no screen reader has
    // announced itself on this new bus.
    Oscarel_Run run(directory, {"env", bus.Variable(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    run.Wait_Until_Started(false);

    std::vector<Accessible_Object> tree = Tree(bus);
    EXPECT_TRUE(Find(tree, "text", "Enter Serial Port")) << "the port box has no name; the boxes:" << Boxes_In(tree);
    EXPECT_TRUE(Find(tree, "combo box", "Impedance (Ohms)"))
        << "the impedance list is not named by its caption; the boxes:" << Boxes_In(tree);
    const auto calibrated = Find(tree, "label", "CALIBRATED");
    const auto saved = Find(tree, "label", "DATA SAVED");
    ASSERT_TRUE(calibrated && saved);
    EXPECT_TRUE(calibrated->Has_State("checked")) << "the lit CALIBRATED lamp: " << calibrated->states;
    EXPECT_FALSE(saved->Has_State("checked")) << "the dim DATA SAVED lamp: " << saved->states;
    // Before the first reading the readouts are dim: unavailable.
    const auto placeholder = Find(tree, "label", "---.-- dBm");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->Has_State("sensitive")) << placeholder->states;
    Expect_Tab_Round(
        bus, {"Impedance (Ohms)", "Set Zero dBr", "Enter Serial Port", "Connect to 8920A", "Output  Data...", "Exit"});

    const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);
    // Read again, since the earlier snapshot was taken before this window opened.
    tree = Tree(bus);
    EXPECT_TRUE(Find(tree, "spin button", "Saving Interval (Secs)"))
        << "the interval box has no name; the boxes:" << Boxes_In(tree);
    Expect_Tab_Round(bus,
                     {"Select File...", "Saving Interval (Secs)", "Enable Data Saving to File", "Enter Serial Port",
                      "Enable Data Transfer to Serial Port", "Enable Data Transfer to the Clipboard", "Accept"});
    Click(output_window, Output_Window::Accept_Button);
    ASSERT_TRUE(run.Wait_Until_No_Window(Output_Window::Title, 20s));

    // Connected, the program answers the bus between its passes.
    run.Connect(meter.Device());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::optional<Accessible_Object> reading;
    do {
        // The count of 16000 times the calibration's 0.0000625 is 1 V, which is 20 mW into 50
        // ohms, or +13.01 dBm.
        reading = Find(Tree(bus), "label", "+13.01 dBm");
        std::this_thread::sleep_for(100ms);
    } while (!(reading && reading->Has_State("sensitive")) && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(reading && reading->Has_State("sensitive")) << "the lit readouts are not available";

    const Window_Id calibration_window = run.Open_Window(Main_Window::Calibrate_Button, Calibration_Window::Title);
    tree = Tree(bus);
    EXPECT_TRUE(Find(tree, "text", "Enter Low-End 8920A Reading"))
        << "the low reading box has no name; the boxes:" << Boxes_In(tree);
    EXPECT_TRUE(Find(tree, "text", "Enter High-End 8920A Reading")) << "the high reading box has no name";
    Expect_Tab_Round(bus,
                     {"Enter Low-End 8920A Reading", "Capture Low-End ADC Value", "Enter High-End 8920A Reading",
                      "Capture High-End ADC Value", "Apply"});
    Close_Window(calibration_window);
    ASSERT_TRUE(run.Wait_Until_No_Window(Calibration_Window::Title, 20s));

    Click(run.Main_Window(), Main_Window::Exit_Button);
    // An empty optional, for a program still running after 20 seconds, differs from 0 and fails
    // just as another exit status does.
    EXPECT_EQ(run.Wait_For_End(20s), std::optional<int>(0));
}

}  // namespace
