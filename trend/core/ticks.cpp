#include "trend/core/ticks.h"

#include <cmath>
#include <limits>

#include "app/core/number_text.h"
#include "app/core/padded_digits.h"
#include "output/core/date_time.h"

namespace {

// ---- time ----------------------------------------------------------------

enum class Unit { Fixed, Month, Year };

struct Time_Step {
    Unit unit;
    std::int64_t amount;  // ms for Fixed, else months or years
};

constexpr std::int64_t Ms_Per_Week = 7 * Ms_Per_Day;
// 1970-01-05, the first Monday: weeks are counted from it.
constexpr std::int64_t Week_Origin = 4 * Ms_Per_Day;

constexpr Time_Step Time_Steps[] = {
    {Unit::Fixed, 1},
    {Unit::Fixed, 2},
    {Unit::Fixed, 5},
    {Unit::Fixed, 10},
    {Unit::Fixed, 20},
    {Unit::Fixed, 50},
    {Unit::Fixed, 100},
    {Unit::Fixed, 200},
    {Unit::Fixed, 500},
    {Unit::Fixed, 1 * Ms_Per_Second},
    {Unit::Fixed, 2 * Ms_Per_Second},
    {Unit::Fixed, 5 * Ms_Per_Second},
    {Unit::Fixed, 10 * Ms_Per_Second},
    {Unit::Fixed, 15 * Ms_Per_Second},
    {Unit::Fixed, 30 * Ms_Per_Second},
    {Unit::Fixed, 1 * Ms_Per_Minute},
    {Unit::Fixed, 2 * Ms_Per_Minute},
    {Unit::Fixed, 5 * Ms_Per_Minute},
    {Unit::Fixed, 10 * Ms_Per_Minute},
    {Unit::Fixed, 15 * Ms_Per_Minute},
    {Unit::Fixed, 30 * Ms_Per_Minute},
    {Unit::Fixed, 1 * Ms_Per_Hour},
    {Unit::Fixed, 2 * Ms_Per_Hour},
    {Unit::Fixed, 3 * Ms_Per_Hour},
    {Unit::Fixed, 6 * Ms_Per_Hour},
    {Unit::Fixed, 12 * Ms_Per_Hour},
    {Unit::Fixed, 1 * Ms_Per_Day},
    {Unit::Fixed, 2 * Ms_Per_Day},
    {Unit::Fixed, Ms_Per_Week},
    {Unit::Month, 1},
    {Unit::Month, 3},
    {Unit::Month, 6},
};

std::int64_t Ceil_Div(std::int64_t a, std::int64_t b)
{
    return -Floor_Div(-a, b);
}

// The index of the first whole unit (month or year since year 0) at or after t.
std::int64_t First_Unit_At_Or_After(std::int64_t t, Unit unit)
{
    const Local_Time c = Civil_Of_Ms(t);
    const bool exact_start = c.hour == 0 && c.minute == 0 && c.second == 0 && c.millisecond == 0 && c.day == 1 &&
        (unit == Unit::Month || c.month == 1);
    const std::int64_t index = unit == Unit::Month ? std::int64_t{c.year} * 12 + (c.month - 1) : c.year;
    return exact_start ? index : index + 1;
}

std::int64_t Last_Unit_At_Or_Before(std::int64_t t, Unit unit)
{
    const Local_Time c = Civil_Of_Ms(t);
    return unit == Unit::Month ? std::int64_t{c.year} * 12 + (c.month - 1) : c.year;
}

std::int64_t Unit_Start(std::int64_t index, Unit unit)
{
    Local_Time c;
    c.year = static_cast<int>(unit == Unit::Month ? Floor_Div(index, 12) : index);
    c.month = unit == Unit::Month ? static_cast<int>(index - Floor_Div(index, 12) * 12) + 1 : 1;
    c.day = 1;
    return Civil_Ms(c);
}

// The first and last tick index: a tick k sits at origin + k * amount for
// fixed steps, at unit index k * amount for months and years.
struct Tick_Range {
    std::int64_t first;
    std::int64_t last;
};

Tick_Range Range_For(const Time_Step& step, std::int64_t t0, std::int64_t t1)
{
    if (step.unit == Unit::Fixed) {
        const std::int64_t origin = step.amount == Ms_Per_Week ? Week_Origin : 0;
        return {Ceil_Div(t0 - origin, step.amount), Floor_Div(t1 - origin, step.amount)};
    }
    return {Ceil_Div(First_Unit_At_Or_After(t0, step.unit), step.amount),
            Floor_Div(Last_Unit_At_Or_Before(t1, step.unit), step.amount)};
}

std::int64_t Tick_Time(const Time_Step& step, std::int64_t k)
{
    if (step.unit == Unit::Fixed)
        return (step.amount == Ms_Per_Week ? Week_Origin : 0) + k * step.amount;
    return Unit_Start(k * step.amount, step.unit);
}

// Day and month as the data file writes them: "14-12", "5-3".
void Append_Day_Month(std::string& text, const Local_Time& c)
{
    text += std::to_string(c.day);
    text += '-';
    text += std::to_string(c.month);
}

enum class Label_Form { Milliseconds, Seconds, Minutes, Day_Seconds, Day_Minutes, Day, Date, Year };

// The longest a step can be: steps are chosen by the span's width, not by
// where the span lies, so that a moving view keeps its step.
std::int64_t Longest_Ms(const Time_Step& step)
{
    switch (step.unit) {
    case Unit::Fixed:
        return step.amount;
    case Unit::Month:
        return step.amount * 31 * Ms_Per_Day;
    case Unit::Year:
        return step.amount * 366 * Ms_Per_Day;
    }
    return step.amount;
}

// Steps of 1 to 9 ms show three decimals of the second, 10 to 90 two, 100 to 900 one.
int Decimals_For(std::int64_t step_ms)
{
    return step_ms < 10 ? 3 : step_ms < 100 ? 2 : 1;
}

std::string Time_Label(std::int64_t t, Label_Form form, std::int64_t step_ms)
{
    const Local_Time c = Civil_Of_Ms(t);
    std::string text;
    switch (form) {
    case Label_Form::Day_Seconds:
    case Label_Form::Day_Minutes:
        Append_Day_Month(text, c);
        text += ' ';
        [[fallthrough]];
    case Label_Form::Minutes:
    case Label_Form::Seconds:
    case Label_Form::Milliseconds:
        Append_Padded(text, c.hour, 2);
        text += ':';
        Append_Padded(text, c.minute, 2);
        if (form != Label_Form::Minutes && form != Label_Form::Day_Minutes) {
            text += ':';
            Append_Padded(text, c.second, 2);
        }
        if (form == Label_Form::Milliseconds) {
            const int decimals = Decimals_For(step_ms);
            std::string millis;
            Append_Padded(millis, c.millisecond, 3);
            text += '.';
            text += millis.substr(0, static_cast<std::size_t>(decimals));
        }
        break;
    case Label_Form::Day:
        Append_Day_Month(text, c);
        break;
    case Label_Form::Date:
        Append_Day_Month(text, c);
        text += '-';
        Append_Padded(text, ((c.year % 100) + 100) % 100, 2);
        break;
    case Label_Form::Year:
        text = std::to_string(c.year);
        break;
    }
    return text;
}

// The shortest form that reads well at the step and tells every tick apart.
Label_Form Form_For(const Time_Step& step, std::int64_t first, std::int64_t last)
{
    if (step.unit == Unit::Year)
        return Label_Form::Year;
    if (step.unit == Unit::Month)
        return Label_Form::Date;
    if (step.amount < Ms_Per_Second)
        return Label_Form::Milliseconds;
    if (step.amount < Ms_Per_Day) {
        const bool seconds = step.amount < Ms_Per_Minute;
        if (last - first >= Ms_Per_Day)
            return seconds ? Label_Form::Day_Seconds : Label_Form::Day_Minutes;
        return seconds ? Label_Form::Seconds : Label_Form::Minutes;
    }
    return Civil_Of_Ms(first).year == Civil_Of_Ms(last).year ? Label_Form::Day : Label_Form::Date;
}

// ---- values --------------------------------------------------------------

constexpr double Exact_Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int Max_Exact_Power = 22;
constexpr std::int64_t Max_Exact_Integer = std::int64_t{1} << 53;

// k * 10^e as the double nearest to that decimal: both factors exact, one rounding.
double Scaled(std::int64_t k, int e)
{
    if (e >= 0)
        return static_cast<double>(k) * Exact_Powers[e];
    return static_cast<double>(k) / Exact_Powers[-e];
}

// The decimal text of k * 10^e with max(0, -e) decimals, from integers only.
std::string Scaled_Text(std::int64_t k, int e)
{
    const bool negative = k < 0;
    std::string digits = std::to_string(negative ? -k : k);
    if (e >= 0) {
        if (k != 0)
            digits.append(static_cast<std::size_t>(e), '0');
    } else {
        const std::size_t decimals = static_cast<std::size_t>(-e);
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

}  // namespace

std::vector<Tick> Time_Ticks(std::int64_t t0_ms, std::int64_t t1_ms, int max_ticks)
{
    std::vector<Tick> ticks;
    if (t1_ms < t0_ms || max_ticks < 1)
        return ticks;
    // As many ticks as the span could hold at the step, wherever it lies.
    auto fits = [&](const Time_Step& step) {
        return (static_cast<double>(t1_ms) - static_cast<double>(t0_ms)) / static_cast<double>(Longest_Ms(step)) + 1 <=
            max_ticks;
    };
    Time_Step chosen{Unit::Year, 0};
    for (const Time_Step& step : Time_Steps) {
        if (fits(step)) {
            chosen = step;
            break;
        }
    }
    if (chosen.amount == 0) {
        // Years: 1, 2, 5, 10, 20, 50, ...
        for (std::int64_t scale = 1;; scale *= 10) {
            bool found = false;
            for (const std::int64_t m : {1, 2, 5}) {
                const Time_Step step{Unit::Year, m * scale};
                if (fits(step)) {
                    chosen = step;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    const Tick_Range range = Range_For(chosen, t0_ms, t1_ms);
    if (range.last < range.first)
        return ticks;
    const Label_Form form = Form_For(chosen, Tick_Time(chosen, range.first), Tick_Time(chosen, range.last));
    for (std::int64_t k = range.first; k <= range.last; ++k) {
        const std::int64_t t = Tick_Time(chosen, k);
        ticks.push_back(Tick{static_cast<double>(t), Time_Label(t, form, chosen.amount)});
    }
    return ticks;
}

std::vector<Tick> Value_Ticks(double lo, double hi, int max_ticks)
{
    std::vector<Tick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo || max_ticks < 1)
        return ticks;
    if (hi == lo) {
        ticks.push_back(Tick{lo, Format_General_Number(lo)});
        return ticks;
    }
    // Start a little below the step that would give max_ticks and go up.
    int e = static_cast<int>(std::floor(std::log10((hi - lo) / max_ticks))) - 1;
    for (;; ++e) {
        if (e > Max_Exact_Power || e < -Max_Exact_Power)
            return ticks;  // beyond any reading; no round labels to offer
        for (const std::int64_t m : {1, 2, 5}) {
            const double step = Scaled(m, e);
            const double first_guess = std::ceil(lo / step);
            const double last_guess = std::floor(hi / step);
            if (std::fabs(first_guess) * m >= Max_Exact_Integer || std::fabs(last_guess) * m >= Max_Exact_Integer)
                return ticks;  // the step is below the values' own resolution
            if (last_guess - first_guess + 1 > max_ticks)
                continue;
            std::int64_t first = static_cast<std::int64_t>(first_guess);
            std::int64_t last = static_cast<std::int64_t>(last_guess);
            // The guesses divided in floating point; the bounds are settled exactly.
            while (Scaled(first * m, e) < lo)
                ++first;
            while (Scaled((first - 1) * m, e) >= lo)
                --first;
            while (Scaled(last * m, e) > hi)
                --last;
            while (Scaled((last + 1) * m, e) <= hi)
                ++last;
            for (std::int64_t k = first; k <= last; ++k)
                ticks.push_back(Tick{Scaled(k * m, e), Scaled_Text(k * m, e)});
            return ticks;
        }
    }
}
