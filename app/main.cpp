// Pellwin: reads Whole Orbit Data files of the Rudak payload and shows,
// exports and draws their calibrated channel values.
#include "ProgramInstance.h"
#include "QtPlatform.h"
#include "StartArguments.h"
#include "frmPellwin.h"
#include "modGlobal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void Print(std::FILE* out, const QString& text) { std::fputs(text.toLocal8Bit().constData(), out); }

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer before Qt looks for a display, so they
    // work where there is none.
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    switch (TextRequestOf(commandLine)) {
    case TextRequest::Help: Print(stdout, StartUsage()); return 0;
    case TextRequest::Version: Print(stdout, StartVersion()); return 0;
    case TextRequest::None: break;
    }

    // Qt takes its own options out of argv; what is left is Pellwin's.
    QApplication app(argc, argv);
    const StartArguments arguments = ParseStartArguments(QCoreApplication::arguments());
    if (!arguments.error.isEmpty()) {
        Print(stderr, arguments.error + QLatin1Char('\n') + StartUsage());
        return 2;
    }
    // Names relative to the folder this start was made in, whichever
    // program reads them.
    QStringList files;
    for (const QString& file : arguments.files)
        files << QFileInfo(file).absoluteFilePath();

    // Every window carries the program's icon, and the desktop groups them
    // under the program's desktop entry.
#ifdef _WIN32
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pellwin.ico")));
#else
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pellwin.svg")));
#endif
    QGuiApplication::setDesktopFileName(QStringLiteral("pellwin"));

    auto g = std::make_unique<pellwin::ModGlobal>();
    QtPlatform platform;
    std::unique_ptr<frmPellwin> main;
    ProgramInstance instance;
    if (instance.handOverOrServe(files, [&main](const QStringList& later) {
            if (main)
                main->openFilesNamed(later);
        }))
        return 0;
    main = std::make_unique<frmPellwin>(*g, platform, QCoreApplication::applicationDirPath());
    main->show();
    if (!files.isEmpty())
        QTimer::singleShot(0, main.get(), [&main, files] { main->openFilesNamed(files); });
    return app.exec();
}
