/*
 * Spells one reading as a one-line JSON object, keeping the digits of the captions rather than
 * formatting the values afresh. Reading_Json takes the unit suffixes off, passes each value
 * through Json_Number, which lets through only text that already is a JSON number, and puts the
 * time with its UTC offset in front. No state is kept between calls.
 */
#include "output/core/reading_json.h"

#include <cstdlib>

#include "app/core/number_text.h"
#include "app/core/padded_digits.h"
#include "output/core/data_line.h"

namespace {

bool Is_Digit(char c)
{
    return c >= '0' && c <= '9';
}

// JSON's grammar for a number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
bool Is_Json_Number(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t whole = i;
    while (i < text.size() && Is_Digit(text[i]))
        ++i;
    // No digits, or a zero with more digits after it: "-.5" and "007" fail, "0" and "0.5" pass.
    if (i == whole || (text[whole] == '0' && i - whole > 1))
        return false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && Is_Digit(text[i]))
            ++i;
        if (i == fraction)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t exponent = i;
        while (i < text.size() && Is_Digit(text[i]))
            ++i;
        if (i == exponent)
            return false;
    }
    // Whatever is left over, such as a space or a unit, fails the whole text.
    return i == text.size();
}

}  // namespace

std::string Iso_8601_Time(const Local_Time& t)
{
    std::string text;
    Append_Fields(text,
                  {{'\0', t.year, 4},
                   {'-', t.month, 2},
                   {'-', t.day, 2},
                   {'T', t.hour, 2},
                   {':', t.minute, 2},
                   {':', t.second, 2},
                   {'.', t.millisecond, 3}});
    // The sign is taken from the total minutes, since the hours alone would lose it: -1800 s is
    // -30 minutes, written "-00:30".
    const int offset_minutes = t.utc_offset_seconds / 60;
    const char sign = offset_minutes < 0 ? '-' : '+';
    Append_Fields(text, {{sign, std::abs(offset_minutes) / 60, 2}, {':', std::abs(offset_minutes) % 60, 2}});
    return text;
}

std::string Json_Number(std::string_view readout_number)
{
    // JSON allows no leading plus, so "+19.24" goes out as "19.24".
    if (!readout_number.empty() && readout_number.front() == '+')
        readout_number.remove_prefix(1);
    if (!Is_Json_Number(readout_number))
        return "null";
    return std::string(readout_number);
}

std::string Json_String(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            static constexpr char Hex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string Reading_Json(const Readouts& readouts, const Readout_Inputs& inputs, const Local_Time& time)
{
    const Readout_Texts values = Values_Of(readouts.captions);
    // Paired by index with Data_Line_Field_Names, so both must keep the same order and length.
    const std::string numbers[] = {Json_Number(values.volts),        Json_Number(values.dbv),
                                   Json_Number(values.dbm),          Json_Number(values.dbr),
                                   Format_Integer(inputs.adc_value), Format_Integer(inputs.range_value)};
    std::string line = "{\"time\":\"" + Iso_8601_Time(time) + "\"";
    for (std::size_t field = 0; field < Data_Line_Field_Names.size(); ++field) {
        line += ",\"";
        line += Data_Line_Field_Names[field];
        line += "\":";
        line += numbers[field];
    }
    line += inputs.calibrated ? ",\"calibrated\":true" : ",\"calibrated\":false";
    line += ",\"impedance\":" + Format_Integer(inputs.impedance);
    line += ",\"zero_dBm\":" + Json_Number(Format_General_Number(inputs.zero_dbm));
    line += "}";
    return line;
}
