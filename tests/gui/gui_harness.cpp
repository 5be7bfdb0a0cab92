#include "tests/gui/gui_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "app/lamp.h"
#include "app/main_form.h"
#include "app/splash_form.h"
#include "app/windows.h"
#include "calibration/calibrate_form.h"
#include "output/save_data_form.h"

Box_Watcher::Box_Watcher() : timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The text is taken before the click, since the box may be gone once it has closed.
        Texts << box->text();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok)
            ok->click();
        else
            box->reject();
    });
    timer_->start(20);
}

Box_Watcher::~Box_Watcher()
{
    delete timer_;
}

void Start_Application()
{
    // Windows left by an earlier test go first, so that no state carries over. Deleting a null
    // pointer does nothing.
    delete Save_Data_Form;
    delete Calibrate_Form;
    delete Main_Form;
    delete Splash_Form;
    Create_Windows();
    Main_Form->show();
    Main_Form->raise();
    Main_Form->activateWindow();
    Process_Until([] { return Main_Form->isActiveWindow(); }, 2000);
}

Scenario& Scenario::Wait_Until(const std::string& what, std::function<bool()> condition)
{
    steps_.push_back({what, std::move(condition), {}});
    return *this;
}

Scenario& Scenario::Then(std::function<void()> action)
{
    steps_.push_back({"action", {}, std::move(action)});
    return *this;
}

Scenario& Scenario::Pause(const std::string& what, int milliseconds)
{
    // The clock is shared because std::function copies its lambda, and every copy must see the
    // same start. It starts at the first poll, not when the scenario is built: a 300 ms pause
    // reached after 5 s ends at about 5.3 s.
    auto since = std::make_shared<QElapsedTimer>();
    return Wait_Until(what, [since, milliseconds] {
        if (!since->isValid())
            since->start();
        return since->elapsed() >= milliseconds;
    });
}

Scenario& Scenario::Until_Quiet(Meter_Stand_In& meter)
{
    return Until_Quiet([&meter]() -> Meter_Stand_In& { return meter; });
}

Scenario& Scenario::Until_Quiet(Current_Meter meter)
{
    Then([meter] { meter().Start_Quiet(); });
    return Wait_Until("the application to read everything the meter sent",
                      [meter] { return meter().Has_Gone_Quiet(); });
}

Scenario& Scenario::Stop_Loop(Meter_Stand_In& meter)
{
    return Stop_Loop([&meter]() -> Meter_Stand_In& { return meter; });
}

Scenario& Scenario::Stop_Loop(Current_Meter meter)
{
    // A chunk holding a record and then the stop would be taken as the
    // record alone.
    Until_Quiet(meter);
    // The doubled backslashes put the escapes into the command spelled out as characters, not as
    // line-end bytes.
    return Then([meter] { meter().Command("raw stop,1\\r\\n"); });
}

void Scenario::Run_By_Clicking(QWidget* button, Meter_Stand_In* meter, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    bool timed_out = false;
    auto give_up = [&](const std::string& why) {
        timed_out = true;
        ADD_FAILURE() << why;
        std::fprintf(stderr, "%s\n", why.c_str());
        // Moving next_ to the end keeps later steps from acting on a run that has already failed.
        next_ = steps_.size();
    };
    // Nothing may be thrown through Qt's event dispatch.
    auto tell_meter = [&](const std::string& command) {
        try {
            if (meter)
                meter->Command(command);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (busy_)
            return;
        busy_ = true;
        try {
            while (next_ < steps_.size()) {
                Step& step = steps_[next_];
                // A step without a condition counts as ready, so one tick can run several steps. A
                // condition that is false ends the pass and is asked again on the next tick.
                if (step.condition && !step.condition())
                    break;
                ++next_;
                if (step.action)
                    step.action();
            }
        } catch (const std::exception& error) {
            give_up(error.what());
            tell_meter("silent");
        }
        // The limit covers the whole run, counted from just before the click, and not each step.
        if (next_ < steps_.size() && !timed_out && clock.elapsed() > timeout_ms) {
            give_up("timed out waiting for: " + steps_[next_].what);
            tell_meter("silent");
        }
        // One stop could arrive in the same chunk as a record and be lost, so it is repeated about
        // twice a second. Ticks 5 ms apart meet the 10 ms window, such as 20500 to 20509 ms, once
        // or twice.
        if (timed_out && clock.elapsed() % 500 < 10)
            tell_meter("raw stop,1\\r\\n");
        // The loop cannot be left any other way: give up on the whole process.
        if (timed_out && clock.elapsed() > timeout_ms + 10000) {
            std::fprintf(stderr, "the acquisition loop did not stop\n");
            std::fflush(nullptr);
            _exit(1);
        }
        busy_ = false;
    });
    ticker.start(5);
    // The click returns when the button's handler does, so the ticker has to be running before it.
    QTest::mouseClick(button, Qt::LeftButton);
    ticker.stop();
}

bool Process_Until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition comes before the clock, so one that already holds succeeds without any event
    // being processed.
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

bool Is_Record_Of_19753_3(const std::string& line)
{
    // The time is optional but a trailing "\r" does not match, so callers cut off "\r\n" first.
    static const QRegularExpression record(
        R"(^0\.12346,-18\.17,-5\.16,-5\.16,19753,3,\d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?$)");
    return record.match(QString::fromStdString(line)).hasMatch();
}

bool Is_Lit(const QWidget* lamp_or_readout)
{
    if (const auto* lamp = dynamic_cast<const TLamp_Label*>(lamp_or_readout))
        return lamp->Is_Lit();
    if (const auto* readout = dynamic_cast<const TReadout*>(lamp_or_readout))
        return readout->Is_Lit();
    // A null pointer fails both casts and is reported here too.
    ADD_FAILURE() << "neither a lamp nor a readout";
    return false;
}
