#include "DestroyWindows.h"

#include "frmRecords.h"
#include "frmTrend.h"
#include "frmWODFile.h"

void DestroyWindows(ProgramWindows& windows) {
    for (auto& w : windows.channels)
        delete w.data();
    delete windows.graph.data();
    delete windows.trend.data();
    delete windows.records.data();
    delete windows.wod.data();
    delete windows.coeffView.data();
    delete windows.about.data();
}
