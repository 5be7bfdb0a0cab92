/*
 * Boils published records down into averaged readings. Start sets the counts, Trigger opens the
 * way when the plan waits for the bus, and Take adds records until the last reading of the last
 * trigger makes the state Done. after_ moves up with each record taken, so one offered twice
 * counts once.
 */
#include "remote/core/triggered_acquisition.h"

#include <utility>

#include "measure/core/readouts.h"

void Triggered_Acquisition::Start(const Plan& plan, std::uint64_t latest)
{
    plan_ = plan;
    kept_.clear();
    average_.Clear();
    after_ = latest;
    triggers_left_ = plan.triggers;
    samples_left_ = plan.samples;
    state_ = plan.bus ? State::Waiting_For_Trigger : State::Taking;
}

bool Triggered_Acquisition::Trigger(std::uint64_t latest)
{
    if (state_ != State::Waiting_For_Trigger)
        return false;
    // Only records taken after the trigger count: a record already on its
    // way is from before the generator was stepped.
    after_ = latest;
    state_ = State::Taking;
    return true;
}

void Triggered_Acquisition::Abort()
{
    if (state_ != State::Idle)
        state_ = State::Done;
}

std::size_t Triggered_Acquisition::Records_Wanted() const
{
    if (state_ != State::Taking)
        return 0;
    // With 3 samples left, 10 records averaged and 4 already in the mean, 3 * 10 - 4 = 26 are
    // wanted.
    return static_cast<std::size_t>(samples_left_ * plan_.averaged - average_.Count());
}

std::optional<Level_Sample> Triggered_Acquisition::Take(const Published_Reading& reading)
{
    if (state_ != State::Taking || reading.sequence <= after_)
        return std::nullopt;
    after_ = reading.sequence;
    average_.Add(Volts_Of(reading.inputs));
    if (average_.Count() < plan_.averaged)
        return std::nullopt;
    const Level_Sample sample{average_.Mean(), reading.inputs.range_value};
    average_.Clear();
    // Without the bus the state stays Taking, so the next trigger's samples begin with the next
    // record.
    if (--samples_left_ == 0) {
        samples_left_ = plan_.samples;
        if (--triggers_left_ == 0)
            state_ = State::Done;
        else if (plan_.bus)
            state_ = State::Waiting_For_Trigger;
    }
    return sample;
}

bool Triggered_Acquisition::Keep(std::string text)
{
    if (kept_.size() >= Most_Kept)
        return false;
    kept_.push_back(std::move(text));
    return true;
}
