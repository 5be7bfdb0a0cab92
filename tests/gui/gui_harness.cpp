#include "tests/gui/gui_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

#include "app/lamp.h"
#include "app/main_form.h"
#include "app/splash_form.h"
#include "app/windows.h"
#include "calibration/calibrate_form.h"
#include "output/save_data_form.h"

std::string Enter_Fresh_Directory()
{
    char pattern[] = "/tmp/oscarel-gui-XXXXXX";
    const char* directory = mkdtemp(pattern);
    if (!directory || chdir(directory) != 0)
        throw std::runtime_error("cannot make a working directory");
    return directory;
}

namespace {

std::string Wait_For_Ready(Child_Process& process, const std::string& what)
{
    const auto line = process.Read_Line(std::chrono::seconds(10));
    if (!line || line->rfind("ready ", 0) != 0)
        throw std::runtime_error(what + " did not start");
    return line->substr(6);
}

std::string Absolute(const std::string& link)
{
    char here[4096];
    if (!getcwd(here, sizeof here))
        throw std::runtime_error("getcwd");
    return std::string(here) + "/" + link;
}

}  // namespace

Meter_Simulator::Meter_Simulator(const std::vector<std::string>& options, const std::string& link)
    : path_(Absolute(link))
{
    std::vector<std::string> argv{OSCAREL_METER_SIM, "--link", path_};
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = std::make_unique<Child_Process>(argv);
    Wait_For_Ready(*process_, "the meter simulator");
}

Transfer_Peer::Transfer_Peer(const std::string& link) : path_(Absolute(link))
{
    process_ = std::make_unique<Child_Process>(std::vector<std::string>{OSCAREL_TRANSFER_PEER, "--link", path_});
    Wait_For_Ready(*process_, "the transfer peer");
}

std::string Transfer_Peer::Received()
{
    while (const auto line = process_->Read_Line(std::chrono::milliseconds(0)))
        if (line->rfind("recv ", 0) == 0)
            received_ += line->substr(5);
    return received_;
}

Box_Watcher::Box_Watcher() : timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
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
    auto since = std::make_shared<QElapsedTimer>();
    return Wait_Until(what, [since, milliseconds] {
        if (!since->isValid())
            since->start();
        return since->elapsed() >= milliseconds;
    });
}

Scenario& Scenario::Stop_Loop(Meter_Simulator& meter)
{
    // A chunk holding a record and then the stop would be taken as the
    // record alone: let the meter fall silent first.
    Then([&meter] { meter.Command("silent"); });
    Pause("the meter to fall silent", 150);
    return Then([&meter] { meter.Command("raw stop,1\\r\\n"); });
}

void Scenario::Run_By_Clicking(QWidget* button, Meter_Simulator* meter, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    bool timed_out = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (busy_)
            return;
        busy_ = true;
        while (next_ < steps_.size()) {
            Step& step = steps_[next_];
            if (step.condition && !step.condition())
                break;
            ++next_;
            if (step.action)
                step.action();
        }
        if (next_ < steps_.size() && !timed_out && clock.elapsed() > timeout_ms) {
            timed_out = true;
            ADD_FAILURE() << "timed out waiting for: " << steps_[next_].what;
            std::fprintf(stderr, "timed out waiting for: %s\n", steps_[next_].what.c_str());
            next_ = steps_.size();
            if (meter)
                meter->Command("silent");
        }
        if (timed_out && meter && clock.elapsed() % 500 < 10)
            meter->Command("raw stop,1\\r\\n");
        // The loop cannot be left any other way: give up on the whole process.
        if (timed_out && clock.elapsed() > timeout_ms + 10000) {
            std::fprintf(stderr, "the acquisition loop did not stop\n");
            std::fflush(nullptr);
            _exit(1);
        }
        busy_ = false;
    });
    ticker.start(5);
    QTest::mouseClick(button, Qt::LeftButton);
    ticker.stop();
}

bool Process_Until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

bool Is_Lit(const QWidget* lamp)
{
    return Font_Colour(lamp) == Lamp_Lit;
}
