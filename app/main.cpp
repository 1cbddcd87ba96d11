// Pellwin: reads Whole Orbit Data files of the Rudak payload and shows,
// exports and draws their calibrated channel values.
#include "QtPlatform.h"
#include "frmPellwin.h"
#include "modGlobal.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    // The program takes no command-line arguments: Qt sees only the name.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("pellwin"), nullptr};
    QApplication app(qtArgc, qtArgv);

    auto g = std::make_unique<pellwin::ModGlobal>();
    QtPlatform platform;
    frmPellwin main(*g, platform, QCoreApplication::applicationDirPath());
    main.show();
    return app.exec();
}
