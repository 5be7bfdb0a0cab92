#include "log/line_format.h"

#include "output/core/data_line.h"

std::string Format_Log_Line(Line_Format format, const Readouts& readouts, const Readout_Inputs& inputs,
                            const Local_Time& now)
{
    if (format == Line_Format::Csv)
        return Build_Output_Record(readouts.captions, inputs.adc_value, inputs.range_value, now) + '\n';
    return Reading_Json(readouts, inputs, now) + '\n';
}
