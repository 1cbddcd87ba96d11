// Timing helpers of the benchmarks: the fastest-run loop, a subject beside a
// baseline measured in the same process, a target time, and a Host that
// answers the core's questions without a person.
#pragma once

#include "Host.h"
#include "WarmBaseline.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

class QuietHost : public pellwin::Host {
public:
    void notify(const pellwin::Message&) override { ++questions; }
    bool acceptChannelMismatch(const pellwin::ChannelMismatch&) override {
        ++questions;
        return true;
    }
    bool acceptRecordCount(const pellwin::RecordCountMismatch&) override {
        ++questions;
        return true;
    }
    int questions = 0;
};

template <class F>
double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The fastest of the benchmark's runs of `run`; `untimed` runs before each,
// outside the time.
template <class F, class G>
double BestTime(benchmark::State& state, F&& run, G&& untimed) {
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        untimed();
        best = std::min(best, Seconds(run));
    }
    return best;
}

template <class F>
double BestTime(benchmark::State& state, F&& run) {
    return BestTime(state, run, [] {});
}

// Runs `baseline` once untimed, then times it as often as the subject ran
// (three times at least) and reports its fastest run beside the subject's.
// A run that read from the disk is left out (counted in
// baseline_from_disk); when every run did, the pair has no ratio and is
// not met.
template <class F>
void ReportPair(benchmark::State& state, double subjectBest, F&& baseline, double target) {
    baseline();
    warm::Side runs;
    for (std::int64_t i = 0; i < std::max<std::int64_t>(state.iterations(), 3); ++i)
        runs.add(warm::TimeHere(baseline));
    state.counters["baseline_from_disk"] = runs.invalid;
    if (!runs.ok()) {
        state.SkipWithError("invalid: every run of the baseline read from the disk");
        return;
    }
    const double best = runs.best() / 1e3;
    const double ratio = subjectBest / best;
    state.counters["subject_ms"] = subjectBest * 1e3;
    state.counters["baseline_ms"] = best * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["target_ratio"] = target;
    state.counters["met"] = ratio <= target ? 1 : 0;
}

// Reports the subject's fastest run beside a target time.
inline void ReportTarget(benchmark::State& state, double best, double targetMs) {
    state.counters["best_ms"] = best * 1e3;
    state.counters["target_ms"] = targetMs;
    state.counters["met"] = best * 1e3 < targetMs ? 1 : 0;
}

// The bytes a run handles, for the benchmark's bytes per second.
inline void SetBytesPerRun(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The main() of a benchmark program: Google Benchmark takes its arguments,
// then the benchmarks run inside a Qt application of type App, offscreen
// unless QT_QPA_PLATFORM names another platform.
template <class App>
int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchtiming
