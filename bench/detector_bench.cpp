// The cost of analysing one 8192-sample frame, the work the 10 ms poll does at most once.

#include "listening/fftanalyzer.h"
#include "testaudio.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrame = 8192;

// A note goes the whole way: spectrum, harmonic search, octave check and profile test.
void detectNote(benchmark::State& state)
{
    FftAnalyzer analyzer(kFrame);
    analyzer.beginCalibration();
    analyzer.detectFundamental(testaudio::noise(0.0005f, kFrame));
    analyzer.endCalibration();
    const auto note =
        testaudio::add(testaudio::tone(110.0, 0.3f, kFrame), testaudio::noise(0.0005f, kFrame));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.detectFundamental(note));
    state.SetLabel("A2 with harmonics");
}
BENCHMARK(detectNote)->Unit(benchmark::kMicrosecond);

// Quiet input stops at the level gate.
void detectBelowFloor(benchmark::State& state)
{
    FftAnalyzer analyzer(kFrame);
    const auto quiet = testaudio::noise(0.00001f, kFrame);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.detectFundamental(quiet));
}
BENCHMARK(detectBelowFloor)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
