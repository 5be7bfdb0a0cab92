/*
 * Builds the JSON for HTTP clients from one summary, extending the object of Reading_Json with the
 * shown texts, the meter's state and the age.
 */
#include "remote/core/reading_event.h"

#include "app/core/number_text.h"
#include "output/core/reading_json.h"
#include "remote/core/meter_state.h"

std::string Reading_Event_Json(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    const Readout_Inputs& inputs = summary.latest.inputs;
    const Readouts readouts = Compute_Readouts(inputs);
    std::string json = Reading_Json(readouts, inputs, summary.latest.taken);
    // Takes off the closing brace so that more members can follow; the last line of the object
    // puts it back.
    json.pop_back();
    const Readout_Texts& texts = readouts.captions;
    json += ",\"readouts\":{\"volts\":" + Json_String(texts.volts) + ",\"dBV\":" + Json_String(texts.dbv) +
        ",\"dBm\":" + Json_String(texts.dbm) + ",\"dBr\":" + Json_String(texts.dbr) + "}";
    json += ",\"meter\":" + Json_String(Meter_State_Text(Meter_State_Of(summary, now)));
    const double age = Reading_Age_Seconds(summary, now).value_or(0.0);
    // A `now` taken before the reading gives a negative age, which is written as 0.000.
    json += ",\"age\":" + Format_Fixed(age > 0 ? age : 0.0, 3) + "}";
    return json;
}

std::string Meter_Event_Json(const Publisher_Summary& summary, std::chrono::steady_clock::time_point now)
{
    return "{\"meter\":" + Json_String(Meter_State_Text(Meter_State_Of(summary, now))) + "}";
}
