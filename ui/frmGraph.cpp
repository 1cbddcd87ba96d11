#include "frmGraph.h"

frmGraph::frmGraph(pellwin::ModGlobal& g, Platform& platform, QWidget* parent)
    : QMainWindow(parent), g_(g), platform_(platform) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rudak WOD Graph"));
}

frmGraph* frmGraph::create(pellwin::ModGlobal& g, Platform& platform, QWidget* parent) {
    if (!g.dataLoaded) {
        platform.message({"No Telemetry Data File had been loaded.", "No Data Available", pellwin::Buttons::Ok,
                          pellwin::Icon::None},
                         parent);
        return nullptr;
    }
    return new frmGraph(g, platform, parent);
}

void frmGraph::refillLists() {}
