/*
 * Judges a level against a window and turns a readout's text back into a number. Text that does
 * not convert becomes NaN, which Check_Limits reports as Low.
 */
#include "measure/core/limit_check.h"

#include <cmath>
#include <limits>

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"

Limit_Result Check_Limits(double value, const Level_Limits& limits)
{
    // NaN compares false with both limits, so without its own test it would pass.
    if (std::isnan(value) || value < limits.lower)
        return Limit_Result::Low;
    if (value > limits.upper)
        return Limit_Result::High;
    return Limit_Result::Pass;
}

const char* Limit_Result_Name(Limit_Result result)
{
    // In the order of the enumeration.
    static const char* const names[] = {"pass", "low", "high"};
    return names[static_cast<int>(result)];
}

double Value_Of_Readout_Text(std::string_view text)
{
    // "++Inf" becomes "+Inf" here, which the next test still accepts.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text == "Inf" || text == "+Inf")
        return std::numeric_limits<double>::infinity();
    try {
        return static_cast<double>(Parse_Float(text));
    } catch (const Conversion_Error&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}
