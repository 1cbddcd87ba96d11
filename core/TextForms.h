// Number and date texts of the program. The locale's separators come in as a
// plain value so that the core stays free of any toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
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

// Texts of the whole part (0 to 9999, none for 0) and of the decimals
// (".5", ".25", ".125"; none for 0) of a three-decimal number, four bytes
// each with their lengths, so that the export writes a value without
// branching on its digits. Kept by hand instead of std::to_chars because it
// is needed: BM_WriteThousandths (bench/) writes the 10,000,000 numbers
// below 10000 in 22.6 ms with these tables and in 100.7 ms with
// std::to_chars, measured in the same run (ratio 0.22).
struct ThousandthsTables {
    char whole[10000][4];
    std::uint8_t wholeLength[10000];
    char decimals[1000][4];
    std::uint8_t decimalsLength[1000];
    ThousandthsTables();
};
const ThousandthsTables& TheThousandthsTables();

// Writes thousandths / 1000 (below 10000) without a sign: the whole digits
// (none when the whole part is 0, or "0" with `zeroWholePart`), then the
// decimals without trailing zeros, or "0" for 0. Writes up to 4 bytes past
// the returned end.
inline char* WriteThousandths(char* p, std::uint32_t thousandths, const ThousandthsTables& t,
                              bool zeroWholePart = false) {
    const std::uint32_t whole = thousandths / 1000;
    const std::uint32_t frac = thousandths % 1000;
    std::memcpy(p, t.whole[whole], 4);
    p += t.wholeLength[whole];
    *p = '0'; // zero itself, or the whole part 0
    p += zeroWholePart ? whole == 0 : thousandths == 0;
    std::memcpy(p, t.decimals[frac], 4);
    return p + t.decimalsLength[frac];
}

// Writes the single-precision number nearest to thousandths / 1000 (below
// 10000 in size) as std::to_chars writes it, in its shortest text that
// reads back as the same number: a "-" for a negative number, a whole part
// "0" below 1 ("0.25", "-0.5"), "0" for 0. Below 16384 the nearest numbers
// of two thousandths always differ, so the shortest text is the decimal
// number itself without its trailing zeros. Writes up to 4 bytes past the
// returned end.
inline char* WriteShortestThousandths(char* p, std::int64_t thousandths, const ThousandthsTables& t) {
    *p = '-';
    p += thousandths < 0;
    return WriteThousandths(p, static_cast<std::uint32_t>(thousandths < 0 ? -thousandths : thousandths), t, true);
}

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
