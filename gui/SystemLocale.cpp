/*
 * Derives a Qt locale's decimal point and its date and time separators, reading each separator
 * from the locale's short format.
 */
#include "SystemLocale.h"

#include <QRegularExpression>

namespace {

// The first character of a format that is not a field letter: the separator.
std::string SeparatorIn(const QString& format, const QString& fields, const char* fallback) {
    bool inField = false;
    for (const QChar ch : format) {
        if (fields.contains(ch)) {
            inField = true;
            continue;
        }
        // Only a character after a field letter counts, and quotes and spaces are skipped. For
        // "dd.MM.yyyy" the '.' after "dd" is returned.
        if (inField && ch != QLatin1Char('\'') && !ch.isSpace())
            return QString(ch).toStdString();
    }
    return fallback;
}

} // namespace

pellwin::LocaleSeparators SeparatorsOf(const QLocale& locale) {
    pellwin::LocaleSeparators s;
    s.decimalPoint = locale.decimalPoint().toStdString();
    // The C locale gets fixed separators instead of having its formats parsed.
    if (locale.language() == QLocale::C) {
        s.dateSeparator = "/";
        s.timeSeparator = ":";
        return s;
    }
    s.dateSeparator = SeparatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), "/");
    s.timeSeparator = SeparatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHms"), ":");
    return s;
}
