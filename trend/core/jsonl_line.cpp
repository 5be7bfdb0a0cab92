/*
 * Turns one line of JSON text into a Data_Line or refuses it, and sorts a logged line into
 * reading, header or unknown. A cursor walks the text once from left to right: the parser takes a
 * key from it, looks the key up, then asks for the kind of value that key must have. Strings and
 * numbers come back as views into the caller's text and are converted afterwards. A set of bits
 * records which required keys have come, so a repeated or missing one refuses the line.
 */
#include "trend/core/jsonl_line.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "output/core/data_line.h"
#include "output/core/date_time.h"

namespace {

// Holds a view and one position that moves forward and is not put back. Take and Word consume
// nothing but blanks when they fail, so alternatives can be tried in turn. After a failed String
// or Json_Number the position may be anywhere, and the caller must give up.
class Json_Cursor {
public:
    explicit Json_Cursor(std::string_view text) : text_(text) {}

    void Skip_Blanks()
    {
        // A CR or LF is no blank here, so a line passed with its ending still on it is refused.
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(char c)
    {
        Skip_Blanks();
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool At_End()
    {
        Skip_Blanks();
        return at_ == text_.size();
    }
    char Peek()
    {
        Skip_Blanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    // A string's text between its quotes, escapes left as they are.
    bool String(std::string_view& inside)
    {
        if (!Take('"'))
            return false;
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative where
            // char is signed and being refused as control characters.
            if (static_cast<unsigned char>(text_[at_]) < 0x20)
                return false;
            // Stepping over the byte after a backslash keeps \" from ending the string.
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
        // A backslash as the last byte moves at_ one past the size, so this test cannot be for
        // equality.
        if (at_ >= text_.size())
            return false;
        inside = text_.substr(start, at_ - start);
        ++at_;
        return true;
    }
    // A number's text as JSON's grammar has it, and where its parts are.
    struct Number {
        std::string_view text;
        int fraction_digits = 0;
        bool integer = true;  // no fraction, no exponent
    };
    bool Json_Number(Number& number)
    {
        Skip_Blanks();
        const std::size_t start = at_;
        auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            return at_ - from;
        };
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        const std::size_t whole_start = at_;
        const std::size_t whole = digits();
        // JSON allows no leading zero: "0.5" has one whole digit and passes, "05" has two and
        // fails.
        if (whole == 0 || (whole > 1 && text_[whole_start] == '0'))
            return false;
        number = Number{};
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            number.fraction_digits = static_cast<int>(digits());
            if (number.fraction_digits == 0)
                return false;
            number.integer = false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            if (digits() == 0)
                return false;
            number.integer = false;
            // With an exponent the digits after the point no longer tell the decimals: 1.25e-3 has
            // two there but five in plain form.
            number.fraction_digits = -1;
        }
        number.text = text_.substr(start, at_ - start);
        return true;
    }
    bool Word(std::string_view word)
    {
        Skip_Blanks();
        // substr stops at the end of the text, so a shorter rest simply compares unequal. What
        // follows the word is left to the caller: "nullx" fails at the next comma or brace.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    // Any value, passed over: the members the viewer does not plot.
    bool Skip_Value(int depth = 0)
    {
        const char c = Peek();
        if (c == '"') {
            std::string_view ignored;
            return String(ignored);
        }
        if (c == '{' || c == '[') {
            // Bounds the recursion: the outermost container has depth 0, so 17 nested levels pass
            // and an 18th is refused.
            if (depth > 16)
                return false;
            const char close = c == '{' ? '}' : ']';
            Take(c);
            // The empty container is taken here because the loop below demands an item after the
            // opening bracket and after each comma, which also refuses "[1,]".
            if (Take(close))
                return true;
            do {
                if (close == '}') {
                    std::string_view key;
                    if (!String(key) || !Take(':'))
                        return false;
                }
                if (!Skip_Value(depth + 1))
                    return false;
            } while (Take(','));
            return Take(close);
        }
        Number number;
        return Word("true") || Word("false") || Word("null") || Json_Number(number);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads exactly `count` digits, with no sign or blank. On failure `value` may already hold part of
// the number.
bool Fixed_Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "2025-12-14T09:05:07.123+01:00": the local time it states, to the ms
// (further digits dropped, as the data line drops them); "Z" for UTC too.
bool Iso_Time(std::string_view text, std::int64_t& time_ms)
{
    Local_Time t;
    int year = 0;
    // The length test must come before text[4] and the later single characters are indexed.
    if (!Fixed_Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Fixed_Digits(text, 5, 2, t.month) ||
        text[7] != '-' || !Fixed_Digits(text, 8, 2, t.day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
        !Fixed_Digits(text, 11, 2, t.hour) || text[13] != ':' || !Fixed_Digits(text, 14, 2, t.minute) ||
        text[16] != ':' || !Fixed_Digits(text, 17, 2, t.second))
        return false;
    t.year = year;
    // The month is checked first, so Days_In_Month is asked about real months only. A leap second,
    // 60, is refused.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > Days_In_Month(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        // The weight runs 100, 10, 1, then 0: ".5" gives 500 and ".1239" gives 100 + 20 + 3 + 0 =
        // 123.
        int scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            t.millisecond += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return false;
    }
    // The zone is required: it is what makes the time a real one.
    int hours = 0, minutes = 0;
    // The zone must end the text. It is checked but not applied: 09:05:07+01:00 stays 09:05:07.
    if (at + 1 == text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && Fixed_Digits(text, at + 1, 2, hours) &&
               text[at + 3] == ':' && Fixed_Digits(text, at + 4, 2, minutes)) {
        if (hours > 23 || minutes > 59)
            return false;
    } else {
        return false;
    }
    time_ms = Civil_Ms(t);
    return true;
}

// from_chars needs no terminating null, which a view into the line lacks, and ignores the locale.
// A number too large for a double, such as 1e999, fails.
bool Double_Of(const Json_Cursor::Number& number, double& value)
{
    const char* const last = number.text.data() + number.text.size();
    const auto result = std::from_chars(number.text.data(), last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// Reads into 64 bits first, so 3000000000 is seen whole and refused rather than wrapped. "3.0" and
// "3e0" are refused too, as they are not written as integers.
bool Int32_Of(const Json_Cursor::Number& number, std::int32_t& value)
{
    if (!number.integer)
        return false;
    std::int64_t wide = 0;
    const char* const last = number.text.data() + number.text.size();
    const auto result = std::from_chars(number.text.data(), last, wide);
    if (result.ec != std::errc() || result.ptr != last || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

// The members the viewer reads; each is a bit of the set of those seen.
enum Member : unsigned { Other, Time, Volts, DBV, DBm, DBr, Count, Range };
// Other has no bit, so members of unknown names may repeat and are not required. Time is bit 1 and
// Range bit 7, which makes the full set 254.
constexpr unsigned Bit(Member member)
{
    return member == Other ? 0u : 1u << member;
}
constexpr unsigned All_Members = Bit(Time) | Bit(Volts) | Bit(DBV) | Bit(DBm) | Bit(DBr) | Bit(Count) | Bit(Range);

// Told apart by length first: every line names ten members.
Member Member_Of(std::string_view key)
{
    switch (key.size()) {
    case 3:
        if (key[0] == 'd' && key[1] == 'B')
            return key[2] == 'V' ? DBV : key[2] == 'm' ? DBm : key[2] == 'r' ? DBr : Other;
        return Other;
    case 4:
        return key == "time" ? Time : Other;
    case 5:
        return key == "volts" ? Volts : key == "count" ? Count : key == "range" ? Range : Other;
    default:
        return Other;
    }
}

}  // namespace

std::optional<Data_Line> Parse_Jsonl_Line(std::string_view text, std::optional<Quantity> only)
{
    Json_Cursor cursor(text);
    if (!cursor.Take('{'))
        return std::nullopt;
    Data_Line line;
    int volts_decimals = -2;  // -2: no number, -1: a number with an exponent
    unsigned seen = 0;
    // "{}" skips the loop and is refused below, since no member was seen.
    if (!cursor.Take('}')) {
        do {
            std::string_view key;
            if (!cursor.String(key) || !cursor.Take(':'))
                return std::nullopt;
            const Member member = Member_Of(key);
            switch (member) {
            case Time: {
                std::string_view time;
                if (!cursor.String(time) || !Iso_Time(time, line.time_ms))
                    return std::nullopt;
                break;
            }
            case Count:
            case Range: {
                Json_Cursor::Number number;
                if (!cursor.Json_Number(number) || !Int32_Of(number, member == Count ? line.count : line.range))
                    return std::nullopt;
                break;
            }
            case Volts:
            case DBV:
            case DBm:
            case DBr: {
                const Quantity quantity = member == Volts ? Quantity::Volts
                    : member == DBV                       ? Quantity::dBV
                    : member == DBm                       ? Quantity::dBm
                                                          : Quantity::dBr;
                // Only the value asked for is converted; the others are checked.
                const bool wanted = !only || *only == quantity;
                // Stays not-a-number when the member is null.
                double value = std::numeric_limits<double>::quiet_NaN();
                Json_Cursor::Number number;
                // null: a value the readouts could give no number.
                if (!cursor.Word("null")) {
                    // An unwanted number is checked for grammar alone, so 1e999 passes here unless
                    // its quantity is asked for.
                    if (!cursor.Json_Number(number) || (wanted && !Double_Of(number, value)))
                        return std::nullopt;
                    // Kept even when another quantity is wanted, because the decimals go into the
                    // line either way.
                    if (member == Volts)
                        volts_decimals = number.fraction_digits;
                }
                if (wanted)
                    (member == Volts     ? line.volts
                         : member == DBV ? line.dbv
                         : member == DBm ? line.dbm
                                         : line.dbr) = value;
                break;
            }
            default:
                if (!cursor.Skip_Value())
                    return std::nullopt;
            }
            // A second "volts" has already overwritten the first here, but the whole line is
            // dropped with it.
            if ((seen & Bit(member)) != 0)
                return std::nullopt;
            seen |= Bit(member);
        } while (cursor.Take(','));
        if (!cursor.Take('}'))
            return std::nullopt;
    }
    if (!cursor.At_End() || seen != All_Members)
        return std::nullopt;
    // The decimals the readout gave the volts, as the data line keeps them.
    if (volts_decimals >= 0 && volts_decimals <= 8)
        line.volts_decimals = volts_decimals;
    else
        line.volts_decimals = line.range >= 0 && line.range <= 8 ? 8 - line.range : 2;
    return line;
}

// Tries the data line form first and falls back to the others. `reading` is written only when the
// result is Reading.
Logged_Line Read_Logged_Line(std::string_view text, std::optional<Quantity> only, Data_Line& reading)
{
    if (auto line = only ? Parse_Data_Line(text, *only) : Parse_Data_Line(text)) {
        reading = *line;
        return Logged_Line::Reading;
    }
    return Read_Other_Logged_Line(text, only, reading);
}

Logged_Line Read_Other_Logged_Line(std::string_view text, std::optional<Quantity> only, Data_Line& reading)
{
    // Looking at the first character spares other lines the JSON parser; blanks are let through
    // because the parser skips them before the brace.
    if (!text.empty() && (text.front() == '{' || text.front() == ' ' || text.front() == '\t')) {
        if (auto line = Parse_Jsonl_Line(text, only)) {
            reading = *line;
            return Logged_Line::Reading;
        }
    }
    return text == Data_Line_Header ? Logged_Line::Header : Logged_Line::Unknown;
}
