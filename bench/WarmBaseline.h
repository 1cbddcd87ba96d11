// A subject timed against a baseline that reads the same files (cat, fread),
// both from the page cache: each is run once untimed, then both are timed
// alternately. A run that read anything from the disk (blocks read in, as
// the system counts them) is not a page-cache figure: it is counted as
// invalid and left out of the figures, and a baseline with no valid run
// gives no ratio at all. No Qt, no Google Benchmark: every benchmark that
// compares with cat or fread uses it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include <sys/resource.h>

namespace warm {

// One timed run: its wall-clock milliseconds and the blocks it read from the
// disk (0 when everything came from the page cache).
struct Run {
    double ms = 0.0;
    long inBlocks = 0;
};

// Blocks this process (all its threads) has read from the disk so far.
inline long InBlocksSelf() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_inblock;
}

// Times `work` in this process.
inline Run TimeHere(const std::function<void()>& work) {
    const long before = InBlocksSelf();
    const auto t = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    return {ms, InBlocksSelf() - before};
}

// The valid runs of one side: the best and the median, and how many runs
// were left out because they read from the disk.
struct Side {
    std::vector<double> valid;
    int invalid = 0;
    void add(const Run& r) {
        if (r.inBlocks > 0)
            ++invalid;
        else
            valid.push_back(r.ms);
    }
    bool ok() const { return !valid.empty(); }
    double best() const {
        return valid.empty() ? std::numeric_limits<double>::quiet_NaN() : *std::min_element(valid.begin(), valid.end());
    }
    double median() const {
        if (valid.empty())
            return std::numeric_limits<double>::quiet_NaN();
        std::vector<double> v = valid;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

struct Pair {
    Side baseline;
    Side subject;
    // Both sides have valid runs: the ratio of their best runs is a figure.
    bool ok() const { return baseline.ok() && subject.ok(); }
    double bestRatio() const { return subject.best() / baseline.best(); }
};

// Runs each once untimed (the page cache and the programs warm), then
// `rounds` times the baseline and the subject alternately.
inline Pair TimeAlternately(int rounds, const std::function<Run()>& baseline, const std::function<Run()>& subject) {
    baseline();
    subject();
    Pair p;
    for (int i = 0; i < rounds; ++i) {
        p.baseline.add(baseline());
        p.subject.add(subject());
    }
    return p;
}

// "best 86 ms of 5 (median 88)", or "INVALID: every run read from the disk".
inline void PrintSide(const char* name, const Side& s) {
    if (!s.ok()) {
        std::printf("%s: INVALID, each of its %d runs read from the disk (the files left the page cache)", name,
                    s.invalid);
        return;
    }
    std::printf("%s best %.0f ms, median %.0f ms of %zu warm runs", name, s.best(), s.median(), s.valid.size());
    if (s.invalid > 0)
        std::printf(" (%d more read from the disk: left out)", s.invalid);
}

} // namespace warm
