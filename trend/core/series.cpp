#include "trend/core/series.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "trend/core/chunked_column.h"

namespace {

// Summaries group 16 points, then 16 summaries, and so on: any index span is
// covered by at most 15 + 15 items on each level, so a span of any length
// costs about 30 * log16(n) reads.
constexpr std::size_t Fan_Bits = 4;
constexpr std::size_t Fan = std::size_t{1} << Fan_Bits;

// A gap is a step more than 8 times the usual one, rounded up to a power of two.
constexpr std::size_t Gap_Factor_Bits = 3;

// Min, max and moments of the finite values of a group. The moments are kept
// as count, mean and sum of squared deviations and joined by Chan's rule,
// which stays exact where sums of squares would cancel (a steady 2.04800001 V).
// Values that are not finite (-Inf dB for 0 V) are only counted: low for
// -Inf and not-a-number, high for +Inf.
struct Summary {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double mean = 0;
    double m2 = 0;
    std::uint64_t n = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

void Count_Not_Finite(Summary& s, double v)
{
    if (v > 0)
        ++s.high;
    else
        ++s.low;
}

void Add_Not_Finite(Summary& s, const Summary& other)
{
    s.low += other.low;
    s.high += other.high;
}

void Add_Value(Summary& s, double v)
{
    if (!std::isfinite(v)) {
        Count_Not_Finite(s, v);
        return;
    }
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
    ++s.n;
    const double delta = v - s.mean;
    s.mean += delta / static_cast<double>(s.n);
    s.m2 += delta * (v - s.mean);
}

void Add_Summary(Summary& s, const Summary& other)
{
    Add_Not_Finite(s, other);
    if (other.n == 0)
        return;
    if (s.n == 0) {
        const Summary counted = s;
        s = other;
        s.low = counted.low;
        s.high = counted.high;
        return;
    }
    s.min = std::min(s.min, other.min);
    s.max = std::max(s.max, other.max);
    const double n_a = static_cast<double>(s.n);
    const double n_b = static_cast<double>(other.n);
    const double n = n_a + n_b;
    const double delta = other.mean - s.mean;
    s.mean += delta * (n_b / n);
    s.m2 += other.m2 + delta * delta * (n_a * n_b / n);
    s.n += other.n;
}

// Only the extremes: what the envelope needs, without the moments' divisions.
void Add_Extremes(Summary& s, double v)
{
    if (!std::isfinite(v)) {
        Count_Not_Finite(s, v);
        return;
    }
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
    s.n = 1;
}

void Add_Extremes(Summary& s, const Summary& other)
{
    Add_Not_Finite(s, other);
    if (other.n == 0)
        return;
    s.min = std::min(s.min, other.min);
    s.max = std::max(s.max, other.max);
    s.n = 1;
}

}  // namespace

struct Series::Store {
    Page_Arena arena;
    Chunked_Column<std::int64_t> time{arena};
    Chunked_Column<double> value{arena};
    Chunked_Column<std::int32_t> count{arena};
    // Range digits are 0 to 9: a byte each, until a file brings one that
    // does not fit, and from then on all of them in 32 bits.
    Chunked_Column<std::int8_t> small_range{arena};
    Chunked_Column<std::int8_t> decimals{arena};  // of the volts as written
    std::optional<Chunked_Column<std::int32_t>> wide_range;
    // The first point of each run: where the time stepped back, and 0.
    std::vector<std::size_t> run_begins;
    std::int64_t last_time = 0;  // of the last point appended
    // How often each step forward in time came, by its bit width: bucket b
    // holds the steps of 2^(b-1) to 2^b - 1 ms.
    std::array<std::uint64_t, 65> steps{};
    // levels[k][b] summarises points [b * 16^(k+1), (b+1) * 16^(k+1)); only
    // whole groups have a summary.
    std::vector<Chunked_Column<Summary>> levels;

    std::size_t Size() const { return time.Size(); }

    Run Run_At(std::size_t k) const { return {run_begins[k], k + 1 < run_begins.size() ? run_begins[k + 1] : Size()}; }

    void Push_Range(std::int32_t range)
    {
        if (!wide_range && range >= INT8_MIN && range <= INT8_MAX) {
            small_range.Push_Back(static_cast<std::int8_t>(range));
            return;
        }
        if (!wide_range) {
            wide_range.emplace(arena);
            for (std::size_t i = 0; i < small_range.Size(); ++i)
                wide_range->Push_Back(small_range[i]);
        }
        wide_range->Push_Back(range);
    }

    // First index of the run whose time is greater than t.
    std::size_t First_After(const Run& run, std::int64_t t) const
    {
        std::size_t lo = run.begin, hi = run.end;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (time[mid] <= t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // First index of the run whose time is not before t.
    std::size_t First_Not_Before(const Run& run, std::int64_t t) const
    {
        std::size_t lo = run.begin, hi = run.end;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (time[mid] < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Two passes over one group of points: a single division for the mean,
    // then the squared deviations from it.
    Summary Summary_Of_Points(std::size_t first) const
    {
        Summary s;
        double sum = 0;
        for (std::size_t i = first; i < first + Fan; ++i) {
            const double v = value[i];
            if (std::isfinite(v)) {
                s.min = std::min(s.min, v);
                s.max = std::max(s.max, v);
                sum += v;
                ++s.n;
            } else {
                Count_Not_Finite(s, v);
            }
        }
        if (s.n == 0)
            return s;
        if (!std::isfinite(sum)) {  // values near the double's limit: one at a time
            Summary careful;
            for (std::size_t i = first; i < first + Fan; ++i)
                Add_Value(careful, value[i]);
            return careful;
        }
        s.mean = sum / static_cast<double>(s.n);
        for (std::size_t i = first; i < first + Fan; ++i) {
            const double v = value[i];
            if (std::isfinite(v))
                s.m2 += (v - s.mean) * (v - s.mean);
        }
        return s;
    }

    void Build_Levels()
    {
        const std::size_t n = Size();
        std::size_t below = n;  // items on the level below (points first)
        for (std::size_t k = 0; below >= Fan; ++k) {
            if (levels.size() == k)
                levels.emplace_back(arena);
            Chunked_Column<Summary>& level = levels[k];
            const std::size_t whole = below >> Fan_Bits;
            for (std::size_t b = level.Size(); b < whole; ++b) {
                Summary s;
                if (k == 0) {
                    s = Summary_Of_Points(b << Fan_Bits);
                } else {
                    for (std::size_t i = b << Fan_Bits; i < (b + 1) << Fan_Bits; ++i)
                        Add_Summary(s, levels[k - 1][i]);
                }
                level.Push_Back(s);
            }
            below = whole;
        }
    }

    // The summary of points [i, j): whole groups where they fit, single items
    // at the ragged ends of each level.
    template <bool Moments>
    Summary Span(std::size_t i, std::size_t j) const
    {
        Summary s;
        auto add_point = [&](std::size_t p) {
            if constexpr (Moments)
                Add_Value(s, value[p]);
            else
                Add_Extremes(s, value[p]);
        };
        auto add_group = [&](std::size_t k, std::size_t b) {
            if constexpr (Moments)
                Add_Summary(s, levels[k][b]);
            else
                Add_Extremes(s, levels[k][b]);
        };
        // Level "k" = -1 are the points themselves.
        std::size_t lo = i, hi = j;
        std::size_t k = 0;
        bool points = true;
        for (;;) {
            const std::size_t up_lo = (lo + Fan - 1) >> Fan_Bits;
            const std::size_t up_hi = hi >> Fan_Bits;
            const bool climb = up_lo < up_hi && (points ? !levels.empty() : k + 1 < levels.size());
            const std::size_t head_end = climb ? up_lo << Fan_Bits : hi;
            for (std::size_t x = lo; x < head_end; ++x)
                points ? add_point(x) : add_group(k, x);
            if (!climb)
                break;
            for (std::size_t x = up_hi << Fan_Bits; x < hi; ++x)
                points ? add_point(x) : add_group(k, x);
            if (points)
                points = false;
            else
                ++k;
            lo = up_lo;
            hi = up_hi;
        }
        return s;
    }

    // Over the points with t0 <= time <= t1, run by run.
    template <bool Moments>
    Summary Between(std::int64_t t0, std::int64_t t1)
    {
        Build_Levels();
        Summary all;
        for (std::size_t k = 0; k < run_begins.size(); ++k) {
            const Run run = Run_At(k);
            const std::size_t begin = First_Not_Before(run, t0);
            const std::size_t end = First_After(run, t1);
            if (end <= begin)
                continue;
            if constexpr (Moments)
                Add_Summary(all, Span<true>(begin, end));
            else
                Add_Extremes(all, Span<false>(begin, end));
        }
        return all;
    }

    std::size_t Memory_Bytes() const
    {
        std::size_t bytes = sizeof(Store) + arena.Memory_Bytes() + time.Memory_Bytes() + value.Memory_Bytes() +
            count.Memory_Bytes() + small_range.Memory_Bytes() + decimals.Memory_Bytes() +
            (wide_range ? wide_range->Memory_Bytes() : 0) + levels.capacity() * sizeof(levels[0]);
        for (const auto& level : levels)
            bytes += level.Memory_Bytes();
        return bytes;
    }
};

Series::Series() : store_(std::make_unique<Store>()) {}
Series::~Series() = default;
Series::Series(Series&&) noexcept = default;
Series& Series::operator=(Series&&) noexcept = default;

void Series::Append(const Data_Line& line, Quantity quantity, bool new_run)
{
    Store& s = *store_;
    if (s.Size() == 0 || line.time_ms < s.last_time || new_run)
        s.run_begins.push_back(s.Size());
    else if (line.time_ms > s.last_time)
        ++s.steps[static_cast<std::size_t>(
            std::bit_width(static_cast<std::uint64_t>(line.time_ms) - static_cast<std::uint64_t>(s.last_time)))];
    s.last_time = line.time_ms;
    s.time.Push_Back(line.time_ms);
    s.value.Push_Back(Value_Of(line, quantity));
    s.count.Push_Back(line.count);
    s.Push_Range(line.range);
    s.decimals.Push_Back(static_cast<std::int8_t>(std::clamp(line.volts_decimals, 0, 20)));
}

void Series::Clear()
{
    store_ = std::make_unique<Store>();
}

std::size_t Series::Size() const
{
    return store_->Size();
}

std::int64_t Series::Time(std::size_t i) const
{
    return store_->time[i];
}

double Series::Value(std::size_t i) const
{
    return store_->value[i];
}

std::int32_t Series::Count(std::size_t i) const
{
    return store_->count[i];
}

std::int32_t Series::Range(std::size_t i) const
{
    const Store& s = *store_;
    return s.wide_range ? (*s.wide_range)[i] : s.small_range[i];
}

int Series::Volts_Decimals(std::size_t i) const
{
    return store_->decimals[i];
}

std::size_t Series::Runs() const
{
    return store_->run_begins.size();
}

Series::Run Series::Run_At(std::size_t k) const
{
    return store_->Run_At(k);
}

std::int64_t Series::Gap_Ms() const
{
    const auto& steps = store_->steps;
    std::uint64_t total = 0;
    for (const std::uint64_t n : steps)
        total += n;
    if (total == 0)
        return std::numeric_limits<std::int64_t>::max();
    // The bucket of the median step, and its upper end.
    std::uint64_t below = 0;
    std::size_t median = 0;
    while (2 * (below + steps[median]) < total)
        below += steps[median++];
    if (median + Gap_Factor_Bits >= 63)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t{1} << (median + Gap_Factor_Bits);
}

std::optional<std::int64_t> Series::First_Time() const
{
    const Store& s = *store_;
    if (s.Size() == 0)
        return std::nullopt;
    std::int64_t first = s.time[0];
    for (const std::size_t begin : s.run_begins)
        first = std::min(first, s.time[begin]);
    return first;
}

std::optional<std::int64_t> Series::Last_Time() const
{
    const Store& s = *store_;
    if (s.Size() == 0)
        return std::nullopt;
    std::int64_t last = s.time[s.Size() - 1];
    for (std::size_t k = 0; k + 1 < s.run_begins.size(); ++k)
        last = std::max(last, s.time[s.run_begins[k + 1] - 1]);
    return last;
}

std::size_t Series::Lower_Bound(const Run& run, std::int64_t time_ms) const
{
    return store_->First_Not_Before(run, time_ms);
}

std::size_t Series::Nearest(const Run& run, std::int64_t time_ms) const
{
    if (run.end <= run.begin)
        return Size();
    const std::size_t i = Lower_Bound(run, time_ms);
    if (i == run.end)
        return run.end - 1;
    if (i == run.begin)
        return run.begin;
    const __int128 before = static_cast<__int128>(time_ms) - store_->time[i - 1];
    const __int128 after = static_cast<__int128>(store_->time[i]) - time_ms;
    return after < before ? i : i - 1;
}

Series::Reach Series::Columns_Reached(const Run& run, std::int64_t t0, std::int64_t t1, int columns) const
{
    if (columns <= 0 || t1 <= t0 || run.end <= run.begin)
        return {0, 0};
    const Store& s = *store_;
    const std::size_t begin = s.First_Not_Before(run, t0);
    const std::size_t end = s.First_Not_Before(run, t1);
    if (end <= begin)
        return {0, 0};
    auto column_of = [&](std::int64_t t) {
        return static_cast<int>(static_cast<__int128>(t - t0) * columns / (static_cast<__int128>(t1) - t0));
    };
    return {column_of(s.time[begin]), column_of(s.time[end - 1]) + 1};
}

void Series::Envelope_Part(const Run& run, std::int64_t t0, std::int64_t t1, int columns, Reach reach,
                           std::vector<Column>& out) const
{
    out.assign(static_cast<std::size_t>(std::max(0, reach.end - reach.first)), Column{0, 0, false});
    if (reach.end <= reach.first)
        return;
    store_->Build_Levels();
    const Store& s = *store_;
    std::size_t begin = s.First_Not_Before(run, Column_Start(t0, t1, columns, reach.first));
    for (int c = reach.first; c < reach.end && begin < run.end; ++c) {
        const std::size_t end = s.First_Not_Before(run, Column_Start(t0, t1, columns, c + 1));
        if (end > begin) {
            const Summary span = s.Span<false>(begin, end);
            out[static_cast<std::size_t>(c - reach.first)] = Column{
                span.n != 0 ? span.min : 0, span.n != 0 ? span.max : 0, span.n != 0, span.low != 0, span.high != 0};
        }
        begin = end;
    }
}

void Series::Envelope(const Run& run, std::int64_t t0, std::int64_t t1, int columns, std::vector<Column>& out) const
{
    const Reach reach = Columns_Reached(run, t0, t1, columns);
    std::vector<Column> part;
    Envelope_Part(run, t0, t1, columns, reach, part);
    out.assign(columns > 0 ? static_cast<std::size_t>(columns) : 0, Column{0, 0, false});
    std::copy(part.begin(), part.end(), out.begin() + reach.first);
}

std::int64_t Series::Column_Start(std::int64_t t0, std::int64_t t1, int columns, int column)
{
    // ceil(t0 + column * (t1 - t0) / columns), without overflow.
    const __int128 scaled = (static_cast<__int128>(t1) - t0) * column;
    return static_cast<std::int64_t>(t0 + (scaled + columns - 1) / columns);
}

Series::Column Series::Extremes(std::int64_t t0, std::int64_t t1) const
{
    if (t1 < t0 || Size() == 0)
        return Column{0, 0, false};
    const Summary all = store_->Between<false>(t0, t1);
    return Column{all.n != 0 ? all.min : 0, all.n != 0 ? all.max : 0, all.n != 0, all.low != 0, all.high != 0};
}

Series::Statistics Series::Stats(std::int64_t t0, std::int64_t t1) const
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Statistics result{0, nan, nan, nan, nan, 0};
    if (t1 < t0 || Size() == 0)
        return result;
    const Summary span = store_->Between<true>(t0, t1);
    result.not_finite = std::size_t{span.low} + span.high;
    if (span.n == 0)
        return result;
    result.points = span.n;
    result.min = span.min;
    result.max = span.max;
    result.mean = span.mean;
    result.stddev = span.n > 1 ? std::sqrt(std::max(0.0, span.m2) / static_cast<double>(span.n - 1)) : 0.0;
    // Readings all alike have that mean and no spread, exactly: the
    // summaries joined in rounding leave residue that would read as a spread.
    if (span.min == span.max) {
        result.mean = span.min;
        result.stddev = 0.0;
    }
    return result;
}

std::size_t Series::Memory_Bytes() const
{
    return sizeof(Series) + store_->Memory_Bytes() + store_->run_begins.capacity() * sizeof(std::size_t);
}
