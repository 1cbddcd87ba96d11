// The one argument the desktop program takes: a WOD file to read once the
// main window is up (what the desktop passes on a double-click of a .wod
// file). Qt's own options (-platform, -style, ...) are taken out by
// QApplication before these are looked at.
#pragma once

#include <QString>
#include <QStringList>

struct StartArguments {
    QString file;      // the WOD file to read; empty for none
    bool help = false; // -h or --help: print the usage and end
    QString error;     // a usage error, for stderr; empty when all went well
};

// `arguments` as QCoreApplication::arguments() gives them, the program's
// name first.
StartArguments ParseStartArguments(const QStringList& arguments);

// "Usage: pellwin [Qt options] [FILE.wod]" and what FILE does.
QString StartUsage();
