// The graph window: up to five channel positions drawn across all records.
#pragma once

#include "Graph.h"
#include "Platform.h"
#include "modGlobal.h"

#include <QMainWindow>

class frmGraph : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window and runs its load step. When no file has been read
    // the "No Data Available" message is shown and the result is nullptr:
    // the window never appears.
    static frmGraph* create(pellwin::ModGlobal& g, Platform& platform, QWidget* parent = nullptr);

    // A new file was read while the window is open: the lists are filled
    // again from it and their choices cleared.
    void refillLists();

private:
    frmGraph(pellwin::ModGlobal& g, Platform& platform, QWidget* parent);
    pellwin::ModGlobal& g_;
    Platform& platform_;
};
