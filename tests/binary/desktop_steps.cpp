/*
 * Drives the program's windows by clicks and key presses, in whole steps that tests can share. A
 * step that needs a window waits for it and throws when it does not come, while the polling checks
 * hand back an empty or false result for the test to judge. Keys go to whatever has the focus, so
 * a control is clicked before text is entered. Pasting and reading a message box share the one
 * clipboard and replace what it held.
 */
#include "tests/binary/desktop_steps.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/binary/controls.h"

namespace {

using namespace std::chrono_literals;

std::string Windows_On_Screen()
{
    std::string windows;
    for (const std::string& title : Viewable_Window_Titles())
        windows += " \"" + title + "\"";
    return windows;
}

// Writes the settings file and hands on the directory, so that it is there
// before the program starts.
std::string With_Settings_File(const std::string& directory, const std::string& text)
{
    Write_File(directory + "/saved_settings.cfg", text);
    return directory;
}

}  // namespace

// Seven lines, told apart by position alone: three zeros, the two ports, top, left. An empty
// transfer port still takes its line, so 78 and 67 stay the sixth and seventh.
std::string Settings(const std::string& meter_port, const std::string& transfer_port, int top, int left)
{
    return "0\n0\n0\n" + meter_port + "\n" + transfer_port + "\n" + std::to_string(top) + "\n" + std::to_string(left) +
        "\n";
}

// Members are initialised in the order the struct declares them, whatever the order here: the
// meter has to exist before its path goes into the settings, and the file before the program
// starts. Tests also unpack the struct by that order. Destruction runs backwards, so the run goes
// before its meter.
Meter_Session::Meter_Session(const std::vector<std::string>& meter_options,
                             const std::function<std::string(const std::string& meter_port)>& settings)
    : directory(Make_Working_Directory()),
      meter(directory + "/meter", meter_options),
      run(With_Settings_File(directory, settings(meter.Path()))),
      main_window(run.Wait_Until_Started(false))
{
}

void Enter_Text(const std::string& text)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass as below 0x80
    // without the cast.
    const bool on_the_keyboard =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (on_the_keyboard) {
        Type_Text(text);
        return;
    }
    // xdotool types a sign that no key carries by remapping a key for a
    // moment, and the program may read the key with the map of before. A
    // person pastes such a sign.
    Paste_Text(text);
}

void Paste_Text(const std::string& text)
{
    // The text travels as the argument $1, so the shell expands nothing in it, and printf adds no
    // line end. xclip stays behind to serve the selection; without the redirection it would keep
    // the inherited output open.
    Run_Command({"sh", "-c", "printf '%s' \"$1\" | xclip -selection clipboard -i >/dev/null 2>&1", "sh", text});
    // A paste before xclip owns the selection would insert the clipboard's former text.
    if (!Clipboard_Once([&](const std::string& held) { return held == text; }, 10s))
        throw std::runtime_error("xclip does not offer the text to paste");
    Press_Keys("ctrl+v");
}

void Type_Over(Window_Id window, const Design_Rect& control, const std::string& text)
{
    Click(window, control);
    Press_Keys("ctrl+a");
    Enter_Text(text);
}

void Connect_To_Meter(Oscarel_Run& run, const Meter_Stand_In& meter)
{
    Type_Over(run.Main_Window(), Main_Window::Serial_Port_Edit, meter.Path());
    run.Connect(meter.Device());
}

Window_Id Show_Output_Window(const Oscarel_Run& run)
{
    Click(run.Main_Window(), Main_Window::Save_Data_Button);
    const auto window = run.Wait_For_Window(Output_Window::Title, 20s);
    if (!window)
        throw std::runtime_error("the output window does not open; on the screen:" + Windows_On_Screen());
    Settled_Geometry(*window);
    return *window;
}

void Choose_Data_File(const Oscarel_Run& run, Window_Id output_window, const std::string& typed_name)
{
    Click(output_window, Output_Window_Controls::File_Select_Button);
    if (!run.Wait_For_Window(File_Dialog_Title, 20s))
        throw std::runtime_error("the file dialog does not open; on the screen:" + Windows_On_Screen());
    // The dialog opens with its file-name box focused and "Results.txt" in it.
    Press_Keys("ctrl+a");
    Enter_Text(typed_name);
    Press_Keys("Return");
    if (!run.Wait_Until_No_Window(File_Dialog_Title, 20s))
        throw std::runtime_error("the file dialog stays after Return");
}

std::string Message_Box_Text(Oscarel_Run& run, std::chrono::seconds timeout)
{
    const auto box = run.Wait_For_Window(Message_Box_Title, timeout);
    if (!box) {
        // Waits no time at all: it only asks whether the program has already ended, to give the
        // more telling message.
        if (const auto status = run.Wait_For_End(0ms))
            throw std::runtime_error("no message box: the program ended with status " + std::to_string(*status));
        throw std::runtime_error("no message box within the time; on the screen:" + Windows_On_Screen());
    }
    // The text's first line lies across the middle of the box, just below
    // its top margin; a click there puts the cursor in the text.
    const Screen_Rect area = Settled_Geometry(*box);
    // Click_At takes design pixels, so screen pixels are divided by the scale: at 1.5, a box 300
    // wide is clicked at 100 across, and 16 down becomes about 10.7.
    Click_At(*box, area.width / 2.0 / Display_Scale(), 16 / Display_Scale());
    Press_Keys("ctrl+a");
    Press_Keys("ctrl+c");
    const auto text = Clipboard_Once([](const std::string& copied) { return !copied.empty(); }, 10s);
    if (!text)
        throw std::runtime_error("the message box's text cannot be selected and copied");
    return *text;
}

void Answer_Message_Box(Oscarel_Run& run)
{
    Press_Keys("Return");
    if (!run.Wait_Until_No_Window(Message_Box_Title, 10s))
        throw std::runtime_error("the message box stays after Return");
}

std::optional<std::string> Clipboard_Once(const std::function<bool(const std::string&)>& wanted,
                                          std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The text returned is the very reading that was tested, not a second one that may have
        // changed meanwhile.
        if (const auto text = Read_Clipboard(); text && wanted(*text))
            return text;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

void Answer_The_Peer(const Oscarel_Run& run)
{
    const Window_Id output_window = run.Open_Window(Main_Window::Save_Data_Button, Output_Window::Title);
    Click(output_window, Output_Window::Send_Data_CheckBox_Tick);
    Click(output_window, Output_Window::Accept_Button);
    if (!run.Wait_Until_No_Window(Output_Window::Title, 20s))
        throw std::runtime_error("the output window stays after Accept");
}

bool Readout_Becomes(Window_Id main_window, Lamp_Look look)
{
    // The middle of the dBm readout, inside the bezel's outline.
    constexpr Design_Rect dBm_Readout_Text{200, 180, 180, 26};
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline)
        if (Look_Of_Lamp(main_window, dBm_Readout_Text) == look)
            return true;
    return false;
}

bool Is_Record_Of_Count(const std::string& text, const std::string& count)
{
    // volts,dBV,dBm,dBr,count,range,date time and CR LF
    std::size_t commas = 0;
    for (const char c : text)
        commas += c == ',';
    // Seven fields make six commas, so two records run together, with twelve, are refused. The
    // commas around the count keep 16000 from matching inside 116000.
    return commas == 6 && text.ends_with("\r\n") && text.find("," + count + ",") != std::string::npos;
}
