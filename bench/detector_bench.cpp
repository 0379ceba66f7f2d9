// The cost of analysing one 8192-sample frame, the work the 10 ms poll does at most once.

#include "listening/fftanalyzer.h"
#include "testaudio.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrame = 8192;

// A note goes the whole way: spectrum, period search, octave evidence, the period placed by
// the lowest partials, and the profile test. The search spans the widest range, E1 to C8. The
// argument is the note's frequency in Hz: the lowest note of a bass, a guitar's A string, a
// violin's E6, and the 88-key piano's top C8, where the lowest partials reach furthest up the
// spectrum.
void detectNote(benchmark::State& state)
{
    FftAnalyzer analyzer(kFrame);
    analyzer.setLowestNote(28);
    analyzer.setHighestNote(108);
    analyzer.beginCalibration();
    analyzer.detectFundamental(testaudio::noise(0.0005f, kFrame));
    analyzer.endCalibration();
    const auto hz = static_cast<double>(state.range(0));
    const auto note =
        testaudio::add(testaudio::tone(hz, 0.3f, kFrame), testaudio::noise(0.0005f, kFrame));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.detectFundamental(note));
}
BENCHMARK(detectNote)->Arg(41)->Arg(110)->Arg(1319)->Arg(4186)->Unit(benchmark::kMicrosecond);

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
