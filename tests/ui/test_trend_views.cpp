// The Trend window as a workbench: saved views (round trip, refused files,
// missing files, the desktop's ways in), the statistics table, the time
// zone, and reloading and following files that change.
#include "FixedZone.h"
#include "TableText.h"
#include "TrendFileList.h"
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
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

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

QTEST_MAIN(TestTrendViews)
#include "test_trend_views.moc"
