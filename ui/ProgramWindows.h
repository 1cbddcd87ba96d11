// The windows of the program that exist at most once, each until it is
// closed.
#pragma once

#include "ChannelWindow.h"
#include "frmGraph.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class Session;
class frmWODFile;
class frmTrend;
class frmRecords;

// The main window holds the set; the WOD data file window reaches
// the channel windows and the graph through it, since they outlive it.
struct ProgramWindows {
    QPointer<frmWODFile> wod;
    std::array<QPointer<ChannelWindow>, 4> channels;
    QPointer<frmGraph> graph;
    QPointer<frmTrend> trend;
    QPointer<frmRecords> records;
    QPointer<QMainWindow> coeffView;
    QPointer<QMainWindow> about;
    // The session that the windows watch; the main window owns it.
    Session* session = nullptr;

    QPointer<ChannelWindow>& channel(ChannelView view) { return channels[static_cast<std::size_t>(view)]; }
};
// DestroyWindows (DestroyWindows.h) ends them all when the program ends.
