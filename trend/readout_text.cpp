#include "trend/readout_text.h"

#include <charconv>
#include <cmath>

#include "output/core/date_time.h"
#include "trend/core/civil_time.h"

std::string Value_Text(double value, int digits)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

std::string Point_Text(std::int64_t time_ms, double value, Quantity quantity, std::int32_t count, std::int32_t range)
{
    return Format_Record_Date_Time(Civil_Of_Ms(time_ms)) + "  " + Value_Text(value) + " " + Quantity_Name(quantity) +
        "  count " + std::to_string(count) + "  range " + std::to_string(range);
}

std::string Statistics_Text(const Series::Statistics& statistics)
{
    const std::string not_finite =
        statistics.not_finite == 0 ? "" : "  " + std::to_string(statistics.not_finite) + " not finite";
    if (statistics.points == 0)
        return "0 points" + not_finite;
    return std::to_string(statistics.points) + (statistics.points == 1 ? " point" : " points") + "  min " +
        Value_Text(statistics.min, 6) + "  max " + Value_Text(statistics.max, 6) + "  mean " +
        Value_Text(statistics.mean, 6) + "  sd " + Value_Text(statistics.stddev, 6) + not_finite;
}

std::string Time_Back_Text(std::size_t steps, std::size_t line, std::int64_t from_ms, std::int64_t to_ms)
{
    return "time steps back at line " + std::to_string(line) + ", from " +
        Format_Record_Date_Time(Civil_Of_Ms(from_ms)) + " to " + Format_Record_Date_Time(Civil_Of_Ms(to_ms)) +
        (steps > 1 ? "; " + std::to_string(steps) + " times in all" : "");
}
