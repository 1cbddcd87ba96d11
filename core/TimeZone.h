// The time zone the Trend window and pellwin-cli show times in: UTC, or the
// local time of the system (the TZ variable where it is set). The files'
// times are always UTC; only their texts follow the choice.
//
// Also the ISO 8601 texts of times that the table export, the check of the
// limits and the command line read and write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellwin {

enum class TimeZoneChoice { Utc, Local };

// "UTC" or "Local", as a view file and the command line write the choice.
std::string_view TimeZoneKey(TimeZoneChoice zone);
std::optional<TimeZoneChoice> ParseTimeZoneKey(std::string_view text);

// Seconds to add to a UTC time to get the zone's clock time at that moment
// (0 for UTC; for local time the offset in force then, summer time included).
std::int64_t ZoneOffsetSeconds(TimeZoneChoice zone, std::int64_t utcSeconds);

// A time given as ISO 8601: 2001-06-12T06:00:00Z, 2001-06-12T06:00, or
// 2001-06-12, a year after 9999 as +10000-01-01 (a blank may stand for the
// T; a Z or an offset such as +02:00 may follow). A date alone is the start
// of that day, or its last second when `endOfDay`. Seconds since 1 January
// 1970, or no value.
std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay = false);

// "2001-06-12T06:00:00Z" for seconds since 1 January 1970; a year after 9999
// in ISO 8601's expanded form, a "+" and all its digits: "+10000-01-01T00:00:00Z".
std::string IsoTimeText(std::int64_t seconds);
// The same text (20 characters up to the year 9999, at most 29) written at
// `p`; returns the end.
char* WriteIsoTime(char* p, std::int64_t seconds);

// ISO 8601 text of a moment in the zone, with the offset that says which:
// "2001-06-12T06:00:00Z" in UTC, "2001-06-12T08:00:00+02:00" in local time.
// With `milliseconds`, a moment between whole seconds keeps its fraction
// (".250"); otherwise the nearest whole second is written.
std::string ZoneIsoText(double seconds, TimeZoneChoice zone, bool milliseconds = false);

// Reads what ZoneIsoText writes, fraction included, and the texts that
// ParseIsoTime reads: seconds since 1970 (UTC).
std::optional<double> ParseZoneIsoText(std::string_view text);

} // namespace pellwin
