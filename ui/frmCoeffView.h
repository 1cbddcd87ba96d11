// The coefficient report window.
#pragma once

#include "modGlobal.h"

#include <QMainWindow>

class frmCoeffView : public QMainWindow {
    Q_OBJECT
public:
    explicit frmCoeffView(const pellwin::ModGlobal& g, QWidget* parent = nullptr);

private:
    const pellwin::ModGlobal& g_;
};
