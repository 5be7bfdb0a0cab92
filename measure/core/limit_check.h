#pragma once

#include <string_view>

// A level window: a reading below `lower` or above `upper` fails. The
// reading is compared as its text shows it, so -9.50 passes an upper limit
// of -9.5.
struct Level_Limits {
    double lower = 0.0;
    double upper = 0.0;
};

enum class Limit_Result { Pass, Low, High };

// A reading that is not a number (the dBV of a negative voltage) is no level
// at all and fails as below the window.
Limit_Result Check_Limits(double value, const Level_Limits& limits);

// "pass", "low", "high".
const char* Limit_Result_Name(Limit_Result result);

// The number a readout's text shows, without its unit: "+6.23", "-Inf",
// "++Inf" and "+Nan" alike.
double Value_Of_Readout_Text(std::string_view text);
