// The user's locale as the core wants it: decimal point, date and time
// separators.
#pragma once

#include "TextForms.h"

#include <QLocale>

pellwin::LocaleSeparators SeparatorsOf(const QLocale& locale);
inline pellwin::LocaleSeparators SystemSeparators() { return SeparatorsOf(QLocale::system()); }
