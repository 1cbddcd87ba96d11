// The arguments the desktop program takes: WOD files to read once the main
// window is up (what the desktop passes when .wod files are opened with the
// program), --help and --version. Qt's own options (-platform, -style, ...)
// are taken out by QApplication before the files are looked at.
#pragma once

#include <QString>
#include <QStringList>

struct StartArguments {
    QStringList files;    // the WOD files to read, in order; empty for none
    bool help = false;    // -h or --help: print the usage and end
    bool version = false; // -v or --version: print the version and end
    QString error;        // a usage error, for stderr; empty when all went well
};

// `arguments` as QCoreApplication::arguments() gives them, the program's
// name first.
StartArguments ParseStartArguments(const QStringList& arguments);

// What a command line asks for before any window system is needed:
// --help or --version answer in text and end the program, so they must work
// where no display can be opened. `arguments` is the whole command line,
// Qt's options still in it (their values are never taken for ours).
enum class TextRequest { None, Help, Version };
TextRequest TextRequestOf(const QStringList& arguments);

// "Usage: pellwin [Qt options] [FILE.wod ...]" and what the files do.
QString StartUsage();
// "pellwin 1.0.0".
QString StartVersion();
