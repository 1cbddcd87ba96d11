// Pellwin: reads Whole Orbit Data files of the Rudak payload and shows,
// exports and draws their calibrated channel values.
#include "QtPlatform.h"
#include "StartArguments.h"
#include "frmPellwin.h"
#include "modGlobal.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    // Qt takes its own options out of argv; what is left is Pellwin's.
    QApplication app(argc, argv);
    const StartArguments arguments = ParseStartArguments(QCoreApplication::arguments());
    if (arguments.help || !arguments.error.isEmpty()) {
        std::FILE* out = arguments.help ? stdout : stderr;
        if (!arguments.error.isEmpty())
            std::fprintf(out, "%s\n", arguments.error.toLocal8Bit().constData());
        std::fputs(StartUsage().toLocal8Bit().constData(), out);
        return arguments.help ? 0 : 2;
    }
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
    frmPellwin main(*g, platform, QCoreApplication::applicationDirPath());
    main.show();
    if (!arguments.file.isEmpty())
        QTimer::singleShot(0, &main, [&main, file = arguments.file] { main.openFileNamed(file); });
    return app.exec();
}
