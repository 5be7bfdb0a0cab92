/*
 * Hands readings from the program that takes them to the threads that serve clients. The writing
 * methods change written_, a working copy, and store it whole in shared_, from which the reading
 * methods load their own copy. Publish also puts each reading into the ring kept_, where Since
 * finds those a client has missed. changes_ counts the stores that waiting threads should notice,
 * and waiting_ the threads that wait. Nothing here locks written_, so the methods that change it
 * must not run at the same time.
 */
#include "remote/core/reading_publisher.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

// std::atomic's own wait has no time limit; the futex it is built on has.
void Wait_While_Unchanged(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::nanoseconds limit)
{
    // The limit is relative and split in two: 1.5 s becomes 1 s and 500000000 ns. The kernel
    // sleeps only if the word still equals `seen`. It also returns on a signal or at the limit, so
    // callers look at the state again.
    const timespec timeout{static_cast<time_t>(limit.count() / 1'000'000'000),
                           static_cast<long>(limit.count() % 1'000'000'000)};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
}

void Wake_All(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 0x7fffffff, nullptr, nullptr, 0);
}

}  // namespace

namespace {

std::int64_t Steady_Now_Ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Reading_Publisher::Reading_Publisher() : kept_(std::make_unique<Seqlock<Published_Reading>[]>(Kept_Readings))
{
    // Gives readers a stored state, with sequence 0, before the first reading.
    shared_.Store(written_);
}

void Reading_Publisher::Store_And_Wake()
{
    // The state goes in before the counter moves, so a thread that sees the new count also finds
    // the new state. The system call is spared while nobody waits.
    shared_.Store(written_);
    changes_.fetch_add(1, std::memory_order_release);
    if (waiting_.load(std::memory_order_acquire) > 0)
        Wake_All(changes_);
}

void Reading_Publisher::Set_Live(bool live)
{
    Publisher_Summary& summary = written_.summary;
    // A return counts only after a loss, so the first opening adds to neither count: open, closed,
    // open gives one gone and one back. The wake lets Wait_After give up as soon as the port
    // closes.
    if (summary.port_open && !live)
        ++summary.meter_gone;
    else if (!summary.port_open && live && summary.meter_gone > summary.meter_back)
        ++summary.meter_back;
    summary.port_open = live;
    Store_And_Wake();
}

void Reading_Publisher::Set_Device(std::string_view device)
{
    auto& text = written_.summary.device;
    text.fill('\0');
    // At most 255 of the 256 bytes are copied, so the last stays NUL. The fill before it removes
    // the rest of a longer earlier name.
    device.copy(text.data(), std::min(device.size(), text.size() - 1));
    shared_.Store(written_);
}

void Reading_Publisher::Count_Lines(std::uint64_t lines_written, std::uint64_t records_dropped)
{
    written_.summary.counts_lines = true;
    written_.summary.lines_written = lines_written;
    written_.summary.records_dropped = records_dropped;
    shared_.Store(written_);
}

void Reading_Publisher::Publish(const Readout_Inputs& inputs)
{
    // Counted up before use, so the first reading is number 1 and 0 goes on meaning none.
    ++written_.summary.latest.sequence;
    written_.summary.latest.inputs = inputs;
    const std::chrono::duration<double> since_epoch = std::chrono::system_clock::now().time_since_epoch();
    written_.summary.latest_unix_seconds = since_epoch.count();
    written_.summary.latest.taken = System_Clock().Now();
    written_.summary.latest_steady_ns = Steady_Now_Ns();
    written_.summary.heard_steady_ns = written_.summary.latest_steady_ns;
    const std::uint64_t sequence = written_.summary.latest.sequence;
    // The slot is the sequence modulo the four entries: reading 6 goes to slot 2 in place of
    // reading 2.
    written_.recent.entries[sequence % written_.recent.entries.size()] = {written_.summary.latest,
                                                                          written_.summary.latest_steady_ns};
    written_.scaling = Program_Scaling{inputs.impedance, inputs.zero_dbm};
    // Kept before the summary is stored, so a client that learns of this sequence finds the
    // reading in the ring.
    kept_[written_.summary.latest.sequence % Kept_Readings].Store(written_.summary.latest);
    Store_And_Wake();
}

void Reading_Publisher::Publish_Limit(Limit_Result result)
{
    written_.summary.limits_on = true;
    // The state is that of the latest line alone, while the failures add up over low and high
    // results.
    written_.summary.limit_state = result == Limit_Result::Low ? -1 : result == Limit_Result::High ? 1 : 0;
    if (result != Limit_Result::Pass)
        ++written_.summary.limit_failures;
    shared_.Store(written_);
}

void Reading_Publisher::Count_Not_Understood()
{
    ++written_.summary.not_understood;
    // The record shows that the meter is there, so it counts as heard, but the latest reading
    // keeps its time and can go stale. No waiter is woken, as there is no new reading.
    written_.summary.heard_steady_ns = Steady_Now_Ns();
    shared_.Store(written_);
}

void Reading_Publisher::Set_Scaling(const Program_Scaling& scaling)
{
    written_.scaling = scaling;
    shared_.Store(written_);
}

Publisher_Summary Reading_Publisher::Summary() const
{
    return shared_.Load().summary;
}

Publisher_Summary Reading_Publisher::Summary(Recent_Readings& recent) const
{
    const State state = shared_.Load();
    recent = state.recent;
    return state.summary;
}

std::optional<Published_Reading> Reading_Publisher::Latest()
{
    const Publisher_Summary summary = shared_.Load().summary;
    if (!Is_Fresh(summary, std::chrono::steady_clock::now()))
        return std::nullopt;
    return summary.latest;
}

std::optional<Published_Reading> Reading_Publisher::Next(std::chrono::milliseconds wait)
{
    std::optional<Published_Reading> next;
    // Takes the present sequence as the mark, so a reading that was there before the call does not
    // count, however fresh.
    if (Wait_After(shared_.Load().summary.latest.sequence, wait))
        next = shared_.Load().summary.latest;
    return next;
}

bool Reading_Publisher::Wait_After(std::uint64_t sequence, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Raised before the first look at the state, because Store_And_Wake wakes nobody while this
    // count is 0.
    waiting_.fetch_add(1, std::memory_order_acq_rel);
    bool came = false;
    for (;;) {
        // The counter must be read before the state. A reading published between the two then has
        // moved the counter, and the wait below returns at once; in the other order it could be
        // slept through.
        const std::uint32_t changes = changes_.load(std::memory_order_acquire);
        const Publisher_Summary now = shared_.Load().summary;
        if (now.latest.sequence > sequence) {
            came = true;
            break;
        }
        // Worked out again at each turn, so wakes that bring no new reading, such as from
        // Set_Live, do not lengthen the wait.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (!now.port_open || left <= std::chrono::nanoseconds::zero())
            break;
        Wait_While_Unchanged(changes_, changes, left);
    }
    waiting_.fetch_sub(1, std::memory_order_acq_rel);
    return came;
}

std::vector<Published_Reading> Reading_Publisher::Since(std::uint64_t sequence, std::size_t most)
{
    std::vector<Published_Reading> readings;
    const std::uint64_t latest = shared_.Load().summary.latest.sequence;
    std::uint64_t first = sequence + 1;
    // Starts at the oldest reading still kept: with 70000 published and `sequence` 0, that is
    // 4465. The first test keeps the unsigned subtraction from wrapping while fewer have been
    // published than the ring holds.
    if (latest >= Kept_Readings && first <= latest - Kept_Readings)
        first = latest - Kept_Readings + 1;
    for (std::uint64_t wanted = first; wanted <= latest && readings.size() < most; ++wanted) {
        const Published_Reading kept = kept_[wanted % Kept_Readings].Load();
        // Overwritten while being read: the ones after it are newer still.
        if (kept.sequence == wanted)
            readings.push_back(kept);
    }
    return readings;
}

bool Reading_Publisher::Meter_Present()
{
    return shared_.Load().summary.port_open;
}

double Reading_Publisher::Seconds_Since_Latest()
{
    return Reading_Age_Seconds(shared_.Load().summary, std::chrono::steady_clock::now())
        .value_or(std::numeric_limits<double>::infinity());
}

void Reading_Publisher::Wait_For_Change(std::uint32_t seen, std::chrono::nanoseconds limit)
{
    // Unlike Wait_After this does not say why it returned. If the counter has already left `seen`
    // it comes back at once, so `seen` is to be read before the state the caller acts on.
    if (limit <= std::chrono::nanoseconds::zero())
        return;
    waiting_.fetch_add(1, std::memory_order_acq_rel);
    Wait_While_Unchanged(changes_, seen, limit);
    waiting_.fetch_sub(1, std::memory_order_acq_rel);
}

Program_Scaling Reading_Publisher::Scaling()
{
    return shared_.Load().scaling;
}
