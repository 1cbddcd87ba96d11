// The coefficient report window: the calibration table of payload A or B as
// a fixed-column text report.
#pragma once

#include "Session.h"
#include "modGlobal.h"

#include <QMainWindow>

#include <string>

class QLabel;
class QPlainTextEdit;

class frmCoeffView : public QMainWindow {
    Q_OBJECT
public:
    // Opens on the report of payload A.
    explicit frmCoeffView(const Session& session, QWidget* parent = nullptr);

    // Shows the report of the payload in place of the whole previous text,
    // and names the payload in the label above it.
    void ShowCoefficientReport(pellwin::Payload payload);

private:
    const pellwin::ModGlobal& g_;
    QLabel* lblRudakCoeff_ = nullptr;
    QPlainTextEdit* txtCoeff_ = nullptr;
};
