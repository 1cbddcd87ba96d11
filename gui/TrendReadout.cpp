/*
 * Reads a trend archive at a pointer time and writes the result as text. ReadTrendAt gathers each
 * channel's records near the time and takes the single nearest one as the shown time. Each line
 * then gets its records at exactly that time, or else its own nearest record. TrendReadoutText
 * formats the shown time and every line's values, writing times through TrendReadoutTime in UTC or
 * the chosen zone.
 */
#include "TrendReadout.h"

#include "TextForms.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace pellwin;

QString TrendReadoutTime(double seconds, TimeZoneChoice zone) {
    // Seconds are rounded to whole milliseconds before formatting.
    if (zone == TimeZoneChoice::Utc)
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    // "2001-05-24T02:07:00+02:00" as "2001-05-24 02:07:00 +02:00".
    const QString iso = QString::fromStdString(ZoneIsoText(seconds, zone));
    // The ISO text is sliced by position: characters 0-9 are the date, 11-18 the time, and 19
    // onward the offset.
    return iso.left(10) + QLatin1Char(' ') + iso.mid(11, 8) + QLatin1Char(' ') + iso.mid(19);
}

TrendReadout ReadTrendAt(const TrendArchive& trend, const QStringList& names, double seconds) {
    TrendReadout out;
    std::vector<std::vector<TrendSample>> near(trend.channels().size());
    double best = 0.0;
    for (std::size_t i = 0; i < near.size(); ++i) {
        near[i] = trend.samplesNear(i, seconds);
        for (const TrendSample& s : near[i]) {
            const double distance = std::fabs(static_cast<double>(s.seconds) - seconds);
            // The first record found sets best; on a tie the earlier channel's record keeps the
            // shown time.
            if (!out.seconds || distance < best) {
                out.seconds = s.seconds;
                best = distance;
            }
        }
    }
    for (std::size_t i = 0; i < near.size(); ++i) {
        // A channel beyond the end of names gets an empty name instead of failing.
        TrendReadoutLine line{i < static_cast<std::size_t>(names.size()) ? names[static_cast<qsizetype>(i)] : QString(), {}};
        // The records at the time shown; failing those, the line's own
        // nearest record.
        for (const TrendSample& s : near[i])
            if (s.seconds == out.seconds)
                line.samples.push_back(s);
        // No record at the shown time: the line falls back to its nearest record, which carries
        // its own time.
        if (line.samples.empty() && !near[i].empty())
            line.samples.push_back(*std::min_element(near[i].begin(), near[i].end(), [&](const auto& a, const auto& b) {
                return std::fabs(static_cast<double>(a.seconds) - seconds) < std::fabs(static_cast<double>(b.seconds) - seconds);
            }));
        out.lines.push_back(std::move(line));
    }
    return out;
}

QString TrendReadoutText(const TrendArchive& trend, const TrendReadout& readout, TimeZoneChoice zone) {
    QString text = readout.seconds ? TrendReadoutTime(static_cast<double>(*readout.seconds), zone)
                                   : QStringLiteral("No record here");
    for (const TrendReadoutLine& line : readout.lines) {
        QStringList values;
        for (const TrendSample& s : line.samples) {
            QString value = QString::fromStdString(GeneralNumberText(static_cast<double>(s.value), 7));
            // The file name is added only when a line has several records, one per overlapping
            // file.
            if (line.samples.size() > 1)
                value += QStringLiteral(" (%1)").arg(QFileInfo(QString::fromStdString(trend.files()[s.file].path)).fileName());
            if (s.seconds != readout.seconds)
                value += QStringLiteral(" at %1").arg(TrendReadoutTime(static_cast<double>(s.seconds), zone).mid(11, 8));
            values << value;
        }
        text += QLatin1Char('\n') + line.name + QStringLiteral(": ") +
                (values.isEmpty() ? QStringLiteral("--") : values.join(QStringLiteral(", ")));
    }
    return text;
}
