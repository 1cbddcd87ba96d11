// Pellwin: reads Whole Orbit Data files of the Rudak payload and shows,
// exports and draws their calibrated channel values.
#include "ProgramInstance.h"
#include "QtPlatform.h"
#include "StartArguments.h"
#include "frmPellwin.h"
#include "FileIo.h"
#include "modGlobal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <new>

namespace {

void Print(std::FILE* out, const QString& text) { std::fputs(text.toLocal8Bit().constData(), out); }

// The application whose event handling survives running out of memory: the
// work of that event stops, a message says so, and the program goes on
// with what it had.
class PellwinApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            const auto* widget = qobject_cast<QWidget*>(receiver);
            const QString where = widget && !widget->window()->windowTitle().isEmpty()
                                      ? QStringLiteral(" in the window \"%1\"").arg(widget->window()->windowTitle())
                                      : QString();
            QMessageBox::critical(nullptr, QStringLiteral("Out of Memory"),
                                  QStringLiteral("Pellwin ran out of memory and stopped what it was doing%1. "
                                                 "What was shown before is kept; close other programs or open "
                                                 "fewer files, and try again.")
                                      .arg(where));
            return false;
        }
    }
};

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
    PellwinApplication app(argc, argv);
    pellwin::RaiseOpenFileLimit(); // a trend can read many files at once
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
