#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "output/core/data_line.h"

// One file's points of one quantity, in file order, with min/max and
// statistics summaries ready for any span.
//
// A file's time runs forward but may step back (the clock set back, the
// repeated hour at the end of summer time). Each stretch in which it never
// steps back, nor the clock moves forward (the start of summer time: the
// plot leaves the hour skipped out), is a run, in time order within itself; points are looked up and
// drawn run by run, so two runs over the same hour are two lines and never
// one band. Statistics count every point of a span, whatever its run.
//
// The summaries are brought up to date by the first query after an append,
// so even the const members change the object: one thread at a time.
class Series {
public:
    Series();
    ~Series();
    Series(Series&&) noexcept;  // a moved-from series may only be assigned to or destroyed
    Series& operator=(Series&&) noexcept;

    // `new_run`: a run begins here although the time went on (the clock
    // moved forward, and the plot leaves the hour it skipped out).
    void Append(const Data_Line& line, Quantity quantity, bool new_run = false);
    void Clear();

    std::size_t Size() const;
    std::int64_t Time(std::size_t i) const;
    double Value(std::size_t i) const;
    std::int32_t Count(std::size_t i) const;
    std::int32_t Range(std::size_t i) const;
    int Volts_Decimals(std::size_t i) const;  // as the file wrote the volts

    // Points [begin, end), their times never decreasing.
    struct Run {
        std::size_t begin;
        std::size_t end;
    };
    std::size_t Runs() const;  // 0 when empty; more than 1 when the time stepped back or the clock moved forward
    Run Run_At(std::size_t k) const;

    // Neighbours in a run further apart than this are not joined on the
    // plot: a pause in the logging, many times the file's usual step (the
    // median, however long the file's pauses). The largest time when there
    // is no step yet.
    std::int64_t Gap_Ms() const;

    // The earliest and the latest time, nothing when empty.
    std::optional<std::int64_t> First_Time() const;
    std::optional<std::int64_t> Last_Time() const;

    std::size_t Lower_Bound(const Run& run, std::int64_t time_ms) const;  // first index of the run with Time >= t
    std::size_t Nearest(const Run& run, std::int64_t time_ms) const;      // nearest in time; Size() when empty

    struct Column {
        double min;
        double max;
        bool any;           // false: no finite value in the column
        bool low = false;   // a value of -Inf or not-a-number in the column
        bool high = false;  // a value of +Inf in the column
    };
    // `columns` columns of equal width covering [t0, t1): column c holds the
    // run's points with c <= (time - t0) * columns / (t1 - t0) < c + 1, as a
    // pixel column does, and the min/max of their finite values.
    // Costs about (the columns the run reaches) * log(n); it never visits
    // every point.
    void Envelope(const Run& run, std::int64_t t0, std::int64_t t1, int columns, std::vector<Column>& out) const;
    // The columns [first, end) of such an envelope that hold points of the
    // run, and the envelope of those alone (out[c - first]): a run that
    // covers a few columns costs a few columns, however wide the plot.
    struct Reach {
        int first;
        int end;
    };
    Reach Columns_Reached(const Run& run, std::int64_t t0, std::int64_t t1, int columns) const;
    void Envelope_Part(const Run& run, std::int64_t t0, std::int64_t t1, int columns, Reach reach,
                       std::vector<Column>& out) const;
    // The first whole ms of column `column` in such an envelope (t1 for column == columns).
    static std::int64_t Column_Start(std::int64_t t0, std::int64_t t1, int columns, int column);
    // The least and greatest finite value of all runs with t0 <= time <= t1.
    Column Extremes(std::int64_t t0, std::int64_t t1) const;

    // Over the finite values with t0 <= time <= t1. stddev is the sample
    // standard deviation (n - 1), 0 for a single point; with no point,
    // points is 0 and the others are NaN. The values that are not finite are
    // only counted.
    struct Statistics {
        std::size_t points;
        double min, max, mean, stddev;
        std::size_t not_finite = 0;
    };
    Statistics Stats(std::int64_t t0, std::int64_t t1) const;

    std::size_t Memory_Bytes() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
};
