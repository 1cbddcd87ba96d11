#include "TimeZone.h"

#include "TableExport.h"

#include <cmath>
#include <ctime>

namespace pellwin {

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
