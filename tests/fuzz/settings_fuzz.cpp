// Any contents of saved_settings.cfg: the loader applies a prefix of the
// seven lines in their order and stops only on a conversion error; whatever
// it loads in full, saved again, loads back to the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/conversion_error.h"
#include "app/core/settings_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Keeps what the loader sets and aborts when the setters are not called in file order. The number
// each setter passes to Record is its line's position, counted from zero.
class Recording_Target : public Settings_Target {
public:
    void Set_Cal_M(double m) override
    {
        Record(0, [&] { values.cal_m = m; });
    }
    void Set_Cal_B(double b) override
    {
        Record(1, [&] { values.cal_b = b; });
    }
    void Set_Cal_Range(std::int32_t range) override
    {
        Record(2, [&] { values.cal_range = range; });
    }
    void Set_Meter_Port(const std::string& path) override
    {
        Record(3, [&] { values.meter_port = path; });
    }
    void Set_Transfer_Port(const std::string& path) override
    {
        Record(4, [&] { values.transfer_port = path; });
    }
    void Set_Top(std::int32_t top) override
    {
        Record(5, [&] { values.top = top; });
    }
    void Set_Left(std::int32_t left) override
    {
        Record(6, [&] { values.left = left; });
    }

    Settings_Values values;
    int applied = 0;

private:
    template <typename Store>
    void Record(int line, Store store)
    {
        Fuzz_Check(line == applied, "line " + std::to_string(line + 1) + " applied out of order");
        store();
        ++applied;
    }
};

bool Holds_Line_End(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    Recording_Target loaded;
    try {
        Apply_Settings(contents, loaded);
    } catch (const Conversion_Error&) {
        // The seventh setter is the last step that may follow a conversion, so an error with
        // applied at 7 would have come from nowhere in the file's values.
        Fuzz_Check(loaded.applied < 7, "a conversion error after all seven lines");
        return 0;
    }
    Fuzz_Check(loaded.applied == 7, "a load that applied fewer than seven lines");
    // A line end inside a path would spread it over two lines of the saved file and push the
    // values after it out of place.
    Fuzz_Check(!Holds_Line_End(loaded.values.meter_port) && !Holds_Line_End(loaded.values.transfer_port),
               "a port path holds a line end");

    const std::string saved = Encode_Settings(loaded.values);
    Recording_Target reloaded;
    try {
        Apply_Settings(saved, reloaded);
    } catch (const Conversion_Error& error) {
        // Fuzz_Check aborts here, so the comparison below never sees a target that was only partly
        // filled.
        Fuzz_Check(false, "a saved file does not load: " + error.Message());
    }
    // The two texts are compared, not the values: a number may lose digits when it is first
    // written, and a NaN is not equal even to itself.
    Fuzz_Check(Encode_Settings(reloaded.values) == saved, "a saved file does not load back the same");
    return 0;
}
