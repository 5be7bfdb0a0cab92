#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/binary/oscarel_run.h"
#include "tests/binary/x_session.h"
#include "tests/support/stand_ins.h"

// Steps of a person at the desktop that the tests of the desktop's own
// faults share: the windows they open, the boxes they read.

namespace Output_Window_Controls {
constexpr Design_Rect File_Select_Button{58, 52, 96, 32};
constexpr Design_Rect Saving_Time_SpinEdit{65, 108, 79, 36};
}  // namespace Output_Window_Controls

inline const std::string File_Dialog_Title = "Select Data File";

// Pastes the text, as it stands, into whatever has the keyboard focus.
void Paste_Text(const std::string& text);
// Types into whatever has the keyboard focus; signs beyond ASCII are pasted.
void Enter_Text(const std::string& text);
// Types into the control in place of what it held.
void Type_Over(Window_Id window, const Design_Rect& control, const std::string& text);

// A settings file's text: uncalibrated, the two ports, the main window's place.
std::string Settings(const std::string& meter_port, const std::string& transfer_port, int top, int left);

// A fresh working directory with the meter stand-in in it, a settings file
// that names the meter's port (the text made from it), and the program
// started there and shown.
struct Meter_Session {
    Meter_Session(const std::vector<std::string>& meter_options,
                  const std::function<std::string(const std::string& meter_port)>& settings);
    const std::string directory;
    Meter_Stand_In meter;
    Oscarel_Run run;
    const Window_Id main_window;
};

// Types the meter's path and presses "Connect to 8920A".
void Connect_To_Meter(Oscarel_Run& run, const Meter_Stand_In& meter);

Window_Id Show_Output_Window(const Oscarel_Run& run);

// Picks a file in the output window's file dialog by typing its name.
void Choose_Data_File(const Oscarel_Run& run, Window_Id output_window, const std::string& typed_name);

// The text of the program's message box as a person copies it: a click in
// the text, Ctrl+A, Ctrl+C. Throws, saying what the program did instead,
// when no box comes within the time.
std::string Message_Box_Text(Oscarel_Run& run, std::chrono::seconds timeout = std::chrono::seconds(20));
// Answers the box with Return and waits until it has gone.
void Answer_Message_Box(Oscarel_Run& run);

// The clipboard's text once `wanted` holds for it.
std::optional<std::string> Clipboard_Once(const std::function<bool(const std::string&)>& wanted,
                                          std::chrono::seconds timeout = std::chrono::seconds(20));
// Ticks the transfer box (the settings file named the peer's port) and
// accepts the output window, so that the peer's "T" is answered.
void Answer_The_Peer(const Oscarel_Run& run);

// Whether the dBm readout comes to look so within 20 s.
bool Readout_Becomes(Window_Id main_window, Lamp_Look look);

// A whole record of count `count` with its CR LF.
bool Is_Record_Of_Count(const std::string& text, const std::string& count);
