// What the Trend window's cross-hair reads at a time: the record nearest to
// the pointer, and each line's value there. The time shown is always the
// time of a record that is shown: the nearest record of any line (within
// half its file's interval of the pointer). A line with a record at that
// time shows it; a line whose records lie at other times (another file's
// times) shows its own nearest record with that record's time. Where files
// overlap, a line shows one value per file, each named by its file.
#pragma once

#include "TimeZone.h"
#include "Trend.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct TrendReadoutLine {
    QString name;
    std::vector<pellwin::TrendSample> samples; // one per file, in file order; none: no record near
};

struct TrendReadout {
    std::optional<std::int64_t> seconds; // the time shown; none when no record is near
    std::vector<TrendReadoutLine> lines;
};

// The readout of the archive's lines (named by `names`, one per channel) at
// `seconds`.
TrendReadout ReadTrendAt(const pellwin::TrendArchive& trend, const QStringList& names, double seconds);

// The readout as text: the time (in `zone`), then one row per line.
QString TrendReadoutText(const pellwin::TrendArchive& trend, const TrendReadout& readout,
                         pellwin::TimeZoneChoice zone = pellwin::TimeZoneChoice::Utc);

// A time as the readout writes it: 2001-05-24 00:07:00 UTC, or in local
// time with its offset: 2001-05-24 02:07:00 +02:00.
QString TrendReadoutTime(double seconds, pellwin::TimeZoneChoice zone = pellwin::TimeZoneChoice::Utc);
