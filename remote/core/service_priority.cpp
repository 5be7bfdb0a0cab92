#include "remote/core/service_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void Serve_Below_The_Meter()
{
    // A nice value alone is not enough: a few busy clients on the same
    // machine, each answered at once, still crowd out the thread reading
    // the meter.
    const sched_param idle{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    }
}
