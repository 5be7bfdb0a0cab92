#include "output/core/output_record.h"

#include <cstddef>

#include "app/core/number_text.h"

namespace {

// The captions end in a unit suffix; a caption shorter than its suffix
// (never shown by the readouts, but cheap to survive) is cut to nothing.
std::string Without_Suffix(const std::string& caption, std::size_t suffix_length)
{
    if (caption.size() <= suffix_length) {
        return std::string();
    }
    return caption.substr(0, caption.size() - suffix_length);
}

}  // namespace

Readout_Captions Captions_Of(const Readouts& readouts)
{
    return Readout_Captions{readouts.volts_text, readouts.dbv_text, readouts.dbm_text, readouts.dbr_text};
}

Readout_Captions Values_Of(const Readout_Captions& captions)
{
    return Readout_Captions{Without_Suffix(captions.volts, 2), Without_Suffix(captions.dbv, 4),
                            Without_Suffix(captions.dbm, 4), Without_Suffix(captions.dbr, 4)};
}

std::string Build_Output_Record(const Readout_Captions& captions, std::int32_t adc_value, std::int32_t range_value,
                                const Local_Time& now)
{
    const Readout_Captions values = Values_Of(captions);
    std::string record = values.volts;
    record += ',';
    record += values.dbv;
    record += ',';
    record += values.dbm;
    record += ',';
    record += values.dbr;
    record += ',';
    record += Format_Integer(adc_value);
    record += ',';
    record += Format_Integer(range_value);
    record += ',';
    record += Format_Record_Date_Time(now);
    return record;
}
