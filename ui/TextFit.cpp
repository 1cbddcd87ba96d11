/*
 * Measures number texts at their widest for a font, so that any digits fit in the space. The
 * widest digit stands in for each '0' of a pattern. A general number takes the wider of its
 * positive and negative exponent forms.
 */
#include "TextFit.h"

#include <QFontMetrics>

#include <algorithm>

int WidestDigitsWidth(const QFontMetrics& metrics, const QString& pattern) {
    QChar widest = QLatin1Char('0');
    int widestAdvance = 0;
    for (char d = '0'; d <= '9'; ++d) {
        const int advance = metrics.horizontalAdvance(QLatin1Char(d));
        // Strict '>' keeps the lower digit on a tie, so '0' stays when all digits are equally
        // wide.
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = QLatin1Char(d);
        }
    }
    QString text = pattern;
    text.replace(QLatin1Char('0'), widest);
    return metrics.horizontalAdvance(text);
}

int WidestGeneralNumberWidth(const QFontMetrics& metrics, const QString& decimalPoint) {
    const QString mantissa = QStringLiteral("-0") + decimalPoint + QStringLiteral("000000E");
    // The two exponent signs can differ in width, so both forms are measured.
    return std::max(WidestDigitsWidth(metrics, mantissa + QStringLiteral("+00")),
                    WidestDigitsWidth(metrics, mantissa + QStringLiteral("-00")));
}
