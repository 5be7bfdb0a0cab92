#include "measure/core/readouts.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// One pass of the acquisition loop runs Compute_Readouts once; it must stay
// far below the loop's 10 ms sleep. The count is varied so no text repeats
// from one call to the next.

void Bench_Compute_Readouts_Uncalibrated(benchmark::State& state)
{
    Readout_Inputs in;
    in.range_value = 3;
    in.zero_dbm = -5.159173;
    std::int32_t adc = 0;
    for (auto _ : state) {
        in.adc_value = 10000 + (adc++ & 16383);
        benchmark::DoNotOptimize(Compute_Readouts(in));
    }
}
BENCHMARK(Bench_Compute_Readouts_Uncalibrated);

void Bench_Compute_Readouts_Calibrated(benchmark::State& state)
{
    Readout_Inputs in;
    in.range_value = 4;
    in.calibrated = true;
    in.cal_m = 0.0001;
    in.cal_b = 0.0;
    in.cal_range = 3;
    in.impedance = 600;
    std::int32_t adc = 0;
    for (auto _ : state) {
        in.adc_value = 10000 + (adc++ & 16383);
        benchmark::DoNotOptimize(Compute_Readouts(in));
    }
}
BENCHMARK(Bench_Compute_Readouts_Calibrated);

}  // namespace

BENCHMARK_MAIN();
