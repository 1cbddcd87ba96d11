// Count, mean and sum of squared deviations (M2) of a stretch of values, in
// double precision, in a form that two stretches merge into the stretch of
// both without going back to the values (the pairwise update of Chan, Golub
// and LeVeque). Unlike a sum of squares it loses no precision when the
// values lie far from zero and close to each other: equal values give an
// M2 of exactly 0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pellwin {

struct RunningStats {
    std::int64_t count = 0;
    double mean = 0.0;
    double m2 = 0.0;

    // Of n values value(0) .. value(n - 1): the mean of their sum, then the
    // squared deviations from it.
    template <class Value>
    static RunningStats Of(std::size_t n, Value value) {
        RunningStats s;
        if (n == 0)
            return s;
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            sum += static_cast<double>(value(k));
        s.count = static_cast<std::int64_t>(n);
        s.mean = sum / static_cast<double>(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double d = static_cast<double>(value(k)) - s.mean;
            s.m2 += d * d;
        }
        return s;
    }

    void merge(const RunningStats& o) {
        if (o.count == 0)
            return;
        if (count == 0) {
            *this = o;
            return;
        }
        const double n = static_cast<double>(count + o.count);
        const double delta = o.mean - mean;
        const double weight = static_cast<double>(o.count) / n;
        mean += delta * weight;
        m2 += o.m2 + delta * delta * static_cast<double>(count) * weight;
        count += o.count;
    }

    // The population standard deviation; 0 without values.
    double stddev() const { return count ? std::sqrt(m2 / static_cast<double>(count)) : 0.0; }
};

} // namespace pellwin
