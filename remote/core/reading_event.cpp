#include "remote/core/reading_event.h"

#include <cmath>
#include <ctime>

#include "app/core/number_text.h"
#include "output/core/output_record.h"
#include "output/core/reading_json.h"
#include "remote/core/meter_state.h"

namespace {

Local_Time Local_Time_Of(double unix_seconds)
{
    const double whole = std::floor(unix_seconds);
    timespec moment{};
    moment.tv_sec = static_cast<time_t>(whole);
    moment.tv_nsec = static_cast<long>((unix_seconds - whole) * 1e9);
    return Local_Time_At(moment);
}

}  // namespace

std::string Reading_Event_Json(const Publisher_Summary& summary, double now_unix_seconds)
{
    const Readout_Inputs& inputs = summary.latest.inputs;
    const Readouts readouts = Compute_Readouts(inputs);
    std::string json = Reading_Json(readouts, inputs, Local_Time_Of(summary.latest_unix_seconds));
    json.pop_back();
    const Readout_Captions texts = Captions_Of(readouts);
    json += ",\"readouts\":{\"volts\":" + Json_String(texts.volts) + ",\"dBV\":" + Json_String(texts.dbv) +
            ",\"dBm\":" + Json_String(texts.dbm) + ",\"dBr\":" + Json_String(texts.dbr) + "}";
    json += ",\"meter\":" + Json_String(Meter_State_Text(Meter_State_Of(summary, now_unix_seconds)));
    const double age = now_unix_seconds - summary.latest_unix_seconds;
    json += ",\"age\":" + Format_Fixed(age > 0 ? age : 0.0, 3) + "}";
    return json;
}

std::string Meter_Event_Json(const Publisher_Summary& summary, double now_unix_seconds)
{
    return "{\"meter\":" + Json_String(Meter_State_Text(Meter_State_Of(summary, now_unix_seconds))) + "}";
}
