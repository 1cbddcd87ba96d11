// The About window.
#pragma once

#include <QMainWindow>

class frmAbout : public QMainWindow {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};
