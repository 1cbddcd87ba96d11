// Widths that let the number texts of the program show whole, whatever the
// font.
#pragma once

#include <QString>

class QFontMetrics;

// The width of `pattern` with each '0' in it replaced by the widest digit of
// the font.
int WidestDigitsWidth(const QFontMetrics& metrics, const QString& pattern);

// The width of the widest general number text of a single-precision value:
// seven significant digits in exponent form with a sign on both, as in
// -1.234568E+15, with the locale's decimal point.
int WidestGeneralNumberWidth(const QFontMetrics& metrics, const QString& decimalPoint);
