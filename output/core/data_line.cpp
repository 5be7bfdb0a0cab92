#include "output/core/data_line.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/core/number_text.h"

namespace {

// A cursor over one line. Every reader below takes exactly the text the meter
// program writes and nothing else, so that an accepted line is written back
// to the same text.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool At_End() const { return position_ == text_.size(); }
    char Peek() const { return At_End() ? '\0' : text_[position_]; }
    char Next() const { return position_ + 1 < text_.size() ? text_[position_ + 1] : '\0'; }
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
    void Skip(std::size_t count) { position_ += count; }
    std::string_view Text() const { return text_; }

    static bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

constexpr double Powers_Of_Ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// An unsigned decimal "0" or "1234", then, when `max_decimals` allows, "."
// and its digits. With `convert`, the nearest double is put in `value`;
// `zero` tells whether all its digits are 0.
[[gnu::always_inline]] inline bool Unsigned_Decimal(Cursor& cursor, int min_decimals, int max_decimals, bool convert,
                                                    double& value, int& decimals, bool& zero)
{
    const std::string_view text = cursor.Text();
    const std::size_t start = cursor.Position();
    std::size_t i = start;
    std::uint64_t mantissa = 0;
    auto digit_at = [&](std::size_t at) { return at < text.size() && Cursor::Is_Digit(text[at]); };
    if (!digit_at(i))
        return false;
    if (text[i] == '0') {
        ++i;
        if (digit_at(i))
            return false;  // "05" is never written
    } else {
        while (digit_at(i))
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i++] - '0');
    }
    const std::size_t integer_digits = i - start;
    decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digit_at(i)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i++] - '0');
            ++decimals;
        }
        if (decimals == 0)
            return false;
    }
    if (decimals < min_decimals || decimals > max_decimals)
        return false;
    cursor.Skip(i - start);
    zero = mantissa == 0 && integer_digits + static_cast<std::size_t>(decimals) <= 19;
    if (!convert)
        return true;
    // Up to 15 digits the mantissa and the power of ten are exact doubles,
    // and one division rounds correctly to the nearest double.
    if (integer_digits + static_cast<std::size_t>(decimals) <= 15) {
        value = static_cast<double>(mantissa) / Powers_Of_Ten[decimals];
        return true;
    }
    const char* const first = text.data() + start;
    const char* const last = text.data() + i;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// How a field writes not-a-number and the two infinities.
struct Special_Texts {
    std::string_view nan, plus_infinity, minus_infinity;
};

bool Special_Value(Cursor& cursor, const Special_Texts& texts, double& value)
{
    if (cursor.Take(texts.nan))
        value = std::numeric_limits<double>::quiet_NaN();
    else if (cursor.Take(texts.plus_infinity))
        value = std::numeric_limits<double>::infinity();
    else if (cursor.Take(texts.minus_infinity))
        value = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

// The digits after a sign already taken; a minus zero is refused, since it
// is written without the minus ("0", "+0.00").
[[gnu::always_inline]] inline bool Signed_Decimal(Cursor& cursor, bool negative, int min_decimals, int max_decimals,
                                                  bool convert, double& value, int& decimals)
{
    bool zero = false;
    if (!Unsigned_Decimal(cursor, min_decimals, max_decimals, convert, value, decimals, zero))
        return false;
    if (negative && zero)
        return false;
    if (negative)
        value = -value;
    return true;
}

[[gnu::always_inline]] inline bool Signed_Volts(Cursor& cursor, bool convert, double& value, int& decimals)
{
    const bool negative = cursor.Take('-');
    return Signed_Decimal(cursor, negative, 0, 8, convert, value, decimals);
}

// The volts text: "Nan", "+Inf", "-Inf", or an optional "-" and a decimal
// with 0 to 8 decimals ("0.12346", "7716", "-0.0625"); never a minus zero.
[[gnu::always_inline]] inline bool Volts_Field(Cursor& cursor, bool convert, double& value, int& decimals)
{
    decimals = -1;
    if (Cursor::Is_Digit(cursor.Peek()) || (cursor.Peek() == '-' && Cursor::Is_Digit(cursor.Next())))
        return Signed_Volts(cursor, convert, value, decimals);
    return Special_Value(cursor, {"Nan", "+Inf", "-Inf"}, value);
}

// A dB text: a sign, then the value with exactly 2 decimals ("+3.52",
// "-18.17", "+0.00"), or "+Nan", "++Inf", "-Inf".
[[gnu::always_inline]] inline bool Decibel_Field(Cursor& cursor, bool convert, double& value)
{
    if (Cursor::Is_Digit(cursor.Next())) {
        const bool negative = cursor.Take('-');
        if (!negative && !cursor.Take('+'))
            return false;
        int decimals = 0;
        return Signed_Decimal(cursor, negative, 2, 2, convert, value, decimals);
    }
    return Special_Value(cursor, {"+Nan", "++Inf", "-Inf"}, value);
}

// A 32-bit integer as written: "-" for a negative value, no leading zeros.
[[gnu::always_inline]] inline bool Integer_Field(Cursor& cursor, std::int32_t& value)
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
[[gnu::always_inline]] inline bool Short_Number(Cursor& cursor, int min, int max, int& value)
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
[[gnu::always_inline]] inline bool Two_Digits(Cursor& cursor, int max, int& value)
{
    const char tens = cursor.Peek(), ones = cursor.Next();
    if (!Cursor::Is_Digit(tens) || !Cursor::Is_Digit(ones))
        return false;
    cursor.Skip(2);
    value = (tens - '0') * 10 + (ones - '0');
    return value <= max;
}

// The date's day number, kept for the next line: a data file holds
// thousands of lines of one day, and the check and calendar arithmetic of
// a date need doing once for them all.
struct Date_Memo {
    char text[8] = {};           // zeros after the date
    unsigned char mask[8] = {};  // 0xff for each byte of the date
    std::size_t size = 0;
    std::int64_t days = 0;
};

thread_local Date_Memo Last_Date;

bool Date_Field(Cursor& cursor, std::int64_t& days)
{
    Date_Memo& memo = Last_Date;
    const std::string_view rest = cursor.Text().substr(cursor.Position());
    if (memo.size != 0 && rest.size() >= memo.size && std::memcmp(rest.data(), memo.text, memo.size) == 0 &&
        (rest.size() == memo.size || rest[memo.size] == ' ')) {
        cursor.Skip(memo.size);
        days = memo.days;
        return true;
    }
    const std::size_t start = cursor.Position();
    Local_Time t;
    int year = 0;
    if (!Short_Number(cursor, 1, 31, t.day) || !cursor.Take('-') || !Short_Number(cursor, 1, 12, t.month) ||
        !cursor.Take('-') || !Two_Digits(cursor, 99, year))
        return false;
    t.year = 2000 + year;
    if (t.day > Days_In_Month(t.year, t.month))
        return false;
    days = Days_From_Civil(t.year, t.month, t.day);
    memo.size = cursor.Position() - start;  // at most "31-12-99"
    std::memset(memo.text, 0, sizeof memo.text);
    std::memcpy(memo.text, cursor.Text().data() + start, memo.size);
    std::memset(memo.mask, 0, sizeof memo.mask);
    std::memset(memo.mask, 0xff, memo.size);
    memo.days = days;
    return true;
}

// "14-12-25 09:05:07", or the date alone ("1-1-26") for 00:00:00, which is
// never written with its time. A two-digit year yy is 20yy.
bool Date_Time_Field(Cursor& cursor, std::int64_t& time_ms)
{
    std::int64_t days = 0;
    if (!Date_Field(cursor, days))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (cursor.Take(' ')) {
        if (!Two_Digits(cursor, 23, hour) || !cursor.Take(':') || !Two_Digits(cursor, 59, minute) ||
            !cursor.Take(':') || !Two_Digits(cursor, 59, second))
            return false;
        if (hour == 0 && minute == 0 && second == 0)
            return false;
    }
    time_ms = days * Ms_Per_Day + hour * Ms_Per_Hour + minute * Ms_Per_Minute + second * Ms_Per_Second;
    return true;
}

// The decimals the readout gives the volts on a range, and 2 where a text
// of 0 to 8 decimals cannot come from the range.
int Usual_Volts_Decimals(std::int32_t range)
{
    const int decimals = Volts_Decimals(range);
    return decimals >= 0 && decimals <= 8 ? decimals : 2;
}

// The seven fields joined; `values` are the readouts' numbers.
std::string Joined_Fields(const Readout_Texts& values, std::int32_t count, std::int32_t range, const Local_Time& time)
{
    std::string line = values.volts;
    line += ',';
    line += values.dbv;
    line += ',';
    line += values.dbm;
    line += ',';
    line += values.dbr;
    line += ',';
    line += Format_Integer(count);
    line += ',';
    line += Format_Integer(range);
    line += ',';
    line += Format_Record_Date_Time(time);
    return line;
}

// Checks the whole line; converts the values `converted` names (all four
// when it is empty), leaving the others 0.
std::optional<Data_Line> Parse(std::string_view text, std::optional<Quantity> converted)
{
    const auto convert = [&](Quantity q) { return !converted || *converted == q; };
    Cursor cursor(text);
    Data_Line line;
    int decimals = -1;
    if (!Volts_Field(cursor, convert(Quantity::Volts), line.volts, decimals) || !cursor.Take(',') ||
        !Decibel_Field(cursor, convert(Quantity::dBV), line.dbv) || !cursor.Take(',') ||
        !Decibel_Field(cursor, convert(Quantity::dBm), line.dbm) || !cursor.Take(',') ||
        !Decibel_Field(cursor, convert(Quantity::dBr), line.dbr) || !cursor.Take(',') ||
        !Integer_Field(cursor, line.count) || !cursor.Take(',') || !Integer_Field(cursor, line.range) ||
        !cursor.Take(',') || !Date_Time_Field(cursor, line.time_ms) || !cursor.At_End())
        return std::nullopt;
    line.volts_decimals = decimals >= 0 ? decimals : Usual_Volts_Decimals(line.range);
    return line;
}

// The quick reading of the usual line, for big files: the same checks and
// the same arithmetic as above, on a copy of the line ended by a NUL that no
// field takes, so that no step asks where the text ends. It reads only
// numbers of at most 15 digits; for "Nan", the infinities, longer numbers and
// long lines it answers "unsure" and the careful reading above decides.
enum class Quick { Accepted, Refused, Unsure };

constexpr std::size_t Quick_Line_Max = 95;

// Reads digits while there are, up to `max` of them (more: unsure).
[[gnu::always_inline]] inline bool Quick_Digits(const char*& p, int max, std::uint64_t& value, int& count)
{
    while (Cursor::Is_Digit(*p)) {
        if (count == max)
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
        ++count;
    }
    return true;
}

// As Unsigned_Decimal from a digit, for at most 15 digits.
[[gnu::always_inline]] inline Quick Quick_Decimal(const char*& p, int min_decimals, int max_decimals,
                                                  std::uint64_t& mantissa, int& decimals)
{
    mantissa = 0;
    int digits = 0;
    if (*p == '0') {
        ++p;
        ++digits;
        if (Cursor::Is_Digit(*p))
            return Quick::Refused;
    } else if (!Quick_Digits(p, 15, mantissa, digits)) {
        return Quick::Unsure;
    }
    decimals = 0;
    if (*p == '.') {
        ++p;
        const int before = digits;
        if (!Quick_Digits(p, 15, mantissa, digits))
            return Quick::Unsure;
        decimals = digits - before;
        if (decimals == 0)
            return Quick::Refused;
    }
    return decimals < min_decimals || decimals > max_decimals ? Quick::Refused : Quick::Accepted;
}

// As Integer_Field, then the comma after it.
[[gnu::always_inline]] inline bool Quick_Integer(const char*& p, std::int32_t& value)
{
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t magnitude = 0;
    int digits = 0;
    if (*p == '0') {
        ++p;
        if (negative || Cursor::Is_Digit(*p))
            return false;
    } else if (!Quick_Digits(p, 10, magnitude, digits) || digits == 0) {
        return false;
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit || *p++ != ',')
        return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
    return true;
}

// As Decibel_Field for a number, then the comma after it.
[[gnu::always_inline]] inline Quick Quick_Decibel(const char*& p, bool convert, double& value)
{
    const char sign = *p;
    if ((sign != '+' && sign != '-') || !Cursor::Is_Digit(p[1]))
        return Quick::Unsure;
    ++p;
    std::uint64_t mantissa = 0;
    int decimals = 0;
    const Quick read = Quick_Decimal(p, 2, 2, mantissa, decimals);
    if (read != Quick::Accepted)
        return read;
    if (sign == '-' && mantissa == 0)
        return Quick::Refused;
    if (*p++ != ',')
        return Quick::Refused;
    if (convert)
        value = static_cast<double>(mantissa) / Powers_Of_Ten[2];
    if (sign == '-')
        value = -value;
    return Quick::Accepted;
}

// As Two_Digits.
[[gnu::always_inline]] inline bool Quick_Two_Digits(const char*& p, int max, int& value)
{
    if (!Cursor::Is_Digit(p[0]) || !Cursor::Is_Digit(p[1]))
        return false;
    value = (p[0] - '0') * 10 + (p[1] - '0');
    p += 2;
    return value <= max;
}

// As Date_Time_Field, when the date is the one read last; `end` is where
// the line ends.
[[gnu::always_inline]] inline Quick Quick_Date_Time(const char* p, const char* end, std::int64_t& time_ms)
{
    // The date's 8 bytes at most compared at once, the bytes past it masked off.
    const Date_Memo& memo = Last_Date;
    std::uint64_t date = 0, text = 0, mask = 0;
    std::memcpy(&date, memo.text, sizeof date);
    std::memcpy(&text, p, sizeof text);
    std::memcpy(&mask, memo.mask, sizeof mask);
    if (memo.size == 0 || (text & mask) != date)
        return Quick::Unsure;
    p += memo.size;
    int hour = 0, minute = 0, second = 0;
    if (*p == ' ') {
        ++p;
        if (!Quick_Two_Digits(p, 23, hour) || *p++ != ':' || !Quick_Two_Digits(p, 59, minute) || *p++ != ':' ||
            !Quick_Two_Digits(p, 59, second) || (hour == 0 && minute == 0 && second == 0))
            return Quick::Refused;
    }
    if (p != end)
        return Quick::Refused;
    time_ms = memo.days * Ms_Per_Day + hour * Ms_Per_Hour + minute * Ms_Per_Minute + second * Ms_Per_Second;
    return Quick::Accepted;
}

Quick Quick_Parse(std::string_view text, Quantity only, Data_Line& line)
{
    if (text.size() > Quick_Line_Max)
        return Quick::Unsure;
    // Zeros after the line, so that the date's comparison reads no more than is set.
    char copy[Quick_Line_Max + sizeof(Date_Memo::text)];
    std::memcpy(copy, text.data(), text.size());
    std::memset(copy + text.size(), 0, sizeof(Date_Memo::text));
    const char* const end = copy + text.size();
    const char* p = copy;

    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    if (!Cursor::Is_Digit(*p))
        return Quick::Unsure;  // "Nan", "+Inf", "-Inf", or refused
    std::uint64_t mantissa = 0;
    int decimals = 0;
    const Quick volts = Quick_Decimal(p, 0, 8, mantissa, decimals);
    if (volts != Quick::Accepted)
        return volts;
    if ((negative && mantissa == 0) || *p++ != ',')
        return Quick::Refused;
    if (only == Quantity::Volts)
        line.volts = static_cast<double>(mantissa) / Powers_Of_Ten[decimals];
    if (negative)
        line.volts = -line.volts;
    for (const auto& [quantity, value] : {std::pair{Quantity::dBV, &line.dbv}, std::pair{Quantity::dBm, &line.dbm},
                                          std::pair{Quantity::dBr, &line.dbr}}) {
        const Quick read = Quick_Decibel(p, only == quantity, *value);
        if (read != Quick::Accepted)
            return read;
    }
    if (!Quick_Integer(p, line.count) || !Quick_Integer(p, line.range))
        return Quick::Unsure;
    line.volts_decimals = decimals;
    const Quick date_time = Quick_Date_Time(p, end, line.time_ms);
    if (date_time != Quick::Unsure)
        return date_time;
    // Another date than the last line's: read and kept for the lines after.
    Cursor cursor(text);
    cursor.Skip(static_cast<std::size_t>(p - copy));
    return Date_Time_Field(cursor, line.time_ms) && cursor.At_End() ? Quick::Accepted : Quick::Refused;
}

}  // namespace

std::optional<Data_Line> Parse_Data_Line(std::string_view text)
{
    return Parse(text, std::nullopt);
}

std::optional<Data_Line> Parse_Data_Line(std::string_view text, Quantity only)
{
    Data_Line line;
    switch (Quick_Parse(text, only, line)) {
    case Quick::Accepted:
        return line;
    case Quick::Refused:
        return std::nullopt;
    case Quick::Unsure:
        break;
    }
    return Parse(text, only);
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

std::string Build_Output_Record(const Readout_Texts& captions, std::int32_t adc_value, std::int32_t range_value,
                                const Local_Time& now)
{
    return Joined_Fields(Values_Of(captions), adc_value, range_value, now);
}

std::string Format_Data_Line(const Data_Line& line)
{
    const Readout_Texts values{Format_Fixed(line.volts, line.volts_decimals), Decibel_Text(line.dbv),
                               Decibel_Text(line.dbm), Decibel_Text(line.dbr)};
    return Joined_Fields(values, line.count, line.range, Civil_Of_Ms(line.time_ms));
}
