#include "TimeZone.h"

#include "TextForms.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace pellwin {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Reads exactly `width` digits at `pos`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t width) {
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
    if (text.substr(pos) == "Z" || text.substr(pos) == "z")
        return 0;
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return std::nullopt;
    ++pos;
    const auto hh = Digits(text, pos, 2);
    Take(text, pos, ':');
    const auto mm = pos == text.size() ? std::optional<int>(0) : Digits(text, pos, 2);
    if (!hh || !mm || pos != text.size() || *hh > 23 || *mm > 59)
        return std::nullopt;
    const int offset = *hh * 3600 + *mm * 60;
    return sign == '-' ? -offset : offset;
}

} // namespace

std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay) {
    std::size_t pos = 0;
    const auto y = Digits(text, pos, 4);
    const bool dash1 = Take(text, pos, '-');
    const auto mo = Digits(text, pos, 2);
    const bool dash2 = Take(text, pos, '-');
    const auto d = Digits(text, pos, 2);
    if (!y || !dash1 || !mo || !dash2 || !d)
        return std::nullopt;
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    if (!date.ok())
        return std::nullopt;
    std::int64_t seconds = std::int64_t{sys_days(date).time_since_epoch().count()} * 86400;
    if (pos == text.size())
        return endOfDay ? seconds + 86399 : seconds;
    if (!Take(text, pos, 'T') && !Take(text, pos, 't') && !Take(text, pos, ' '))
        return std::nullopt;
    const auto hh = Digits(text, pos, 2);
    const bool colon = Take(text, pos, ':');
    const auto mm = Digits(text, pos, 2);
    std::optional<int> ss = 0;
    if (Take(text, pos, ':'))
        ss = Digits(text, pos, 2);
    if (!hh || !colon || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59)
        return std::nullopt;
    const auto offset = ZoneOffset(text, pos);
    if (!offset)
        return std::nullopt;
    return seconds + *hh * 3600 + *mm * 60 + *ss - *offset;
}

char* WriteIsoTime(char* p, std::int64_t seconds) {
    const DayAndSecond split = SplitWholeSeconds(seconds);
    const year_month_day date{sys_days(std::chrono::days(split.day))};
    auto two = [&p](unsigned v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    const int y = static_cast<int>(date.year());
    const unsigned yy = static_cast<unsigned>(std::clamp(y, 0, 9999));
    two(yy / 100);
    two(yy % 100);
    *p++ = '-';
    two(static_cast<unsigned>(date.month()));
    *p++ = '-';
    two(static_cast<unsigned>(date.day()));
    *p++ = 'T';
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
    return static_cast<std::int64_t>(::_mkgmtime(&local)) - utcSeconds;
#else
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
#endif
}

std::string ZoneIsoText(double seconds, TimeZoneChoice zone, bool milliseconds) {
    const auto ms = milliseconds ? std::llround(seconds * 1000.0) : std::llround(seconds) * 1000;
    const std::int64_t whole = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const auto fraction = static_cast<int>(ms - whole * 1000);
    const std::int64_t offset = ZoneOffsetSeconds(zone, whole);
    std::string text = IsoTimeText(whole + offset);
    text.pop_back(); // the "Z"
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
    two(a / 3600);
    text += ':';
    two(a / 60 % 60);
    return text;
}

std::optional<double> ParseZoneIsoText(std::string_view text) {
    // "YYYY-MM-DDTHH:MM:SS" is 19 characters; a fraction may follow it.
    constexpr std::size_t kFractionAt = 19;
    double fraction = 0.0;
    std::string rest(text);
    if (text.size() > kFractionAt && text[kFractionAt] == '.') {
        std::size_t end = kFractionAt + 1;
        double scale = 0.1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            fraction += (text[end] - '0') * scale;
            scale /= 10.0;
            ++end;
        }
        if (end == kFractionAt + 1)
            return std::nullopt;
        rest = std::string(text.substr(0, kFractionAt)) + std::string(text.substr(end));
    }
    const auto whole = ParseIsoTime(rest, false);
    if (!whole)
        return std::nullopt;
    return static_cast<double>(*whole) + fraction;
}

} // namespace pellwin
