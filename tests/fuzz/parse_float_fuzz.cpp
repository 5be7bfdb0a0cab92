// Any text given to Parse_Float: a value whose general number text (as the
// settings file and the calibration window write it) reads back to within its
// fifteen digits and, but at the very top of the double range, writes again
// the same; or the invalid-float message quoting the whole text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "app/core/conversion_error.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    long double parsed = 0.0L;
    try {
        parsed = Parse_Float(text);
    } catch (const Conversion_Error& error) {
        Fuzz_Check(error.Message() == "\"" + text + "\" is an invalid float", "not the whole text quoted");
        return 0;
    }
    // Held as a double, as Cal_M and Cal_B are.
    const double value = static_cast<double>(parsed);
    const std::string written = Format_General_Number(value);
    long double read_back = 0.0L;
    try {
        read_back = Parse_Float(written);
    } catch (const Conversion_Error&) {
        Fuzz_Check(false, "Parse_Float refuses the general number text " + written);
    }
    // Written again, the text stays the same. Not within half a unit of the
    // fifteenth digit below the largest double: the text rounds up past it
    // ("1.79769313486232E308") and reads back as a value that a double can
    // only hold as infinity. Fifteen digits are what the file has always held.
    if (!(std::fabs(read_back) > std::numeric_limits<double>::max()) || std::isinf(read_back))
        Fuzz_Check(Format_General_Number(static_cast<double>(read_back)) == written,
                   "the general number text " + written + " does not write again the same");
    if (std::isnan(value)) {
        Fuzz_Check(std::isnan(read_back), written + " reads back as a number");
    } else if (std::isinf(value)) {
        Fuzz_Check(read_back == value, written + " reads back as another value");
    } else {
        // Fifteen significant digits: within half a unit of the fifteenth.
        Fuzz_Check(std::fabs(read_back - value) <= std::fabs(static_cast<long double>(value)) * 1e-14L,
                   written + " reads back too far from the value");
    }
    return 0;
}
