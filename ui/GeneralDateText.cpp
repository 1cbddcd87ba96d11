/*
 * Turns a day count into the time label's text: SplitDateTime gives the fields, the time uses the
 * locale's long time format without its zone, and day zero or midnight drops the date or the time.
 */
#include "GeneralDateText.h"

#include "TextForms.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {

// The locale's long time format without its time-zone field: the times of
// the file carry no zone.
QString TimeWithSecondsFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar ch : format) {
        // A quote mark starts or ends literal text, so a 't' inside quotes is kept and only an
        // unquoted 't' is dropped.
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        out += ch;
    }
    // Collapses the blanks left where the zone field stood.
    out = out.simplified();
    // When no 's' remains, a fixed format with seconds is used instead.
    if (!out.contains(QLatin1Char('s')))
        out = QStringLiteral("HH:mm:ss");
    return out;
}

} // namespace

QString GeneralDateText(double days, const QLocale& locale) {
    const pellwin::DateTimeFields f = pellwin::SplitDateTime(days);
    // Day zero is 30 December 1899, so a bare time of day shows without a date.
    const bool dayZero = f.year == 1899 && f.month == 12 && f.day == 30;
    const bool midnight = f.hour == 0 && f.minute == 0 && f.second == 0;
    const QTime time(f.hour, f.minute, f.second);
    const QString timeText = locale.toString(time, TimeWithSecondsFormat(locale));
    if (dayZero)
        return timeText;
    const QDate date(static_cast<int>(f.year), f.month, f.day);
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    if (midnight)
        return dateText;
    return dateText + QLatin1Char(' ') + timeText;
}
