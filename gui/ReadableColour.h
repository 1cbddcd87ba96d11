// Text colours that stay readable on the desktop's background, light or
// dark: the contrast of two colours by their relative luminance (1:1 for the
// same colour, 21:1 for black on white), and the shade of a window's own
// caption colour that reads on a dark background.
#pragma once

#include <QColor>

// The contrast ratio of `a` and `b`, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `colour` itself where it has a contrast of at least `needed` to
// `background`, or where no lighter colour would reach that (a light
// background, for which the windows' colours were chosen); otherwise the
// darkest shade of the same hue, lighter than `colour`, that exceeds it by
// a tenth (grey for black).
QColor ReadableShade(const QColor& colour, const QColor& background, double needed = 4.5);
