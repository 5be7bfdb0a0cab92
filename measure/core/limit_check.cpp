#include "measure/core/limit_check.h"

#include <cmath>

Limit_Result Check_Limits(double value, const Level_Limits& limits)
{
    if (std::isnan(value) || value < limits.lower)
        return Limit_Result::Low;
    if (value > limits.upper)
        return Limit_Result::High;
    return Limit_Result::Pass;
}

const char* Limit_Result_Name(Limit_Result result)
{
    switch (result) {
    case Limit_Result::Low:
        return "low";
    case Limit_Result::High:
        return "high";
    case Limit_Result::Pass:
        break;
    }
    return "pass";
}
