// The coefficient report window: the calibration table of payload A or B as
// a fixed-column text report.
#pragma once

#include "modGlobal.h"

#include <QMainWindow>

#include <string>

class QLabel;
class QPlainTextEdit;

class frmCoeffView : public QMainWindow {
    Q_OBJECT
public:
    // Opens on the report of payload A.
    explicit frmCoeffView(const pellwin::ModGlobal& g, QWidget* parent = nullptr);

    // Shows the report of payload "A" or "B" in place of the whole previous
    // text, and names the payload in the label above it.
    void ShowCoefficientReport(const std::string& payload);

private:
    const pellwin::ModGlobal& g_;
    QLabel* lblRudakCoeff_ = nullptr;
    QPlainTextEdit* txtCoeff_ = nullptr;
};
