/*
 * Names the meter's state from a summary and turns it into fixed text.
 */
#include "remote/core/meter_state.h"

Meter_State Meter_State_Of(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    // A closed port wins over a still fresh reading: the state is Gone once anything was read,
    // else Not_Connected.
    if (!summary.port_open)
        return summary.latest.sequence == 0 ? Meter_State::Not_Connected : Meter_State::Gone;
    return Is_Fresh(summary, now) ? Meter_State::Connected : Meter_State::Silent;
}

const char* Meter_State_Text(Meter_State state)
{
    // In the order of the states.
    static constexpr const char* Texts[] = {"not connected", "connected", "silent", "gone"};
    return Texts[static_cast<int>(state)];
}
