#pragma once

#include <cstdint>
#include <string>

#include "measure/core/readouts.h"
#include "output/core/date_time.h"

// The four readout captions as the labels show them, suffixes included.
struct Readout_Captions {
    std::string volts;  // "0.12346 V"
    std::string dbv;    // "-18.17 dBV"
    std::string dbm;
    std::string dbr;
};

// The captions the labels get from a set of readouts: a program without
// windows builds the same record from the same texts.
Readout_Captions Captions_Of(const Readouts& readouts);

// The numbers of the captions without their unit suffixes, signs as shown:
// "0.12346", "-18.17", "+19.24".
Readout_Captions Values_Of(const Readout_Captions& captions);

// The line naming the record's fields that a logger may write at the top of
// a data file (no line end); readers of data files know it.
inline constexpr char Output_Record_Header[] = "volts,dBV,dBm,dBr,count,range,date time";

// "0.12346,-18.17,-5.16,-5.16,19753,3,14-12-25 09:05:07" (no line end).
std::string Build_Output_Record(const Readout_Captions& captions, std::int32_t adc_value, std::int32_t range_value,
                                const Local_Time& now);
