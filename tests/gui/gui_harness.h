#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class QTimer;
class QWidget;

// A fresh, empty working directory for one test; the application reads and
// writes its files there.
std::string Enter_Fresh_Directory();

// The meter simulator on a pseudo-terminal linked inside the working directory.
class Meter_Simulator {
public:
    explicit Meter_Simulator(const std::vector<std::string>& options = {}, const std::string& link = "meter");
    void Command(const std::string& line) { process_->Write_Line(line); }
    const std::string& Path() const { return path_; }
    void Stop() { process_.reset(); }

private:
    std::string path_;
    std::unique_ptr<Child_Process> process_;
};

// The transfer-port peer: what the application sends it comes back as lines.
class Transfer_Peer {
public:
    explicit Transfer_Peer(const std::string& link = "transfer");
    void Send(const std::string& escaped_text) { process_->Write_Line("send " + escaped_text); }
    // Any other command line, such as "flood N".
    void Command(const std::string& line) { process_->Write_Line(line); }
    // Everything received so far (escaped as the peer prints it), without waiting.
    std::string Received();
    // The peer's answers to the other commands ("sent N") are skipped.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<Child_Process> process_;
    std::string received_;
};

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
    // Adds the final step that ends the loop with a chunk that does not convert.
    Scenario& Stop_Loop(Meter_Simulator& meter);

    // Presses the button; returns when its handler returns. On a step that
    // never comes true, fails the test and stops the loop through the meter.
    void Run_By_Clicking(QWidget* button, Meter_Simulator* meter, int timeout_ms = 20000);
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

// A widget's text colour.
bool Is_Lit(const QWidget* lamp);
