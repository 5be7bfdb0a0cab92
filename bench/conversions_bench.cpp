#include "app/core/number_parse.h"
#include "app/core/number_text.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The number texts run several times per pass of the acquisition loop (four
// readouts, the output record); each should stay well below 2 us. Inputs
// cycle through a fixed set of readout-sized values so that no branch or
// cache sees the same number twice in a row.

constexpr std::size_t Sample_Count = 1024;

std::vector<double> Readout_Values()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> log_scale(-4.0, 3.0);
    std::vector<double> values;
    for (std::size_t i = 0; i < Sample_Count; ++i) {
        const double x = std::pow(10.0, log_scale(random));
        values.push_back(i % 2 ? x : -x);
    }
    return values;
}

void Bench_Format_General_Number(benchmark::State& state)
{
    const auto values = Readout_Values();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_General_Number(values[i++ % Sample_Count]));
}
BENCHMARK(Bench_Format_General_Number);

void Bench_Format_Fixed_Double(benchmark::State& state)
{
    const auto values = Readout_Values();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Fixed(values[i++ % Sample_Count], 4));
}
BENCHMARK(Bench_Format_Fixed_Double);

void Bench_Format_Fixed_Extended(benchmark::State& state)
{
    std::vector<long double> values;
    for (const double x : Readout_Values())
        values.push_back(static_cast<long double>(x) / 3.0L);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Fixed(values[i++ % Sample_Count], 4));
}
BENCHMARK(Bench_Format_Fixed_Extended);

void Bench_Format_Integer(benchmark::State& state)
{
    std::int32_t n = -50000;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Integer(n++));
}
BENCHMARK(Bench_Format_Integer);

void Bench_Parse_Float(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (const double x : Readout_Values())
        texts.push_back(Format_General_Number(x));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Parse_Float(texts[i++ % Sample_Count]));
}
BENCHMARK(Bench_Parse_Float);

void Bench_Parse_Integer(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < Sample_Count; ++i)
        texts.push_back(std::to_string(static_cast<int>(i * 37) - 2000));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Parse_Integer(texts[i++ % Sample_Count]));
}
BENCHMARK(Bench_Parse_Integer);

// The far ends of the ranges, where the exact expansion runs to hundreds or
// thousands of digits. They never occur in a reading; shown for scale.
void Bench_Format_Fixed_Smallest_Double(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Fixed(DBL_TRUE_MIN, 2));
}
BENCHMARK(Bench_Format_Fixed_Smallest_Double);

void Bench_Format_Fixed_Smallest_Extended(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Fixed(LDBL_TRUE_MIN, 2));
}
BENCHMARK(Bench_Format_Fixed_Smallest_Extended);

}  // namespace

BENCHMARK_MAIN();
