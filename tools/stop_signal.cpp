/*
 * Turns the stop signals into a flag that callers can check: Block_Stop_Signals installs the
 * handler and hands back the mask under which a wait lets it run.
 */
#include "tools/stop_signal.h"

#include <initializer_list>

namespace {

// The handler may write only a type like this; nothing sets it back to 0.
volatile std::sig_atomic_t stop_requested = 0;

void On_Stop(int)
{
    stop_requested = 1;
}

}  // namespace

sigset_t Block_Stop_Signals()
{
    struct sigaction action {};
    action.sa_handler = On_Stop;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal_number, &action, nullptr);
        sigaddset(&stops, signal_number);
    }
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &stops, &previous);
    // Even when the parent had them blocked, the wait must let them through.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&previous, signal_number);
    return previous;
}

bool Stop_Requested()
{
    return stop_requested != 0;
}

void Ignore_Broken_Pipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}
