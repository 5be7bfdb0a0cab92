#include "trend/core/data_line.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/number_text.h"
#include "trend/core/civil_time.h"

namespace {

// A cursor over one line. Every reader below takes exactly the text the meter
// program writes and nothing else, so that an accepted line is written back
// to the same text.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool At_End() const { return position_ == text_.size(); }
    char Peek() const { return At_End() ? '\0' : text_[position_]; }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++position_;
        return true;
    }
    bool Take(std::string_view word)
    {
        if (text_.substr(position_, word.size()) != word)
            return false;
        position_ += word.size();
        return true;
    }
    // Digits [min, max] of them; their value into `value`, their count returned (0 = none).
    int Digits(int min, int max, std::uint64_t& value)
    {
        int count = 0;
        value = 0;
        while (count < max && Is_Digit(Peek())) {
            value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
            ++position_;
            ++count;
        }
        return count >= min ? count : 0;
    }
    std::size_t Position() const { return position_; }
    std::string_view Text() const { return text_; }

    static bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

constexpr double Powers_Of_Ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// An unsigned decimal "0" or "1234", then, when `decimals` allows, "." and
// its digits. The nearest double is returned in `value`.
bool Unsigned_Decimal(Cursor& cursor, int min_decimals, int max_decimals, double& value, int& decimals)
{
    const std::size_t start = cursor.Position();
    std::uint64_t mantissa = 0;
    int significant = 0;  // digits taken into the mantissa, leading zeros apart
    bool first = true;
    bool leading_zero = false;
    while (Cursor::Is_Digit(cursor.Peek())) {
        if (leading_zero)
            return false;  // "05" is never written
        const char c = cursor.Peek();
        if (first && c == '0')
            leading_zero = true;
        first = false;
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            significant += mantissa != 0 ? 1 : 0;
        } else {
            ++significant;
        }
        cursor.Take(c);
    }
    if (first)
        return false;
    decimals = 0;
    if (cursor.Take('.')) {
        while (Cursor::Is_Digit(cursor.Peek())) {
            const char c = cursor.Peek();
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                significant += mantissa != 0 ? 1 : 0;
            } else {
                ++significant;
            }
            ++decimals;
            cursor.Take(c);
        }
        if (decimals == 0)
            return false;
    }
    if (decimals < min_decimals || decimals > max_decimals)
        return false;
    // Up to 15 digits the mantissa and the power of ten are exact doubles,
    // and one division rounds correctly to the nearest double.
    if (significant <= 15) {
        value = static_cast<double>(mantissa) / Powers_Of_Ten[decimals];
        return true;
    }
    const std::string_view digits = cursor.Text().substr(start, cursor.Position() - start);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// The volts text: "Nan", "+Inf", "-Inf", or an optional "-" and a decimal
// with 0 to 8 decimals ("0.12346", "7716", "-0.0625"); never a minus zero.
bool Volts_Field(Cursor& cursor, double& value, int& decimals)
{
    decimals = -1;
    if (cursor.Take("Nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (cursor.Take("+Inf")) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (cursor.Take("-Inf")) {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    const bool negative = cursor.Take('-');
    if (!Unsigned_Decimal(cursor, 0, 8, value, decimals))
        return false;
    if (negative) {
        if (value == 0)
            return false;
        value = -value;
    }
    return true;
}

// A dB text: a sign, then the value with exactly 2 decimals ("+3.52",
// "-18.17", "+0.00"), or "+Nan", "++Inf", "-Inf".
bool Decibel_Field(Cursor& cursor, double& value)
{
    if (cursor.Take("+Nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (cursor.Take("++Inf")) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (cursor.Take("-Inf")) {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    const bool negative = cursor.Take('-');
    if (!negative && !cursor.Take('+'))
        return false;
    int decimals = 0;
    if (!Unsigned_Decimal(cursor, 2, 2, value, decimals))
        return false;
    if (negative) {
        if (value == 0)
            return false;
        value = -value;
    }
    return true;
}

// A 32-bit integer as written: "-" for a negative value, no leading zeros.
bool Integer_Field(Cursor& cursor, std::int32_t& value)
{
    const bool negative = cursor.Take('-');
    if (cursor.Peek() == '0') {
        cursor.Take('0');
        value = 0;
        return !negative && !Cursor::Is_Digit(cursor.Peek());
    }
    std::uint64_t magnitude = 0;
    if (cursor.Digits(1, 10, magnitude) == 0 || Cursor::Is_Digit(cursor.Peek()))
        return false;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit)
        return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
    return true;
}

// 1 or 2 digits without a leading zero, within [min, max].
bool Short_Number(Cursor& cursor, int min, int max, int& value)
{
    if (cursor.Peek() == '0')
        return false;
    std::uint64_t digits = 0;
    if (cursor.Digits(1, 2, digits) == 0)
        return false;
    value = static_cast<int>(digits);
    return value >= min && value <= max;
}

// Exactly 2 digits within [0, max].
bool Two_Digits(Cursor& cursor, int max, int& value)
{
    std::uint64_t digits = 0;
    if (cursor.Digits(2, 2, digits) == 0)
        return false;
    value = static_cast<int>(digits);
    return value <= max;
}

// "14-12-25 09:05:07", or the date alone ("1-1-26") for 00:00:00, which is
// never written with its time. A two-digit year yy is 20yy.
bool Date_Time_Field(Cursor& cursor, std::int64_t& time_ms)
{
    Local_Time t;
    int year = 0;
    if (!Short_Number(cursor, 1, 31, t.day) || !cursor.Take('-') || !Short_Number(cursor, 1, 12, t.month) ||
        !cursor.Take('-') || !Two_Digits(cursor, 99, year))
        return false;
    t.year = 2000 + year;
    if (t.day > Days_In_Month(t.year, t.month))
        return false;
    if (cursor.Take(' ')) {
        if (!Two_Digits(cursor, 23, t.hour) || !cursor.Take(':') || !Two_Digits(cursor, 59, t.minute) ||
            !cursor.Take(':') || !Two_Digits(cursor, 59, t.second))
            return false;
        if (t.hour == 0 && t.minute == 0 && t.second == 0)
            return false;
    }
    time_ms = Civil_Ms(t);
    return true;
}

// The decimals the readout gives the volts on a range: 8 down to 0, and 2 on range 9.
int Usual_Volts_Decimals(std::int32_t range)
{
    if (range >= 0 && range <= 8)
        return 8 - range;
    return 2;
}

std::string Decibel_Text(double value)
{
    std::string text = Format_Fixed(value, 2);
    if (text.empty() || text.front() != '-')
        text.insert(text.begin(), '+');
    return text;
}

}  // namespace

std::optional<Data_Line> Parse_Data_Line(std::string_view text)
{
    Cursor cursor(text);
    Data_Line line;
    int decimals = -1;
    if (!Volts_Field(cursor, line.volts, decimals) || !cursor.Take(',') || !Decibel_Field(cursor, line.dbv) ||
        !cursor.Take(',') || !Decibel_Field(cursor, line.dbm) || !cursor.Take(',') ||
        !Decibel_Field(cursor, line.dbr) || !cursor.Take(',') || !Integer_Field(cursor, line.count) ||
        !cursor.Take(',') || !Integer_Field(cursor, line.range) || !cursor.Take(',') ||
        !Date_Time_Field(cursor, line.time_ms) || !cursor.At_End())
        return std::nullopt;
    line.volts_decimals = decimals >= 0 ? decimals : Usual_Volts_Decimals(line.range);
    return line;
}

double Value_Of(const Data_Line& line, Quantity quantity)
{
    switch (quantity) {
    case Quantity::Volts:
        return line.volts;
    case Quantity::dBV:
        return line.dbv;
    case Quantity::dBm:
        return line.dbm;
    case Quantity::dBr:
        return line.dbr;
    }
    return line.volts;
}

const char* Quantity_Name(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Volts:
        return "Volts";
    case Quantity::dBV:
        return "dBV";
    case Quantity::dBm:
        return "dBm";
    case Quantity::dBr:
        return "dBr";
    }
    return "Volts";
}

std::string Format_Data_Line(const Data_Line& line)
{
    std::string text = Format_Fixed(line.volts, line.volts_decimals);
    text += ',';
    text += Decibel_Text(line.dbv);
    text += ',';
    text += Decibel_Text(line.dbm);
    text += ',';
    text += Decibel_Text(line.dbr);
    text += ',';
    text += Format_Integer(line.count);
    text += ',';
    text += Format_Integer(line.range);
    text += ',';
    text += Format_Record_Date_Time(Civil_Of_Ms(line.time_ms));
    return text;
}
