// The windows' saves never write over a file the program holds open as an
// input (the coefficient and limits files, the WOD data file, the Trend
// window's files), by whatever path the save names it, nor over a file the
// user may not write: they say why and leave the file as it was.
#include "UiFixtures.h"
#include "dlgTableExport.h"
#include "frmGraph.h"
#include "frmTrend.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellwin;

namespace {

// Every file of `folder` with its bytes; a difference is a write, a change
// or a file left behind.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(QDir(folder).filePath(name));
        files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

WodContent Channels5And6() {
    WodContent c;
    c.channels = {5, 6};
    c.records = 5;
    return c;
}

} // namespace

class TestSavesOverInputs : public QObject {
    Q_OBJECT
private slots:
    void noSaveWritesOverAnOpenInput();
    void aFileTheUserMayNotWriteIsRefusedWithItsReason();
};

void TestSavesOverInputs::noSaveWritesOverAnOpenInput() {
    Program s(true, "A 5 - - 10 -\n");
    const QString wod = s.wod(QStringLiteral("a.wod"), Channels5And6());
    s.read(wod);
    frmTrend trend(s.session(), s.platform);
    const QString inTrend = s.wod(QStringLiteral("t.wod"), Channels5And6());
    // A WOD file whose name is that of a.wod's comma-delimited file.
    const QString exportName = s.wod(QStringLiteral("a_ss.txt"), Channels5And6());
    trend.addFiles({inTrend, exportName});
    trend.setChannelTicked(5, true);
    QFile::link(wod, s.path(QStringLiteral("link.csv")));
    QFile::link(wod, s.path(QStringLiteral("picture.png")));
    QFile::link(s.path(QStringLiteral("rudlimits")), s.path(QStringLiteral("v.pellwin-view")));
    QVERIFY(::link(inTrend.toLocal8Bit().constData(), s.path(QStringLiteral("hard.png")).toLocal8Bit().constData()) == 0);
    QScopedPointer<frmGraph> graph(frmGraph::create(s.session(), s.platform));
    QVERIFY(graph);
    dlgTableExport table(s.session(), s.platform, Payload::A);

    const struct {
        const char* name;
        QString chosen; // what the save dialog answers
        std::function<void()> save;
    } cases[] = {
        {"Export Table over the WOD file, through a link", s.path(QStringLiteral("link.csv")),
         [&] { Click(&table, "cmdOK"); }},
        {"Save Picture of the graph over a Trend file, through a hard link", s.path(QStringLiteral("hard.png")),
         [&] { graph->saveGraphPicture(); }},
        {"Save Picture of the Trend over the WOD file", s.path(QStringLiteral("picture.png")),
         [&] { trend.savePictureFromDialog(); }},
        {"Export Visible Data over the coefficient file", s.path(QStringLiteral("rudcoefx")),
         [&] { trend.exportVisibleDataFromDialog(); }},
        {"Save View over the limits file", s.path(QStringLiteral("v.pellwin-view")),
         [&] { trend.saveViewFromDialog(); }},
        {"Write File over a Trend file", {}, [&] { s.main->writeFile(); }},
    };
    for (const auto& c : cases) {
        const auto before = Snapshot(s.dir.path());
        const std::size_t shown = s.platform.shown.size();
        s.platform.nextSavePath = c.chosen;
        c.save();
        QVERIFY2(Snapshot(s.dir.path()) == before, c.name);
        // (Write File asks first about the fixture's record count.)
        QVERIFY2(s.platform.shown.size() > shown, c.name);
        const std::string text = s.platform.shown.back().message.text;
        QVERIFY2(text.find("Pellwin has open as an input") != std::string::npos, (c.name + (": " + text)).c_str());
    }
    // A file that is no input is written as before.
    s.platform.nextSavePath = s.path(QStringLiteral("fresh.png"));
    trend.savePictureFromDialog();
    QVERIFY(QFile::exists(s.path(QStringLiteral("fresh.png"))));
}

// The superuser may write any file, so a run as root saves as an ordinary
// user in a child process; the message of the window names the reason.
void TestSavesOverInputs::aFileTheUserMayNotWriteIsRefusedWithItsReason() {
    Program s;
    frmTrend trend(s.session(), s.platform);
    trend.addFiles({s.wod(QStringLiteral("t.wod"), Channels5And6())});
    trend.setChannelTicked(5, true);
    const QString locked = s.path(QStringLiteral("locked.csv"));
    QFile f(locked);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the user's own file") > 0);
    f.close();
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(::chmod(s.dir.path().toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(::chown(locked.toLocal8Bit().constData(), 65534, 65534) == 0);
    }
    QVERIFY(::chmod(locked.toLocal8Bit().constData(), 0444) == 0);
    const auto before = Snapshot(s.dir.path());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        if (trend.exportVisibleData(locked))
            ::_exit(11);
        const std::string text = s.platform.shown.empty() ? std::string() : s.platform.shown.back().message.text;
        ::_exit(text.find("Permission denied") != std::string::npos ? 0 : 12);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QVERIFY2(WEXITSTATUS(status) == 0, "10: could not become an ordinary user, 11: the read-only file was "
                                       "written, 12: the message gave no reason");
    QVERIFY(Snapshot(s.dir.path()) == before);
}

QTEST_MAIN(TestSavesOverInputs)
#include "test_saves_over_inputs.moc"
