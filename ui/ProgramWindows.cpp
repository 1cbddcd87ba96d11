#include "ProgramWindows.h"

#include "frmWODFile.h"

void ProgramWindows::destroyAll() {
    for (auto& w : channels)
        delete w.data();
    delete graph.data();
    delete wod.data();
    delete coeffView.data();
    delete about.data();
}
