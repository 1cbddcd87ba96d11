// Date-time values: days since 30 December 1899 00:00, the time of day as
// the fraction, in double precision; no time zone is applied.
#pragma once

#include <cmath>
#include <cstdint>

namespace pellwin {

// Days since 30 December 1899 for a count of seconds since 1 January 1970.
inline double DateFromUnixSeconds(std::int64_t seconds) {
    return 25569.0 + static_cast<double>(seconds) / 86400.0;
}

// The whole second since 1 January 1970 nearest to the date-time `days`.
inline std::int64_t UnixSecondsFromDate(double days) {
    return static_cast<std::int64_t>(std::llround((days - 25569.0) * 86400.0));
}

// Time of record k of a file: startTime + k * (collInterval / 86400),
// division first.
inline double RecordTime(double startTime, int collInterval, int k) {
    return startTime + k * (collInterval / 86400.0);
}

} // namespace pellwin
