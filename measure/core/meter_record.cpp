/*
 * Takes the count and range out of the meter's bytes, loosely or strictly. Parse_Meter_Chunk
 * converts what stands around the first comma and fails by exception; Read_Meter_Record checks one
 * framed line character by character, returns false on a mismatch and writes its outputs only once
 * everything has passed. Newest_Whole_Record cuts a piled-up chunk down to its last complete
 * record.
 */
#include "measure/core/meter_record.h"

#include "app/core/ascii_text.h"
#include "app/core/number_parse.h"

void Parse_Meter_Chunk(std::string_view chunk, std::int32_t& adc_value, std::int32_t& range_value)
{
    // Without a comma both fields are empty texts; the count fails first.
    const std::size_t comma = chunk.find(',');
    const bool has_comma = comma != std::string_view::npos;
    const std::string_view count_text = has_comma ? chunk.substr(0, comma) : std::string_view();
    const std::string_view range_text = has_comma ? chunk.substr(comma + 1, 1) : std::string_view();

    // Stored at once: a chunk whose range alone fails still leaves its count.
    adc_value = Parse_Integer(count_text);
    range_value = Parse_Integer(range_text);
}

std::string_view Newest_Whole_Record(std::string_view chunk)
{
    const std::size_t last_end = chunk.rfind('\n');
    // With the only LF at 0, last_end - 1 would wrap round and find that same LF again, giving an
    // empty record.
    if (last_end == std::string_view::npos || last_end == 0)
        return chunk;
    const std::size_t end_before = chunk.rfind('\n', last_end - 1);
    if (end_before == std::string_view::npos)
        return chunk;
    // From "1,4\n2,4\n3" this gives "2,4\n": the older record and the unfinished "3" both go.
    return chunk.substr(end_before + 1, last_end - end_before);
}

namespace {

constexpr std::int32_t Least_Count = -32768;
constexpr std::int32_t Greatest_Count = 32767;
constexpr std::size_t Most_Count_Digits = 5;

}  // namespace

const char* const Meter_Record_Form = "not the board's COUNT,RANGE (a count -32768 to 32767, a range digit)";

bool Read_Meter_Record(std::string_view record, std::int32_t& adc_value, std::int32_t& range_value)
{
    // The line end: CR LF, LF or CR, and nothing after it.
    if (!record.empty() && record.back() == '\n')
        record.remove_suffix(1);
    if (!record.empty() && record.back() == '\r')
        record.remove_suffix(1);
    std::size_t i = 0;
    const bool negative = i < record.size() && record[i] == '-';
    if (negative)
        ++i;
    const std::size_t first_digit = i;
    std::int32_t count = 0;
    // Stops at a sixth digit, enough to see that the number is too long, so count stays within
    // 999999 and cannot overflow.
    while (i < record.size() && Is_Digit(record[i]) && i - first_digit < Most_Count_Digits + 1) {
        count = count * 10 + (record[i] - '0');
        ++i;
    }
    const std::size_t digits = i - first_digit;
    if (digits == 0 || digits > Most_Count_Digits)
        return false;
    // "0" alone; no leading zeros and no "-0".
    if (record[first_digit] == '0' && (digits > 1 || negative))
        return false;
    if (negative)
        count = -count;
    if (count < Least_Count || count > Greatest_Count)
        return false;
    // The size is tested first, which keeps both indexes inside the record; "12,34" fails on it.
    if (record.size() != i + 2 || record[i] != ',' || !Is_Digit(record[i + 1]))
        return false;
    adc_value = count;
    range_value = record[i + 1] - '0';
    return true;
}
