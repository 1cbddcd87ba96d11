// Scroll bars as a screen reader finds them: each named after the area it
// moves ("Coefficient report, vertical scroll bar").
#pragma once

#include <QString>

class QAbstractScrollArea;

void NameScrollBars(QAbstractScrollArea* area, const QString& what);
