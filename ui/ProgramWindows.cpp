/*
 * Deletes every window still open; a closed one's QPointer is null, and deleting null does
 * nothing.
 */
#include "ProgramWindows.h"

#include "frmRecords.h"
#include "frmTrend.h"
#include "frmWODFile.h"

void ProgramWindows::destroyAll() {
    for (auto& w : channels)
        delete w.data();
    delete graph.data();
    delete trend.data();
    delete records.data();
    delete wod.data();
    delete coeffView.data();
    delete about.data();
}
