// The date-time text of the WOD data file window's time label.
#pragma once

#include <QString>

class QLocale;

// A date-time value in the locale's general form: its short date, a blank
// and its time with seconds, rounded to the second; the date alone at
// exactly midnight, the time alone on day 0 (30 December 1899).
QString GeneralDateText(double days, const QLocale& locale);
