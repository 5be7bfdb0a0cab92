#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "measure/core/reading_average.h"
#include "remote/core/published_reading.h"

// One reading of an acquisition: the mean voltage of its records and the
// range of the last of them, which its volts text is spelled for.
struct Level_Sample {
    double volts = 0.0;
    std::int32_t range_value = 0;
};

// What INITiate starts: after each of `triggers` triggers, `samples`
// readings, each the mean of `averaged` records published after that
// trigger. It knows nothing of where records come from: the caller hands it
// those after After(), and keeps the readings it completes.
class Triggered_Acquisition {
public:
    // The readings one connection keeps; past it, new ones are dropped.
    static constexpr std::size_t Most_Kept = 50'000;

    struct Plan {
        std::int64_t samples = 1;
        std::int64_t triggers = 1;
        bool bus = false;  // each trigger a *TRG, else each follows the last at once
        std::int64_t averaged = 1;
    };
    enum class State { Idle, Waiting_For_Trigger, Taking, Done };

    // `latest`: the sequence of the newest record now; only later ones count.
    void Start(const Plan& plan, std::uint64_t latest);
    // false when no trigger was awaited.
    bool Trigger(std::uint64_t latest);
    // Stops taking; the readings kept stay.
    void Abort();

    State Now() const { return state_; }
    // The records wanted are those after this sequence.
    std::uint64_t After() const { return after_; }
    // How many more records the present trigger wants.
    std::size_t Records_Wanted() const;
    // Takes a record published after After(); a reading when it completes one.
    std::optional<Level_Sample> Take(const Published_Reading& reading);

    // The texts of the readings, oldest first. Keep is false once Most_Kept
    // are kept (the reading is dropped).
    bool Keep(std::string text);
    std::deque<std::string>& Kept() { return kept_; }

private:
    Plan plan_;
    State state_ = State::Idle;
    std::uint64_t after_ = 0;
    std::int64_t triggers_left_ = 0;
    std::int64_t samples_left_ = 0;
    Reading_Average average_;
    std::deque<std::string> kept_;
};
