#include "remote/core/meter_state.h"

#include <chrono>

Meter_State Meter_State_Of(const Publisher_Summary& summary, double now_unix_seconds)
{
    if (!summary.meter_present)
        return summary.latest.sequence == 0 ? Meter_State::Not_Connected : Meter_State::Gone;
    // A meter just connected has not had its chance to speak yet.
    if (summary.latest.sequence == 0)
        return Meter_State::Connected;
    return now_unix_seconds - summary.latest_unix_seconds > Stale_After_Seconds ? Meter_State::Silent
                                                                                : Meter_State::Connected;
}

const char* Meter_State_Text(Meter_State state)
{
    switch (state) {
    case Meter_State::Not_Connected:
        return "not connected";
    case Meter_State::Connected:
        return "connected";
    case Meter_State::Silent:
        return "silent";
    case Meter_State::Gone:
        break;
    }
    return "gone";
}

double Unix_Seconds_Now()
{
    const std::chrono::duration<double> since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return since_epoch.count();
}
