// The Trend window as a workbench: saved views (round trip, refused files,
// missing files, the desktop's ways in), the statistics table, the time
// zone, and reloading and following files that change.
#include "FixedZone.h"
#include "TableText.h"
#include "TrendFileList.h"
#include "TrendFollower.h"
#include "TrendReadout.h"
#include "TrendScene.h"
#include "TrendStatistics.h"
#include "UiFixtures.h"
#include "frmTrend.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <limits>
#include <memory>

using namespace pellwin;

namespace {

// Payload A channels 5 ("V"), 6 ("V") and 30 hex ("mA"), an hour at 60 s
// per file: two files in the folder "passes", one beside it.
struct Passes {
    Program s;
    QString folder;
    QStringList inFolder;
    QString single;
    Passes() {
        folder = s.path(QStringLiteral("passes"));
        QDir().mkpath(folder);
        for (int i = 0; i < 3; ++i) {
            WodContent c;
            c.start = kMay24_2001 + 7200 * i;
            c.channels = {5, 6, 0x30};
            c.records = 60;
            c.sample = [i](int k, int j) { return static_cast<std::int16_t>(100 * i + 3 * k + j); };
            const QString name = QStringLiteral("p%1.wod").arg(i);
            if (i < 2)
                inFolder << s.wod(QStringLiteral("passes/") + name, c);
            else
                single = s.wod(name, c);
        }
    }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void Append(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::Append))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// The records a file of the trend was read with; -1 when it is not there.
std::int64_t RecordsOf(const frmTrend& w, const QString& path) {
    for (const TrendFile& f : w.trend().files())
        if (QFileInfo(QString::fromStdString(f.path)) == QFileInfo(path))
            return f.recordCount;
    return -1;
}

QString WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
    return path;
}

// What a window shows, as a view, without its window size (a fresh window
// is given the saved one).
SavedView Shown(const frmTrend& w) {
    SavedView v = w.currentView();
    v.windowSize.reset();
    return v;
}

} // namespace

class TestTrendViews : public QObject {
    Q_OBJECT
private slots:
    void aSavedViewReopensTheSameWindow();
    void aViewOfTheOtherPayloadChoosesItForTheProgram();
    void badViewFilesAreRefusedAndChangeNothing_data();
    void badViewFilesAreRefusedAndChangeNothing();
    void missingFilesAreNamedOnceAndTheRestOpened();
    void viewsOpenFromTheDesktopAndFromADrop();
    void statisticsFollowTheVisibleRangeAndCopyAsTabSeparatedText();
    void localTimeLabelsTheAxisCrossHairStatisticsExportAndView();
    void reloadReadsGrownFilesAndTheNewFilesOfAddedFolders();
    void followingReadsAFileWrittenInPiecesUpToItsLastWholeRecord();
    void aViewAtTheEndOfTheDataMovesOnWithItOthersStay_data();
    void aViewAtTheEndOfTheDataMovesOnWithItOthersStay();
    void aClosedTrendWindowComesBackAsItWas();
};

void TestTrendViews::aSavedViewReopensTheSameWindow() {
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.resize(950, 540);
    w.addFolder(p.folder);
    w.addFiles({p.single});
    w.setChannelTicked(0x30, true);
    w.setChannelTicked(5, true);
    w.setTimeRange(kMay24_2001 + 1800.0, kMay24_2001 + 9000.0);
    w.setValueAxisRange(1, -20.0, 400.0); // the "V" axis, after "mA"
    QCOMPARE(w.valueAxisUnits(1), QStringLiteral("V"));
    w.setStatisticsShown(true);
    w.setFollowing(true);
    p.s.platform.nextSavePath = p.s.path(QStringLiteral("my view"));
    w.saveViewFromDialog();
    const QString viewPath = p.s.path(QStringLiteral("my view.pellwin-view"));
    QVERIFY(QFileInfo::exists(viewPath));
    QVERIFY(p.s.platform.shown.empty());
    // Paths under the view's folder are kept relative to it, so that the
    // folder can move as a whole.
    QFile f(viewPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("\"passes\""));
    QVERIFY(text.contains("\"p2.wod\""));
    QVERIFY(!text.contains(QDir(p.s.dir.path()).absolutePath().toUtf8()));

    frmTrend fresh(p.s.session(), p.s.platform);
    p.s.platform.nextFiles = {viewPath};
    fresh.openViewFromDialog();
    QVERIFY(p.s.platform.shown.empty());
    QCOMPARE(Shown(fresh), Shown(w));
    QCOMPARE(fresh.size(), QSize(950, 540));
    QCOMPARE(fresh.trend().files().size(), 3u);
    QCOMPARE(fresh.tickedChannels(), (std::vector<int>{0x30, 5}));
    QCOMPARE(fresh.timeRange().lower, kMay24_2001 + 1800.0);
    QVERIFY(fresh.valueAxisManual(1) && !fresh.valueAxisManual(0));
    QCOMPARE(fresh.valueAxis(1)->range().upper, 400.0);
    QCOMPARE(fresh.folders(), QStringList{QFileInfo(p.folder).absoluteFilePath()});
    QCOMPARE(fresh.scene().lines.size(), 2);
    // Statistics and Follow New Files come back on.
    QVERIFY(!fresh.statisticsPane()->isHidden());
    QVERIFY(fresh.following());

    // The whole range is saved as no range: the view shows all of its
    // files' time, however they have grown.
    w.resetView();
    QVERIFY(!w.currentView().timeRange);
}

void TestTrendViews::aViewOfTheOtherPayloadChoosesItForTheProgram() {
    Passes p;
    WodContent c;
    c.channels = {5, 6}; // both in payload B's table
    c.records = 10;
    SavedView v;
    v.payload = "B";
    v.files = {p.s.wod(QStringLiteral("b.wod"), c).toStdString()};
    v.channels = {6, 0x7f}; // 7F: a channel the file does not hold
    const QString path = p.s.path(QStringLiteral("b.pellwin-view"));
    QVERIFY(SaveViewFile(path.toStdString(), v).ok);
    frmTrend w(p.s.session(), p.s.platform);
    QVERIFY(w.openView(path));
    QCOMPARE(p.s.session().payload(), Payload::B);
    QVERIFY(Child<QRadioButton>(p.s.main.get(), "optRudak_1")->isChecked());
    QCOMPARE(w.trend().payload(), Payload::B);
    QCOMPARE(w.tickedChannels(), std::vector<int>{6});
    QCOMPARE(w.valueAxisUnits(0), QStringLiteral("W"));
}

void TestTrendViews::badViewFilesAreRefusedAndChangeNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("WOD\x01\x02") << QStringLiteral("not a Pellwin view");
    QTest::newRow("no version") << QByteArray("{\"files\": []}") << QStringLiteral("not a Pellwin view");
    QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("not a Pellwin view");
    QTest::newRow("newer version") << QByteArray("{\"version\": 99}") << QStringLiteral("newer Pellwin");
    QTest::newRow("damaged") << QByteArray("{\"version\": 1, \"payload\": \"C\"}") << QStringLiteral("damaged");
    QTest::newRow("not there") << QByteArray() << QStringLiteral("Unable to open");
}

void TestTrendViews::badViewFilesAreRefusedAndChangeNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFiles({p.single});
    w.setChannelTicked(5, true);
    w.zoomBy(0.5);
    const SavedView before = Shown(w);
    QString path = p.s.path(QStringLiteral("bad.pellwin-view"));
    if (!text.isEmpty())
        WriteText(path, text);
    QVERIFY(!w.openView(path));
    QCOMPARE(p.s.platform.shown.size(), 1u);
    const QString message = p.s.platform.texts().first();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(Shown(w), before);
    QCOMPARE(p.s.session().payload(), Payload::A);
}

void TestTrendViews::missingFilesAreNamedOnceAndTheRestOpened() {
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFiles({p.single, p.inFolder[0], p.inFolder[1]});
    w.setChannelTicked(6, true);
    const QString path = p.s.path(QStringLiteral("v.pellwin-view"));
    QVERIFY(w.saveView(path));
    QVERIFY(QFile::remove(p.single));
    QVERIFY(QFile::remove(p.inFolder[1]));
    frmTrend fresh(p.s.session(), p.s.platform);
    QVERIFY(fresh.openView(path));
    QCOMPARE(p.s.platform.shown.size(), 1u);
    const QString message = p.s.platform.texts().first();
    QVERIFY2(message.contains(QFileInfo(p.single).absoluteFilePath()), qPrintable(message));
    QVERIFY2(message.contains(QFileInfo(p.inFolder[1]).absoluteFilePath()), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("p0.wod")), qPrintable(message));
    QCOMPARE(fresh.trend().files().size(), 1u);
    QCOMPARE(fresh.tickedChannels(), std::vector<int>{6});
}

void TestTrendViews::viewsOpenFromTheDesktopAndFromADrop() {
    Passes p;
    SavedView v;
    v.folders = {p.folder.toStdString()};
    v.channels = {5};
    const QString path = p.s.path(QStringLiteral("d.pellwin-view"));
    QVERIFY(SaveViewFile(path.toStdString(), v).ok);

    // Named at start or handed over by a later start.
    p.s.main->openFilesNamed({path});
    QPointer<frmTrend> trend = p.s.main->windows().trend;
    QVERIFY(trend && trend->isVisible());
    QCOMPARE(trend->trend().files().size(), 2u);
    QCOMPARE(trend->tickedChannels(), std::vector<int>{5});

    // Dropped on the Trend window: it replaces what the window shows.
    v.folders.clear();
    v.files = {p.single.toStdString()};
    v.channels = {6};
    QVERIFY(SaveViewFile(path.toStdString(), v).ok);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(*trend).event(&drop);
    QTRY_COMPARE(trend->tickedChannels(), std::vector<int>{6});
    QCOMPARE(trend->trend().files().size(), 1u);

    // Dropped on the main window.
    trend->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(p.s.main.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent onMain(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.s.main.get(), &onMain);
    QTRY_VERIFY(p.s.main->windows().trend);
    QTRY_COMPARE(p.s.main->windows().trend->tickedChannels(), std::vector<int>{6});
    QVERIFY(p.s.platform.shown.empty());
}

void TestTrendViews::statisticsFollowTheVisibleRangeAndCopyAsTabSeparatedText() {
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFiles(p.inFolder + QStringList{p.single});
    w.setChannelTicked(0x30, true);
    w.setChannelTicked(5, true);
    TrendStatisticsTable* table = w.statisticsPane();
    QVERIFY(table->isHidden());
    Trigger(&w, "mnuStatistics");
    QVERIFY(!table->isHidden());
    // Each row as the archive's statistics give it, over the visible range;
    // the whole range, then a zoom into the second file and a pan.
    const auto check = [&](std::int64_t samples) {
        const QCPRange x = w.timeRange();
        QCOMPARE(table->rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const pellwin::TrendStatistics s = w.trend().statistics(static_cast<std::size_t>(i), x.lower, x.upper);
            const auto cell = [&](int c) { return table->item(i, c)->text(); };
            QCOMPARE(cell(0), w.scene().lines[static_cast<std::size_t>(i)].name);
            QCOMPARE(cell(1), QString::fromStdString(TableValueText(s.min)));
            QCOMPARE(cell(2), TrendReadoutTime(static_cast<double>(s.minSeconds)));
            QCOMPARE(cell(3), QString::fromStdString(TableValueText(s.max)));
            QCOMPARE(cell(4), TrendReadoutTime(static_cast<double>(s.maxSeconds)));
            QCOMPARE(cell(5), QString::fromStdString(TableStatisticText(s.mean)));
            QCOMPARE(cell(6), QString::fromStdString(TableStatisticText(s.stddev)));
            QCOMPARE(cell(7), QString::number(samples));
            QCOMPARE(s.samples, samples);
        }
    };
    check(180);
    w.setTimeRange(kMay24_2001 + 7200.0, kMay24_2001 + 7200.0 + 59 * 60.0);
    check(60);
    w.panBy(0.5); // half an hour of the second file
    check(30);
    // Channel 5 of the second file: 0.5 * (100 + 3k + 1) + 5 for k = 30..59.
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("100.5"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("144"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("122.25"));
    w.setTimeRange(kMay24_2001 + 3600.0, kMay24_2001 + 7100.0); // between the files
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("-"));
    QCOMPARE(table->item(0, 7)->text(), QStringLiteral("0"));

    // Copy: a header row, then the rows, tab-separated.
    w.setTimeRange(kMay24_2001 + 7200.0, kMay24_2001 + 7200.0 + 59 * 60.0);
    QApplication::clipboard()->clear();
    table->copyAction()->trigger();
    const QStringList rows = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringLiteral("Channel\tMinimum\tTime of minimum\tMaximum\tTime of maximum\tMean\t"
                                     "Std. deviation\tSamples"));
    QCOMPARE(rows[2].split(QLatin1Char('\t')).size(), 8);
    QVERIFY(rows[2].endsWith(QStringLiteral("\t60")));
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(table->actions().contains(table->copyAction()));
    // Ctrl+C with the table's focus copies the table, not the picture.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    table->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Channel\t")));
}

void TestTrendViews::localTimeLabelsTheAxisCrossHairStatisticsExportAndView() {
    pellwin::test::FixedZone zone("CET-1CEST,M3.5.0,M10.5.0/3"); // two hours east of UTC in May
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.resize(900, 500);
    w.addFiles({p.inFolder[0]});
    w.setChannelTicked(5, true);
    Trigger(&w, "mnuStatistics");
    const double at = kMay24_2001 + 420.0;
    QVERIFY(w.crossHairText(at).startsWith(QStringLiteral("2001-05-24 00:07:00 UTC")));
    QCOMPARE(w.scene().timeTitle, QStringLiteral("Time (UTC)"));
    const QString csvUtc = p.s.path(QStringLiteral("utc.csv"));
    QVERIFY(w.exportVisibleData(csvUtc));

    Trigger(&w, "mnuLocalTime");
    QCOMPARE(w.timeZone(), TimeZoneChoice::Local);
    QVERIFY(Child<QAction>(&w, "mnuLocalTime")->isChecked() && !Child<QAction>(&w, "mnuUtc")->isChecked());
    QVERIFY2(w.crossHairText(at).startsWith(QStringLiteral("2001-05-24 02:07:00 +02:00")), qPrintable(w.crossHairText(at)));
    QCOMPARE(w.scene().timeTitle, QStringLiteral("Time (local, UTC+02:00)"));
    // Ticks at whole steps of the local clock: 02:10 local is 00:10 UTC.
    QVERIFY(!w.scene().timeTicks.empty());
    for (const TrendSceneTick& tick : w.scene().timeTicks) {
        const double local = tick.at + 7200.0;
        QCOMPARE(std::fmod(local, w.scene().timeStep), 0.0);
        QCOMPARE(tick.label, TrendTimeLabel(local, w.scene().timeStep)); // its UTC label, two hours on
    }
    QVERIFY(w.statisticsPane()->item(0, 2)->text().endsWith(QStringLiteral(" +02:00")));
    QVERIFY(w.statisticsPane()->item(0, 2)->text().startsWith(QStringLiteral("2001-05-24 02:00:00")));

    // The export says its zone: each time with its offset; in UTC the file
    // is as it always was.
    const QString csvLocal = p.s.path(QStringLiteral("local.csv"));
    QVERIFY(w.exportVisibleData(csvLocal));
    const auto lines = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    const QStringList utc = lines(csvUtc), local = lines(csvLocal);
    QCOMPARE(local.size(), utc.size());
    QCOMPARE(local[0], utc[0]);
    QVERIFY(utc[1].startsWith(QStringLiteral("2001-05-24T00:00:00Z,")));
    QVERIFY2(local[1].startsWith(QStringLiteral("2001-05-24T02:00:00+02:00,")), qPrintable(local[1]));
    QCOMPARE(local[1].section(QLatin1Char(','), 1), utc[1].section(QLatin1Char(','), 1));

    // The view keeps the choice.
    const QString path = p.s.path(QStringLiteral("local.pellwin-view"));
    QVERIFY(w.saveView(path));
    frmTrend fresh(p.s.session(), p.s.platform);
    QVERIFY(fresh.openView(path));
    QCOMPARE(fresh.timeZone(), TimeZoneChoice::Local);
    QVERIFY(Child<QAction>(&fresh, "mnuLocalTime")->isChecked());
    QVERIFY(p.s.platform.shown.empty());
}

void TestTrendViews::reloadReadsGrownFilesAndTheNewFilesOfAddedFolders() {
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFolder(p.folder);
    w.addFiles({p.single});
    w.setChannelTicked(6, true);
    w.setChannelTicked(5, true);
    w.setTimeRange(kMay24_2001 + 600.0, kMay24_2001 + 1200.0);
    w.setValueAxisRange(0, -50.0, 500.0);
    QVERIFY(!w.reload()); // nothing changed
    QVERIFY(p.s.platform.shown.empty());

    // p0 grows to 90 records; a new pass, a file that is no WOD file of the
    // payload and one whose channel table is still being copied in arrive
    // in the folder.
    WodContent grown;
    grown.start = kMay24_2001;
    grown.channels = {5, 6, 0x30};
    grown.records = 90;
    WriteWodFile(p.inFolder[0], grown);
    WodContent later = grown;
    later.start = kMay24_2001 + 4 * 7200;
    later.records = 30;
    const QString added = p.s.wod(QStringLiteral("passes/p9.wod"), later);
    WodContent otherPayload = later;
    otherPayload.channels = {0x70};
    p.s.wod(QStringLiteral("passes/other.wod"), otherPayload);
    const QString coming = p.s.path(QStringLiteral("passes/coming.wod"));
    const QByteArray whole = ReadAll(p.s.wod(QStringLiteral("whole.wod"), later));
    WriteText(coming, whole.left(12)); // the header and 1 of its 3 channel bytes

    QVERIFY(w.reload());
    QCOMPARE(RecordsOf(w, p.inFolder[0]), 90);
    QCOMPARE(RecordsOf(w, added), 30);
    QCOMPARE(RecordsOf(w, coming), -1);
    QCOMPARE(w.trend().files().size(), 4u);
    QCOMPARE(w.fileList()->topLevelItemCount(), 4);
    QCOMPARE(w.tickedChannels(), (std::vector<int>{6, 5}));
    QCOMPARE(w.timeRange(), QCPRange(kMay24_2001 + 600.0, kMay24_2001 + 1200.0));
    QVERIFY(w.valueAxisManual(0));
    QCOMPARE(w.valueAxis(0)->range(), QCPRange(-50.0, 500.0));
    QCOMPARE(w.trend().statistics(0, -1e18, 1e18).samples, 90 + 60 + 60 + 30);
    // The refused file is named once, the unfinished one not at all.
    QCOMPARE(p.s.platform.shown.size(), 1u);
    const QString message = p.s.platform.texts().first();
    QVERIFY2(message.contains(QStringLiteral("other.wod")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("coming.wod")));
    QVERIFY(!w.reload());
    QCOMPARE(p.s.platform.shown.size(), 1u);

    // p1 written over in place with as many bytes, other values.
    WodContent rewritten;
    rewritten.start = kMay24_2001 + 7200;
    rewritten.channels = {5, 6, 0x30};
    rewritten.records = 60;
    rewritten.sample = [](int, int) { return std::int16_t{2000}; };
    const qint64 size = QFileInfo(p.inFolder[1]).size();
    const TrendStatistics before = w.trend().statistics(0, kMay24_2001 + 7200.0, kMay24_2001 + 7200.0);
    WriteWodFile(p.inFolder[1], rewritten);
    QCOMPARE(QFileInfo(p.inFolder[1]).size(), size);
    QVERIFY(w.reload());
    const TrendStatistics after = w.trend().statistics(0, kMay24_2001 + 7200.0, kMay24_2001 + 7200.0);
    QCOMPARE(after.samples, 1);
    QVERIFY(after.max != before.max);

    // Once its header is whole the file is read, up to its last whole
    // record.
    Append(coming, whole.mid(12, 14 + 2 * 6 + 3 - 12));
    QVERIFY(w.reload());
    QCOMPARE(RecordsOf(w, coming), 2);
    QCOMPARE(p.s.platform.shown.size(), 1u);
}

void TestTrendViews::followingReadsAFileWrittenInPiecesUpToItsLastWholeRecord() {
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFolder(p.folder);
    w.setChannelTicked(5, true);
    QVERIFY(Child<QAction>(&w, "mnuFollow")->isCheckable());
    Child<QAction>(&w, "mnuFollow")->trigger();
    QVERIFY(w.following());
    auto* follower = w.findChild<TrendFollower*>();
    QVERIFY(follower);

    // A pass written a piece at a time: 14 bytes of header and channel
    // table, then records of 6 bytes, each record's values above the last's.
    WodContent c;
    c.start = kMay24_2001 + 4 * 7200;
    c.channels = {5, 6, 0x30};
    c.records = 4;
    c.sample = [](int k, int) { return static_cast<std::int16_t>(1000 * (k + 1)); };
    const QByteArray bytes = ReadAll(p.s.wod(QStringLiteral("whole.wod"), c));
    QCOMPARE(bytes.size(), 14 + 4 * 6);
    const QString live = p.s.path(QStringLiteral("passes/live.wod"));
    const double start = static_cast<double>(c.start);
    struct Piece {
        int end;              // bytes written so far
        std::int64_t records; // whole records then; -1 before the file is taken
    };
    for (const Piece piece : {Piece{7, -1}, Piece{14 + 6 + 4, 1}, Piece{14 + 3 * 6 + 1, 3}, Piece{14 + 4 * 6, 4}}) {
        const qsizetype from = QFileInfo::exists(live) ? QFileInfo(live).size() : 0;
        Append(live, bytes.mid(from, piece.end - from));
        follower->check();
        QCOMPARE(RecordsOf(w, live), piece.records);
        if (piece.records > 0) {
            // No value of a record that has not fully arrived: the highest
            // is that of the last whole record.
            const TrendStatistics all = w.trend().statistics(0, start - 1.0, 1e18);
            const double last = start + 60.0 * static_cast<double>(piece.records - 1);
            QCOMPARE(all.samples, piece.records);
            QCOMPARE(all.max, w.trend().statistics(0, last, last).max);
        }
    }
    QVERIFY(p.s.platform.shown.empty());
    QCOMPARE(w.tickedChannels(), std::vector<int>{5});

    // A pass copied into the followed folder comes in by itself.
    c.start += 7200;
    const QString copied = p.s.wod(QStringLiteral("passes/copied.wod"), c);
    QTRY_COMPARE_WITH_TIMEOUT(RecordsOf(w, copied), 4, 3 * TrendFollower::kPollMs);

    // Not following, nothing is read.
    Child<QAction>(&w, "mnuFollow")->trigger();
    QVERIFY(!w.following());
    Append(copied, bytes.mid(14, 6));
    follower->check();
    QCOMPARE(RecordsOf(w, copied), 4);
}

void TestTrendViews::aViewAtTheEndOfTheDataMovesOnWithItOthersStay_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("newFrom");
    QTest::addColumn<double>("newTo");
    // Seconds after the first record. The data run to 17940 s (record 59
    // of the file at 14400 s); a new pass makes them run to 25140 s. NaN:
    // the whole range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("whole range") << nan << nan << 0.0 << 25140.0;
    QTest::newRow("ends at the end") << 16000.0 << 17940.0 << 23200.0 << 25140.0;
    QTest::newRow("past the end") << 17000.0 << 19000.0 << 24200.0 << 26200.0;
    QTest::newRow("just before the end") << 16000.0 << 17939.0 << 16000.0 << 17939.0;
    QTest::newRow("in the middle") << 600.0 << 1200.0 << 600.0 << 1200.0;
}

void TestTrendViews::aViewAtTheEndOfTheDataMovesOnWithItOthersStay() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, newFrom);
    QFETCH(double, newTo);
    Passes p;
    frmTrend w(p.s.session(), p.s.platform);
    w.addFolder(p.folder);
    w.addFiles({p.single});
    w.setChannelTicked(5, true);
    if (!std::isnan(from))
        w.setTimeRange(kMay24_2001 + from, kMay24_2001 + to);
    w.setValueAxisRange(0, 0.0, 1000.0);
    WodContent next;
    next.start = kMay24_2001 + 3 * 7200;
    next.channels = {5};
    next.records = 60;
    p.s.wod(QStringLiteral("passes/p3.wod"), next);
    QVERIFY(w.reload());
    QCOMPARE(w.timeRange(), QCPRange(kMay24_2001 + newFrom, kMay24_2001 + newTo));
    // The value axis the user set keeps its range.
    QVERIFY(w.valueAxisManual(0));
    QCOMPARE(w.valueAxis(0)->range(), QCPRange(0.0, 1000.0));
    QTRY_COMPARE(w.scene().from, kMay24_2001 + newFrom);
}

// Closed with files and channels, the Trend window is not lost: the next
// one shows the same files, channels, range, zone, panels, Statistics and
// Follow New Files; a file gone since is left out with a note.
void TestTrendViews::aClosedTrendWindowComesBackAsItWas() {
    Passes p;
    QTemporaryDir settings;
    p.s.platform.settingsDir = settings.path();
    Trigger(p.s.main.get(), "mnuTrend");
    QPointer<frmTrend> w = p.s.main->windows().trend;
    QVERIFY(w);
    w->addFolder(p.folder);
    w->addFiles({p.single});
    w->setChannelTicked(6, true);
    w->setChannelTicked(0x30, true);
    QCoreApplication::processEvents();
    w->setTimeZone(TimeZoneChoice::Local);
    w->setTimeRange(kMay24_2001 + 600.0, kMay24_2001 + 8000.0);
    w->setStatisticsShown(true);
    w->setFollowing(true);
    auto* lists = Child<QSplitter>(w, "splitLists");
    lists->setSizes({40, 400});
    const QList<int> listSizes = lists->sizes();
    const SavedView before = Shown(*w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);

    QFile::remove(p.single);
    Trigger(p.s.main.get(), "mnuTrend");
    w = p.s.main->windows().trend;
    QVERIFY(w);
    QCOMPARE(w->trend().files().size(), 2u);
    QCOMPARE(w->tickedChannels(), (std::vector<int>{6, 0x30}));
    QCOMPARE(w->timeZone(), TimeZoneChoice::Local);
    QCOMPARE(w->timeRange().lower, kMay24_2001 + 600.0);
    QCOMPARE(w->timeRange().upper, kMay24_2001 + 8000.0);
    QVERIFY(!w->statisticsPane()->isHidden());
    QVERIFY(w->following());
    QCOMPARE(Child<QSplitter>(w, "splitLists")->sizes(), listSizes);
    QCOMPARE(w->folders(), QStringList{QFileInfo(p.folder).absoluteFilePath()});
    QCOMPARE(Shown(*w).channels, before.channels);
    // The file that went is named, once.
    QCOMPARE(p.s.platform.shown.size(), 1u);
    QVERIFY2(p.s.platform.texts().last().contains(QFileInfo(p.single).fileName()), qPrintable(p.s.platform.texts().last()));

    // Files named at start open in a window of their own, without the kept
    // one.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    p.s.main->openFilesNamed({p.inFolder[1], p.inFolder[0]});
    w = p.s.main->windows().trend;
    QVERIFY(w);
    QCOMPARE(w->trend().files().size(), 2u);
    QVERIFY(w->folders().isEmpty());
    QVERIFY(w->tickedChannels().empty());

    // Emptied and closed, the next window starts as a first one does.
    w->removeAllFiles();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Trigger(p.s.main.get(), "mnuTrend");
    // (the file loaded in the WOD window, nothing ticked)
    QCOMPARE(p.s.main->windows().trend->trend().files().size(), 1u);
    QVERIFY(p.s.main->windows().trend->tickedChannels().empty());
    p.s.main->windows().trend->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestTrendViews)
#include "test_trend_views.moc"
