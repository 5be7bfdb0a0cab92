/*
 * Turns one reading into one finished output line: csv goes straight to the data file's record
 * builder and ignores the extras, jsonl reopens the reading's object to add them.
 */
#include "log/line_format.h"

#include "app/core/number_text.h"
#include "output/core/data_line.h"

std::string Format_Log_Line(Line_Format format, const Readouts& readouts, const Readout_Inputs& inputs,
                            const Local_Time& now, const Line_Extras& extras)
{
    if (format == Line_Format::Csv)
        return Build_Output_Record(readouts.captions, inputs.adc_value, inputs.range_value, now) + '\n';
    // The reading's own object, then what the line says beyond it.
    std::string line = Reading_Json(readouts, inputs, now);
    // Takes off the closing brace so more members can follow; it goes back with the newline.
    line.pop_back();
    if (extras.averaged > 0)
        line += ",\"averaged\":" + std::to_string(extras.averaged);
    if (extras.offset_given)
        line += ",\"offset_dB\":" + Json_Number(Format_General_Number(extras.offset_db));
    if (extras.limit != nullptr)
        line += std::string(",\"limit\":\"") + extras.limit + '"';
    line += "}\n";
    return line;
}
