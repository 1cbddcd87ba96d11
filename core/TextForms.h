// Number and date texts of the program. The locale's separators come in as a
// plain value so that the core stays free of any toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pellwin {

struct LocaleSeparators {
    std::string decimalPoint = ".";
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
};

// General number text: at most `digits` significant digits (15 for double,
// 7 for single), no trailing zeros, 0 before the separator below 1, exponent
// form (1.5E-05, 1E+15) when the exponent is below -4 or at least `digits`.
std::string GeneralNumberText(double value, int digits, const std::string& decimalPoint = ".");

// The export's short number form of a single-precision value: a blank or "-"
// first, "." always, no 0 before the point, at most seven significant
// digits, exponent form from 10000000 up (" 1.234568E+07").
std::string ShortNumberText(float value);
// Appends the same text to `out`.
void AppendShortNumberText(std::string& out, float value);
// Writes the same text at `p`, at most kShortNumberTextMax characters, and
// returns the end (the export's hot loop).
inline constexpr std::size_t kShortNumberTextMax = 64;
char* WriteShortNumberText(char* p, float value);

// Calendar fields of a date-time value (days since 30 December 1899),
// taken to the nearest whole second.
struct DateTimeFields {
    std::int64_t year = 1899;
    int month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
DateTimeFields SplitDateTime(double days);

// A count of whole seconds since 30 December 1899 as a day number and the
// second of that day (0 to 86399), also before that date.
struct DayAndSecond {
    std::int64_t day;
    std::int64_t second;
};
inline DayAndSecond SplitWholeSeconds(std::int64_t seconds) {
    const std::chrono::seconds s{seconds};
    const auto day = std::chrono::floor<std::chrono::days>(s);
    return {day.count(), (s - day).count()};
}

// "m/d/yyyy h:mm:ss" with the locale's date and time separators.
std::string FormatMDYHMS(double days, const LocaleSeparators& loc = {});
void AppendMDYHMS(std::string& out, double days, const LocaleSeparators& loc = {});

// Integer as decimal text.
std::string IntText(std::int64_t value);

} // namespace pellwin
