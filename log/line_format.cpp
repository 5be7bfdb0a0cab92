#include "log/line_format.h"

#include "output/core/output_record.h"
#include "output/core/reading_json.h"

const char* const Csv_Header = "volts,dBV,dBm,dBr,count,range,date time\n";

std::string Format_Log_Line(Line_Format format, const Readouts& readouts, const Readout_Inputs& inputs,
                            const Local_Time& now)
{
    if (format == Line_Format::Csv)
        return Build_Output_Record(Captions_Of(readouts), inputs.adc_value, inputs.range_value, now) + '\n';
    return Reading_Json(readouts, inputs, now) + '\n';
}
