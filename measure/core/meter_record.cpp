#include "measure/core/meter_record.h"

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
    if (last_end == std::string_view::npos || last_end == 0)
        return chunk;
    const std::size_t end_before = chunk.rfind('\n', last_end - 1);
    if (end_before == std::string_view::npos)
        return chunk;
    return chunk.substr(end_before + 1, last_end - end_before);
}
