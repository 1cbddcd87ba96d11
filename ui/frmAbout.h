// The About window: the program's title, version and date, who made it and
// a request for a donation.
#pragma once

#include <QMainWindow>

class frmAbout : public QMainWindow {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};
