// The texts of the table export: CSV fields (UTF-8, quoted where they need to
// be), the column titles, the engineering values and the times of the rows.
// The Records window, the Trend window's statistics and the check of the
// limits write their values and texts with the same functions.
#pragma once

#include "Channels.h"
#include "Conversion.h"
#include "TextForms.h"
#include "TimeZone.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pellwin {

struct ModGlobal;

// An engineering value as the table writes it: the shortest text that reads
// back as the same single-precision number, never "-0".
std::string TableValueText(float value);

// A value worked out in double precision (a mean, a standard deviation) in
// the same style, rounded to at most 9 significant digits: the shortest text
// of the rounded number, never "-0".
std::string TableStatisticText(double value);

// The title of a channel's column: "HEX DESCRIPTION [UNITS]" from the
// payload's table, as UTF-8 text; "63 Error []" for a channel the table does
// not hold. The Records window heads its columns with it too.
std::string ChannelColumnTitle(const ModGlobal& g, std::optional<Payload> payload, int channel);

// The column name of a channel: its title as a CSV field (quoted when it
// needs to be).
std::string TableColumnName(const ModGlobal& g, Payload payload, int channel);

// A text of the coefficient file (a description, units) as a CSV field:
// UTF-8, quoted when it needs to be.
std::string TableTextField(std::string_view text);
// The same text as UTF-8 alone: valid UTF-8 as it is, any other as Latin-1.
std::string TableUtf8Text(std::string_view text);

// Appends `field` to `out` as a field of a CSV row: quoted, with its quotes
// doubled, when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field);

// Writes `v` at `p` as the shortest text that reads back as the same number,
// "0" for either zero (at most 24 characters); returns the end.
char* WriteTableFloat(char* p, float v);

// Writes the engineering value of a sample as the shortest text that reads
// back as the same single-precision number, never "-0". A value below
// kSmallValueLimit, nearly every one, is written straight from its
// thousandths, without the division back to the number and its search for
// the shortest digits.
inline char* WriteTableValue(char* p, const ResolvedChannel& channel, int x, const ThousandthsTables& digits) {
    if (channel.coef) {
        const double value = EvaluateSample(channel, x);
        if (std::fabs(value) < kSmallValueLimit)
            return WriteShortestThousandths(p, SmallValueThousandths(value), digits);
    }
    return WriteTableFloat(p, ConvertSample(channel, x));
}

// The offset of local time at a moment, looked up once per quarter of an
// hour (the finest step of any zone's changes).
class LocalOffsets {
public:
    std::int64_t at(std::int64_t seconds) {
        const std::int64_t quarter = seconds >= 0 ? seconds / 900 : (seconds - 899) / 900;
        if (quarter != quarter_) {
            quarter_ = quarter;
            offset_ = ZoneOffsetSeconds(TimeZoneChoice::Local, seconds);
        }
        return offset_;
    }

private:
    std::int64_t quarter_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset_ = 0;
};

// Writes the time of a row: "2001-05-24T00:07:00Z" in UTC (no `local`), and
// in local time the clock time with its offset, "2001-05-24T02:07:00+02:00";
// returns the end.
char* WriteRowTime(char* p, std::int64_t seconds, LocalOffsets* local);

} // namespace pellwin
