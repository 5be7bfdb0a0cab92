#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/stand_ins.h"
#include "tests/support/temporary_directory.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class QTimer;
class QWidget;

// Answers every modal message box, records its text, and presses OK.
class Box_Watcher {
public:
    Box_Watcher();
    ~Box_Watcher();
    QStringList Texts;

private:
    QTimer* timer_;
};

// Creates the four windows as start-up does (splash pause included).
void Start_Application();

// Steps that run while the acquisition loop (or any nested event loop)
// processes events. A tick that comes while a step is still running is
// skipped, so a step that opens a message box is not run twice.
class Scenario {
public:
    Scenario& Wait_Until(const std::string& what, std::function<bool()> condition);
    Scenario& Then(std::function<void()> action);
    // Lets the loop run on for a while, counted from when this step is reached.
    Scenario& Pause(const std::string& what, int milliseconds);
    // Stops the meter's records and waits until the application has read
    // every byte it sent, so the next bytes sent come as a chunk of their own.
    Scenario& Until_Quiet(Meter_Stand_In& meter);
    // Adds the final steps that end the loop with a chunk that does not convert.
    Scenario& Stop_Loop(Meter_Stand_In& meter);
    // The same for a meter that a step replaces: the steps ask for the meter
    // of the moment when they run.
    using Current_Meter = std::function<Meter_Stand_In&()>;
    Scenario& Until_Quiet(Current_Meter meter);
    Scenario& Stop_Loop(Current_Meter meter);

    // Presses the button; returns when its handler returns. On a step that
    // never comes true, or a stand-in's command that is not answered, fails
    // the test and stops the loop through the meter.
    void Run_By_Clicking(QWidget* button, Meter_Stand_In* meter, int timeout_ms = 20000);
    bool Completed() const { return next_ == steps_.size(); }

private:
    struct Step {
        std::string what;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool busy_ = false;
};

// Runs Qt's event processing until the condition holds or the time is up.
bool Process_Until(const std::function<bool()>& condition, int timeout_ms = 5000);

// A reading line of count 19753 on range 3 (the meter stand-in's usual
// record, uncalibrated), without its line end, at any date and time.
bool Is_Record_Of_19753_3(const std::string& line);

// Whether a lamp or a readout is lit, as it says itself.
bool Is_Lit(const QWidget* lamp_or_readout);
