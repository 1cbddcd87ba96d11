// The smoke program: the desktop program's windows driven as a user would
// through one WOD file, on the real Qt platform of the system (Windows under
// Wine, or Linux offscreen), without Qt Test.
//
//   pellwin_smoke WODFILE OUTDIR [PICTURE.png]
//
// It copies WODFILE into OUTDIR (a folder whose name may hold any letters),
// opens the copy from the main window's menu, moves through its records with
// the WOD data file window's buttons, writes the comma-delimited export from
// the main window and the table from its dialog (both land in OUTDIR, as
// NAME_ss.txt and NAME.csv), opens Help › Help and quits. Every step's check
// prints one line; the exit status is 0 when all held and 1 otherwise. The
// files it leaves are compared with the Linux tool's bytes by the caller.
// With PICTURE.png it also saves a picture of the main window and the WOD
// data file window as drawn, to see that the text shows in real letters.
//
// The coefficient file and the guide are read from beside the program, as
// the desktop program reads them.
#include "QtPlatform.h"
#include "frmGuide.h"
#include "frmPellwin.h"
#include "frmWODFile.h"
#include "modGlobal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Check(bool ok, const QString& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.toUtf8().constData());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// The desktop's own dialogs, except those that would wait for a person: the
// open dialog gives the WOD file, the save dialog the table's name, and each
// message box is printed and answered with its default button.
class SmokePlatform : public QtPlatform {
public:
    QString wodFile;
    QString tableFile;
    std::vector<pellwin::Message> messages;

    pellwin::Answer message(const pellwin::Message& m, QWidget*) override {
        messages.push_back(m);
        std::printf("     message \"%s\": %s\n", m.title.c_str(), m.text.c_str());
        switch (m.buttons) {
        case pellwin::Buttons::Ok:
        case pellwin::Buttons::OkCancel: return pellwin::Answer::Ok;
        case pellwin::Buttons::YesNo: return pellwin::Answer::Yes;
        }
        return pellwin::Answer::Ok;
    }
    bool openFile(pellwin::FileDialogSettings& settings, QWidget*) override {
        settings.fileName = QDir::toNativeSeparators(wodFile).toStdString();
        return true;
    }
    bool saveFile(const QString&, const QString&, QString& path, QString&, QWidget*) override {
        path = tableFile;
        return true;
    }
};

// Lets the event loop run until `done` holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

template <class T>
T* Find(QObject* in, const char* name) {
    return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

bool Trigger(QWidget* window, const char* action) {
    auto* a = Find<QAction>(window, action);
    if (!a)
        return false;
    a->trigger();
    QCoreApplication::processEvents();
    return true;
}

template <class T>
T* TopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The main window above the WOD data file window, as drawn on the screen.
bool SavePicture(QWidget* top, QWidget* bottom, const QString& path) {
    const QPixmap a = top->grab(), b = bottom->grab();
    QPixmap both(std::max(a.width(), b.width()), a.height() + b.height());
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(0, a.height(), b);
    p.end();
    return both.save(path, "PNG");
}

void Run(const QString& source, const QString& outDir, const QString& picture) {
    QDir().mkpath(outDir);
    const QString wod = QDir(outDir).filePath(QFileInfo(source).fileName());
    QFile::remove(wod);
    Check(QFile::copy(source, wod), QStringLiteral("the WOD file copied to %1").arg(wod));
    const QString base = wod.left(wod.size() - 4);

    auto g = std::make_unique<pellwin::ModGlobal>();
    SmokePlatform platform;
    platform.wodFile = wod;
    platform.tableFile = base + QStringLiteral(".csv");
    frmPellwin main(*g, platform, QCoreApplication::applicationDirPath());
    main.show();
    Check(WaitFor([&] { return main.isVisible(); }), QStringLiteral("the main window shows"));
    Check(main.commandsAvailable(), QStringLiteral("the coefficient file beside the program is read"));

    // File › Open Telem File.
    Check(Trigger(&main, "mnuOpenFile"), QStringLiteral("File > Open Telem File"));
    frmWODFile* wodWindow = main.wodWindow();
    Check(WaitFor([&] { return g->dataLoaded && wodWindow && wodWindow->isVisible(); }),
          QStringLiteral("the WOD data file window shows the file (%1 records)").arg(g->recordCount));
    auto* name = Find<QLabel>(wodWindow, "lblInputFileName");
    Check(name && name->text().contains(QFileInfo(wod).fileName()),
          QStringLiteral("its file name label reads \"%1\"").arg(name ? name->text() : QString()));

    // The record buttons.
    auto* pos = Find<QLabel>(wodWindow, "lblPos");
    const struct {
        const char* button;
        int record; // shown 1-based
    } moves[] = {{"cmdFwd", 1}, {"cmdFwd10", 11}, {"cmdFwd", 12}, {"cmdRev", 11}, {"cmdEnd", g->recordCount},
                 {"cmdRev10", g->recordCount - 10}, {"cmdZero", 1}};
    for (const auto& m : moves) {
        auto* button = Find<QAbstractButton>(wodWindow, m.button);
        if (button)
            button->click();
        QCoreApplication::processEvents();
        const QString shown = pos ? pos->text() : QString();
        Check(button && shown == QString::number(m.record),
              QStringLiteral("%1 shows record %2 (label \"%3\")")
                  .arg(QString::fromLatin1(m.button))
                  .arg(m.record)
                  .arg(shown));
    }

    if (!picture.isEmpty() && wodWindow)
        Check(SavePicture(&main, wodWindow, picture), QStringLiteral("the windows' picture is saved as %1").arg(picture));

    // Export › Write Comma Delimited File.
    const std::size_t messagesBefore = platform.messages.size();
    Check(Trigger(&main, "mnucommadelim"), QStringLiteral("Export > Write Comma Delimited File"));
    const QString exportFile = base + QStringLiteral("_ss.txt");
    Check(WaitFor([&] { return QFileInfo(exportFile).size() > 0; }),
          QStringLiteral("the export %1 is written").arg(exportFile));

    // Export › Export Table…, then OK in its dialog.
    Check(Trigger(&main, "mnuTableExport"), QStringLiteral("Export > Export Table"));
    QDialog* dialog = nullptr;
    WaitFor([&] { return (dialog = Find<QDialog>(&main, "dlgTableExport")) && dialog->isVisible(); });
    auto* ok = Find<QAbstractButton>(dialog, "cmdOK");
    Check(ok != nullptr, QStringLiteral("the table dialog shows"));
    if (ok)
        ok->click();
    Check(WaitFor([&] { return QFileInfo(platform.tableFile).size() > 0; }),
          QStringLiteral("the table %1 is written").arg(platform.tableFile));
    Check(platform.messages.size() == messagesBefore, QStringLiteral("no message came up for the export or the table"));

    // Help › Help: no viewer for the help file, the guide window instead.
    Check(Trigger(&main, "mnuHelp"), QStringLiteral("Help > Help"));
    Check(WaitFor([] { return TopLevel<frmGuide>() != nullptr; }), QStringLiteral("the guide window shows"));

    main.endProgram();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: pellwin_smoke WODFILE OUTDIR [PICTURE.png]\n");
        return 2;
    }
    QTimer::singleShot(0, [&] {
        Run(args[1], args[2], args.value(3));
        QCoreApplication::quit();
    });
    app.exec();
    std::printf("%s\n", failures == 0 ? "smoke test passed" : "smoke test FAILED");
    return failures == 0 ? 0 : 1;
}
