#include "DestroyWindows.h"

#include "frmRecords.h"
#include "frmTrend.h"
#include "frmWODFile.h"

void DestroyWindows(ProgramWindows& windows) {
    for (auto& w : windows.channels)
        delete w.data();
    delete windows.graph.data();
    // The Trend window is kept for the next start, as when it is closed.
    if (windows.trend)
        windows.trend->keepLast();
    delete windows.trend.data();
    delete windows.records.data();
    delete windows.wod.data();
    delete windows.coeffView.data();
    delete windows.about.data();
}
