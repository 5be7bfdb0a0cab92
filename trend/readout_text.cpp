/*
 * Builds the short texts for times, readings and statistics, with no state shared between the
 * functions. Unit_For picks a unit by size; Reading_Text then keeps the decimals it is given,
 * while Computed_Text works out its own for six significant digits. The texts for points,
 * statistics, cursors and the pointer are put together from these two, so a change of format there
 * shows in all of them.
 */
#include "trend/readout_text.h"

#include <algorithm>
#include <cmath>

#include "app/core/number_text.h"
#include "output/core/date_time.h"

namespace {

// The file's own words for the values that are not numbers.
const char* Not_Finite_Text(double value)
{
    // Tested first because any comparison with a NaN is false: it would come out as "-Inf" below.
    if (std::isnan(value))
        return "Nan";
    return value > 0 ? "+Inf" : "-Inf";
}

// Decimals of a scaled value: those the unit takes off.
int Scaled_Decimals(int decimals, double scale)
{
    // The logarithm is how many places the point moves: 7 decimals in volts leave 1 in µV (7 - 6).
    // Rounding guards the cast against an inexact log10.
    return std::max(0, decimals - static_cast<int>(std::lround(std::log10(scale))));
}

}  // namespace

// The magnitude must not be negative, so callers pass std::fabs: -2 would fall through to µV.
Unit_Prefix Unit_For(Quantity quantity, double magnitude)
{
    if (quantity != Quantity::Volts)
        return {1, Quantity_Name(quantity)};
    // Zero would otherwise end up in µV.
    if (magnitude >= 1 || magnitude == 0 || !std::isfinite(magnitude))
        return {1, "V"};
    if (magnitude >= 1e-3)
        return {1e3, "mV"};
    return {1e6, "\u00b5V"};
}

std::string Reading_Text(double value, Quantity quantity, int volts_decimals)
{
    // Infinity and NaN have no size to choose a prefix by; the 1 passed here gives plain "V".
    if (!std::isfinite(value))
        return std::string(Not_Finite_Text(value)) + " " + Unit_For(quantity, 1).unit;
    const Unit_Prefix prefix = Unit_For(quantity, std::fabs(value));
    const int decimals = quantity == Quantity::Volts ? volts_decimals : 2;
    return Format_Fixed(value * prefix.scale, Scaled_Decimals(decimals, prefix.scale)) + " " + prefix.unit;
}

std::string Computed_Text(double value, Quantity quantity)
{
    if (!std::isfinite(value))
        return std::string(Not_Finite_Text(value)) + " " + Unit_For(quantity, 1).unit;
    const Unit_Prefix prefix = Unit_For(quantity, std::fabs(value));
    // The digits are counted after scaling: 0.123456 V becomes 123.456 mV, 3 digits before the
    // point and so 3 decimals. For 0.0012 dBm the count is -2, which gives 8 decimals. Zero is set
    // apart because its logarithm is minus infinity, which must not be cast to int.
    const double scaled = value * prefix.scale;
    // Six significant digits, in fixed form: digits before the point (none
    // or fewer than none below 1) take from the decimals.
    const int integer_digits = scaled == 0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(scaled)))) + 1;
    return Format_Fixed(scaled, std::clamp(6 - integer_digits, 0, 12)) + " " + prefix.unit;
}

std::string Point_Text(std::int64_t time_ms, double value, Quantity quantity, int volts_decimals, std::int32_t count,
                       std::int32_t range)
{
    return Format_Record_Date_Time(Civil_Of_Ms(time_ms)) + "  " + Reading_Text(value, quantity, volts_decimals) +
        "  count " + std::to_string(count) + "  range " + std::to_string(range);
}

std::string Statistics_Text(const Series::Statistics& statistics, Quantity quantity)
{
    const std::string not_finite =
        statistics.not_finite == 0 ? "" : "  " + std::to_string(statistics.not_finite) + " not finite";
    // Without points there is no minimum or mean to show, but the values that are not finite are
    // still reported.
    if (statistics.points == 0)
        return "0 points" + not_finite;
    return std::to_string(statistics.points) + (statistics.points == 1 ? " point" : " points") + "  min " +
        Computed_Text(statistics.min, quantity) + "  max " + Computed_Text(statistics.max, quantity) + "  mean " +
        Computed_Text(statistics.mean, quantity) + "  sd " + Computed_Text(statistics.stddev, quantity) + not_finite;
}

std::string Duration_Text(std::int64_t ms)
{
    const bool negative = ms < 0;
    // Negated as unsigned, since the lowest int64 has no positive counterpart.
    std::uint64_t left = negative ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    std::string text = negative ? "-" : "";
    if (left < 60'000)
        return text + Format_Fixed(static_cast<double>(left) / 1000.0, 3) + " s";
    const std::uint64_t days = left / 86'400'000;
    left %= 86'400'000;
    if (days > 0)
        text += std::to_string(days) + " d ";
    auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    text += two(left / 3'600'000) + ":" + two(left / 60'000 % 60) + ":" + two(left / 1000 % 60) + ".";
    // Adding 1000 and dropping the first digit keeps leading zeros: 5 becomes 1005, then "005".
    const std::string millis = std::to_string(1000 + left % 1000);
    return text + millis.substr(1);
}

std::string Pointer_Text(double time_ms, double value, Quantity quantity)
{
    // The pointer can lie between two milliseconds, so its time is rounded to the nearest.
    const auto t = static_cast<std::int64_t>(std::llround(time_ms));
    const Local_Time c = Civil_Of_Ms(t);
    const std::string millis = std::to_string(1000 + c.millisecond);
    return "pointer " + Format_Record_Date_Time(c) +
        (c.hour == 0 && c.minute == 0 && c.second == 0 ? " 00:00:00" : "") + "." + millis.substr(1) + "  " +
        Computed_Text(value, quantity);
}

std::string Cursor_Text(std::int64_t a_ms, std::int64_t b_ms, double value_a, double value_b,
                        const Series::Statistics& between, Quantity quantity)
{
    // Both differences are B less A, so they turn negative when B is earlier or lower. The unit
    // follows the difference, not the readings: 1.0012 V less 1 V shows in mV.
    return "A\u2192B  \u0394t " + Duration_Text(b_ms - a_ms) + "  \u0394 " +
        Computed_Text(value_b - value_a, quantity) + "  between: " + Statistics_Text(between, quantity);
}

std::string Time_Back_Text(std::size_t steps, std::size_t line, std::int64_t from_ms, std::int64_t to_ms)
{
    return "time steps back at line " + std::to_string(line) + ", from " +
        Format_Record_Date_Time(Civil_Of_Ms(from_ms)) + " to " + Format_Record_Date_Time(Civil_Of_Ms(to_ms)) +
        (steps > 1 ? "; " + std::to_string(steps) + " times in all" : "");
}
