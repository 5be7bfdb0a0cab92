/*
 * Passes the latest reading from the publishing side to clients that poll or wait. One mutex
 * guards the reading, its time, the scaling, the counts and the live flag. Publish raises the
 * sequence number, and Next sleeps until that number changes, the board stops being live or the
 * wait runs out.
 */
#include "measure/core/reading_board.h"

Reading_Board::Reading_Board(std::chrono::milliseconds next_wait) : next_wait_(next_wait) {}

void Reading_Board::Set_Live(bool live)
{
    {
        const std::lock_guard lock(mutex_);
        live_ = live;
    }
    published_.notify_all();
}

void Reading_Board::Publish(const Readout_Inputs& inputs)
{
    {
        const std::lock_guard lock(mutex_);
        ++latest_.sequence;
        latest_.inputs = inputs;
        published_at_ = std::chrono::system_clock::now();
        // The reading's own impedance and zero replace whatever Set_Scaling stored before.
        scaling_ = Program_Scaling{inputs.impedance, inputs.zero_dbm};
    }
    published_.notify_all();
}

void Reading_Board::Set_Scaling(const Program_Scaling& scaling)
{
    const std::lock_guard lock(mutex_);
    scaling_ = scaling;
}

std::optional<Published_Reading> Reading_Board::Latest()
{
    const std::lock_guard lock(mutex_);
    if (latest_.sequence == 0) {
        return std::nullopt;
    }
    return latest_;
}

std::optional<Published_Reading> Reading_Board::Next()
{
    std::unique_lock lock(mutex_);
    // A reading already on the board does not count: entered at sequence 7, Next returns 8 or
    // later.
    const std::uint64_t seen = latest_.sequence;
    if (!published_.wait_for(lock, next_wait_, [&] { return !live_ || latest_.sequence != seen; }) ||
        latest_.sequence == seen) {
        // The wait also ends when live_ is false, hence the second look at the sequence.
        return std::nullopt;
    }
    return latest_;
}

Program_Scaling Reading_Board::Scaling()
{
    const std::lock_guard lock(mutex_);
    return scaling_;
}

void Reading_Board::Count_Not_Understood()
{
    const std::lock_guard lock(mutex_);
    ++not_understood_;
}

Board_Summary Reading_Board::Summary()
{
    const std::lock_guard lock(mutex_);
    const std::chrono::duration<double> since_epoch = published_at_.time_since_epoch();
    return Board_Summary{latest_, latest_.sequence == 0 ? 0.0 : since_epoch.count(), not_understood_, live_};
}
