/*
 * Converts between seconds since 1970 UTC and ISO 8601 texts, and gives the offset of local time.
 * ParseIsoTime moves one position through the text with small readers that return an empty
 * optional on failure, checks the date with ValidDate and turns it into days with DaysFromCivil.
 * WriteIsoTime goes the other way through SplitWholeSeconds and CivilFromDays and always ends in
 * "Z". ZoneIsoText and ParseZoneIsoText wrap these two, adding milliseconds and a local offset.
 * The calendar arithmetic is done here because it covers years past std::chrono's range.
 */
#include "TimeZone.h"

#include "TextForms.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace pellwin {

namespace {


// Reads exactly `width` digits at `pos`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t width) {
    // All `width` digits must be there; pos moves only on success.
    if (pos + width > text.size())
        return std::nullopt;
    int v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char ch = text[pos + i];
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    pos += width;
    return v;
}

// A date of the proleptic Gregorian calendar for any day number a time of
// the files can reach (std::chrono's years end at 32767).
struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1 January 1970 to their date, and back (the algorithms of the
// 400-year cycle).
CivilDate CivilFromDays(std::int64_t days) {
    // Counting from 1 March of year 0 (719468 days before 1970-01-01) puts any leap day at the end
    // of a shifted year.
    days += 719468;
    // era is the 400-year cycle of 146097 days, floored for days before year 0.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // The year within the era (0 to 399), with the 4-, 100- and 400-year leap days taken out of
    // the day count.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0; each five months take 153 days.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year. Day 0 gives era 4, doe 135080, yoe
    // 369, doy 306, mp 10, d 1, m 1, year 1970.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The inverse: January and February count as part of the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool ValidDate(std::int64_t y, unsigned m, unsigned d) {
    if (m < 1 || m > 12 || d < 1)
        return false;
    static constexpr unsigned kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is a leap year, 1900 is not.
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return d <= kLength[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The year at `pos`: four digits, or in the expanded form of years after
// 9999, "+" and five to eleven digits (as far as seconds since 1970 reach in
// 64 bits, with room to spare).
std::optional<std::int64_t> Year(std::string_view text, std::size_t& pos) {
    // Without a "+", the year is four plain digits.
    if (!(pos < text.size() && text[pos] == '+')) {
        const auto y = Digits(text, pos, 4);
        return y ? std::optional<std::int64_t>(*y) : std::nullopt;
    }
    std::size_t end = pos + 1;
    std::int64_t y = 0;
    // Reads at most 11 digits after the "+".
    while (end < text.size() && end - pos <= 11 && text[end] >= '0' && text[end] <= '9')
        y = y * 10 + (text[end++] - '0');
    // Fewer than five digits, or a year that fits four digits, is rejected, so "+09999" fails.
    if (end - pos - 1 < 5 || y <= 9999)
        return std::nullopt;
    pos = end;
    return y;
}

bool Take(std::string_view text, std::size_t& pos, char ch) {
    if (pos < text.size() && text[pos] == ch) {
        ++pos;
        return true;
    }
    return false;
}

// "Z", "+HH:MM", "+HHMM", "-HH" or nothing at `pos`, as seconds east of UTC.
std::optional<int> ZoneOffset(std::string_view text, std::size_t pos) {
    if (pos == text.size())
        return 0;
    // "Z" counts only when it is all that is left.
    if (text.substr(pos) == "Z" || text.substr(pos) == "z")
        return 0;
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return std::nullopt;
    ++pos;
    const auto hh = Digits(text, pos, 2);
    // The colon is optional, so both "+02:00" and "+0200" are read.
    Take(text, pos, ':');
    // Minutes may be left out only when the hour ends the text: "-05" gives -18000.
    const auto mm = pos == text.size() ? std::optional<int>(0) : Digits(text, pos, 2);
    // Any character left over rejects the whole zone.
    if (!hh || !mm || pos != text.size() || *hh > 23 || *mm > 59)
        return std::nullopt;
    const int offset = *hh * 3600 + *mm * 60;
    return sign == '-' ? -offset : offset;
}

} // namespace

std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay) {
    std::size_t pos = 0;
    const auto y = Year(text, pos);
    const bool dash1 = Take(text, pos, '-');
    const auto mo = Digits(text, pos, 2);
    const bool dash2 = Take(text, pos, '-');
    const auto d = Digits(text, pos, 2);
    if (!y || !dash1 || !mo || !dash2 || !d)
        return std::nullopt;
    const auto m = static_cast<unsigned>(*mo), dd = static_cast<unsigned>(*d);
    if (!ValidDate(*y, m, dd))
        return std::nullopt;
    // Midnight UTC of the date.
    std::int64_t seconds = DaysFromCivil(*y, m, dd) * 86400;
    if (pos == text.size())
        return endOfDay ? seconds + 86399 : seconds;
    // The time may follow "T", "t" or a space.
    if (!Take(text, pos, 'T') && !Take(text, pos, 't') && !Take(text, pos, ' '))
        return std::nullopt;
    const auto hh = Digits(text, pos, 2);
    const bool colon = Take(text, pos, ':');
    const auto mm = Digits(text, pos, 2);
    // Seconds are optional and default to 0.
    std::optional<int> ss = 0;
    if (Take(text, pos, ':'))
        ss = Digits(text, pos, 2);
    if (!hh || !colon || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59)
        return std::nullopt;
    const auto offset = ZoneOffset(text, pos);
    if (!offset)
        return std::nullopt;
    // The offset is subtracted to reach UTC: "2001-05-24T02:07:00+02:00" has offset 7200 and gives
    // 00:07:00 UTC.
    return seconds + *hh * 3600 + *mm * 60 + *ss - *offset;
}

char* WriteIsoTime(char* p, std::int64_t seconds) {
    const DayAndSecond split = SplitWholeSeconds(seconds);
    const CivilDate date = CivilFromDays(split.day);
    auto two = [&p](unsigned v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    // Years above 9999 take the expanded form, the one Year reads back.
    if (date.year > 9999) {
        // ISO 8601's expanded form: a "+" and every digit of the year.
        *p++ = '+';
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, date.year).ptr;
        p = std::copy(digits, end, p);
    } else {
        const unsigned yy = static_cast<unsigned>(std::max<std::int64_t>(date.year, 0));
        two(yy / 100);
        two(yy % 100);
    }
    *p++ = '-';
    two(date.month);
    *p++ = '-';
    two(date.day);
    *p++ = 'T';
    // The second of the day comes from a floor split, so times before 1970 still give 0 to 86399.
    const auto s = static_cast<unsigned>(split.second);
    two(s / 3600);
    *p++ = ':';
    two(s / 60 % 60);
    *p++ = ':';
    two(s % 60);
    *p++ = 'Z';
    return p;
}

std::string IsoTimeText(std::int64_t seconds) {
    char text[32];
    return std::string(text, WriteIsoTime(text, seconds));
}

std::string_view TimeZoneKey(TimeZoneChoice zone) {
    return zone == TimeZoneChoice::Local ? "Local" : "UTC";
}

std::optional<TimeZoneChoice> ParseTimeZoneKey(std::string_view text) {
    if (text == "UTC")
        return TimeZoneChoice::Utc;
    if (text == "Local")
        return TimeZoneChoice::Local;
    return std::nullopt;
}

std::int64_t ZoneOffsetSeconds(TimeZoneChoice zone, std::int64_t utcSeconds) {
    if (zone == TimeZoneChoice::Utc)
        return 0;
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
#ifdef _WIN32
    // No tm_gmtoff there: the local time read back as UTC, less the time.
    if (::localtime_s(&local, &t) != 0)
        return 0;
    // _mkgmtime reads the local fields as if they were UTC; the result less the real UTC time is
    // the offset.
    return static_cast<std::int64_t>(::_mkgmtime(&local)) - utcSeconds;
#else
    // A failed lookup gives offset 0, the same as UTC.
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
#endif
}

std::string ZoneIsoText(double seconds, TimeZoneChoice zone, bool milliseconds) {
    // Without milliseconds the time is rounded to whole seconds first, so fraction comes out 0.
    const auto ms = milliseconds ? std::llround(seconds * 1000.0) : std::llround(seconds) * 1000;
    // Floor division: -1500 ms gives whole -2 and fraction 500.
    const std::int64_t whole = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const auto fraction = static_cast<int>(ms - whole * 1000);
    // The offset is taken at the UTC second and added, so the text shows the clock time.
    const std::int64_t offset = ZoneOffsetSeconds(zone, whole);
    std::string text = IsoTimeText(whole + offset);
    text.pop_back(); // the "Z"
    // A fraction is written only when it is nonzero, always as three digits: 50 becomes ".050".
    if (fraction) {
        const int digits[] = {fraction / 100, fraction / 10 % 10, fraction % 10};
        text += '.';
        for (int d : digits)
            text += static_cast<char>('0' + d);
    }
    if (zone == TimeZoneChoice::Utc) {
        text += 'Z';
        return text;
    }
    const std::int64_t a = offset < 0 ? -offset : offset;
    const auto two = [&](std::int64_t v) {
        text += static_cast<char>('0' + v / 10);
        text += static_cast<char>('0' + v % 10);
    };
    text += offset < 0 ? '-' : '+';
    // Hours and minutes of the offset; seconds of it are dropped.
    two(a / 3600);
    text += ':';
    two(a / 60 % 60);
    return text;
}

std::optional<double> ParseZoneIsoText(std::string_view text) {
    // "YYYY-MM-DDTHH:MM:SS" is 19 characters, more with an expanded year
    // ("+10000-01-01T00:00:00"); a fraction may follow it.
    const std::size_t yearEnd = !text.empty() && text[0] == '+' ? std::min(text.find('-'), text.size()) : 4;
    // "-MM-DDTHH:MM:SS" is 15 characters after the year, so a four-digit year puts the fraction at
    // 19.
    const std::size_t fractionAt = 15 + yearEnd;
    double fraction = 0.0;
    std::string rest(text);
    if (text.size() > fractionAt && text[fractionAt] == '.') {
        std::size_t end = fractionAt + 1;
        double scale = 0.1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            fraction += (text[end] - '0') * scale;
            scale /= 10.0;
            ++end;
        }
        if (end == fractionAt + 1)
            return std::nullopt;
        // The fraction is cut out, so ParseIsoTime sees whole seconds followed by any zone text.
        rest = std::string(text.substr(0, fractionAt)) + std::string(text.substr(end));
    }
    const auto whole = ParseIsoTime(rest, false);
    if (!whole)
        return std::nullopt;
    // The fraction is added to the whole second, matching ZoneIsoText's floor split for times
    // before 1970.
    return static_cast<double>(*whole) + fraction;
}

} // namespace pellwin
