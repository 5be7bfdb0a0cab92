// Any bytes a client may send, cut into lines as the server cuts them: the
// session answers each line with one non-empty line or nothing, and its
// error queue stays bounded and readable.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/core/scpi_session.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Each call returns at once, even those given a timeout, so no input can make a run wait on the
// clock.
class Some_Readings final : public Reading_Source {
public:
    std::optional<Published_Reading> Latest() override { return reading_; }
    std::optional<Published_Reading> Next(std::chrono::milliseconds) override { return reading_; }
    Program_Scaling Scaling() override { return {}; }
    // One reading, and no other ever comes.
    std::vector<Published_Reading> Since(std::uint64_t sequence, std::size_t most) override
    {
        // A caller that already has this reading's sequence, or a later one, gets an empty list,
        // as does one asking for zero readings.
        if (sequence >= reading_.sequence || most == 0)
            return {};
        return {reading_};
    }
    bool Wait_After(std::uint64_t sequence, std::chrono::milliseconds) override { return sequence < reading_.sequence; }
    bool Meter_Present() override { return true; }
    double Seconds_Since_Latest() override { return 0.0; }

private:
    Published_Reading reading_{1, Readout_Inputs{.adc_value = 19753, .range_value = 3}, Local_Time{}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Some_Readings readings;
    Scpi_Session session(readings, Program_Identity("0", "Bench", ""));
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t end = input.find('\n');
        // Without a line end, `end` is npos and `substr` takes all that is left, so an unfinished
        // last line is executed too, even an empty one.
        const auto answer = session.Execute(input.substr(0, end));
        if (answer) {
            Fuzz_Check(!answer->empty(), "an empty answer line");
            Fuzz_Check(answer->find('\n') == std::string::npos, "an answer with a line end inside");
        }
        // Must come before the removal below: npos + 1 wraps to 0, which would remove nothing and
        // repeat the same line forever.
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    std::size_t drained = 0;
    for (;; ++drained) {
        const auto error = session.Execute("SYST:ERR?");
        // Aborts on a missing answer, so the dereference below always has a value.
        Fuzz_Check(error.has_value() && error->find(",\"") != std::string::npos, "an unreadable error entry");
        if (*error == "+0,\"No error\"") {
            break;
        }
        // Reached only for a real entry: exactly Capacity entries pass, one more aborts, which
        // also bounds this loop.
        Fuzz_Check(drained < Scpi_Error_Queue::Capacity, "the error queue outgrew its capacity");
    }
    return 0;
}
