// The Trend window: opening it as one instance from both menus, its files
// (dialog, folder, drop, refused files), channels and value axes, zoom and
// pan, the cross-hair values, picture and data output, and the graph
// window's picture menu.
#include "Conversion.h"
#include "FixedZone.h"
#include "GraphPainter.h"
#include "TrendFileList.h"
#include "TrendPainter.h"
#include "TrendStatistics.h"
#include "UiFixtures.h"
#include "frmGraph.h"
#include "frmTrend.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>

using namespace pellwin;

namespace {

// Three files of payload A channels 5 (0.5 x + 5, "V"), 6 (V) and 30 hex
// (a Can/Lan channel: x + 48, "mA"), an hour each at 60 s; the second
// starts ten minutes after the first ends, the third overlaps the second.
struct Archive {
    Program s;
    QStringList paths;
    Archive() {
        const std::int64_t starts[] = {kMay24_2001, kMay24_2001 + 4200, kMay24_2001 + 6000};
        for (int i = 0; i < 3; ++i) {
            WodContent c;
            c.start = starts[i];
            c.channels = i == 1 ? std::vector<std::uint8_t>{6, 5} : std::vector<std::uint8_t>{5, 6, 0x30};
            c.records = 60;
            c.sample = [i](int k, int j) { return static_cast<std::int16_t>(1000 * i + 10 * k + j); };
            paths << s.wod(QStringLiteral("f%1.wod").arg(i), c);
        }
    }
};

// A Trend window over the archive's files with `channels` ticked.
std::unique_ptr<frmTrend> OpenTrend(Archive& a, std::initializer_list<int> channels, QSize size = QSize(900, 500)) {
    auto w = std::make_unique<frmTrend>(a.s.session(), a.s.platform);
    w->resize(size);
    w->addFiles(a.paths);
    for (int c : channels)
        w->setChannelTicked(c, true);
    QCoreApplication::processEvents(); // the redraw that the ticks queued
    return w;
}

// The engineering value of a raw sample of payload A, as the readout writes it.
QString ValueText(const ModGlobal& g, const char* channel, int raw) {
    float v = 0;
    ConvertChannel(g, Payload::A, channel, static_cast<std::uint8_t>(raw & 0xff), static_cast<std::uint8_t>((raw >> 8) & 0xff), v);
    return QString::number(static_cast<double>(v));
}

QTreeWidgetItem* ChannelItem(frmTrend* w, const QString& number) {
    const auto items = w->channelList()->findItems(number, Qt::MatchExactly, 0);
    return items.isEmpty() ? nullptr : items.first();
}

} // namespace

class TestTrend : public QObject {
    Q_OBJECT
private slots:
    void opensOnceFromBothMenusWithTheLoadedFile();
    void filesComeFromTheDialogAFolderOrADropAndRefusedOnesAreNamed();
    void aFolderGivesItsWodFilesOnlyAndAChangedFileIsNamed();
    void channelsListedAndSameUnitsShareAnAxis();
    void linesAreEnvelopesWithGaps();
    void zoomPanAndReset();
    void crossHairShowsTheTimeOfTheRecordWhoseValuesItShows();
    void overlappingFilesCountEachMomentOnceAndStayTwoTraces();
    void aPassAndAPartialCopyOfItCountOnceAndTheirOtherValuesAreNamed();
    void statusClearsWhenThePointerLeavesOrTheViewChanges();
    void shiftDragZoomsEveryAxisToTheBox();
    void legendStaysOffThePlotAndKeysZoomAfterATick();
    void filesListTheirTimesAndCountsAndSelectedOnesAreRemoved();
    void aLargeRefusalNamesTheFirstFewAndListsAllInTheDetails();
    void valueLabelsAreDrawnWhole();
    void recordsThatJoinNothingGetAVisibleMark();
    void picturesAreSavedSafelyInThreeFormats();
    void savedPictureIsTheCliPicturePixelForPixel();
    void cliPictureOfAViewFollowsItsTimeZone();
    void exportVisibleDataWritesTheVisibleRangeOfTheTickedChannels();
    void payloadChangeRelabelsTheChannels();
    void payloadChangeChecksEveryFileAgain();
    void graphWindowPictureMenu();
    void keysWorkWhereverTheFocusIs();
    void readoutStandsBesideTheCrossHair();
    void timeLabelsAtThePicturesEdgesAreDrawnWhole();
    void strokesOnImagesArePaintedPixelByPixelAsThePainterWould_data();
    void strokesOnImagesArePaintedPixelByPixelAsThePainterWould();
};

void TestTrend::opensOnceFromBothMenusWithTheLoadedFile() {
    Archive a;
    frmWODFile* wod = a.s.read(a.paths[0]);
    QVERIFY(wod);
    Trigger(wod, "mnuTrend");
    QPointer<frmTrend> trend = a.s.main->windows().trend;
    QVERIFY(trend && trend->isVisible());
    QCOMPARE(trend->trend().files().size(), 1u);
    QVERIFY(trend->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(trend->windowFlags() & Qt::WindowMinimizeButtonHint);
    Trigger(a.s.main.get(), "mnuTrend");
    QCOMPARE(a.s.main->windows().trend.data(), trend.data());
    trend->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!trend);
    Trigger(a.s.main.get(), "mnuTrend");
    QVERIFY(a.s.main->windows().trend);
}

void TestTrend::filesComeFromTheDialogAFolderOrADropAndRefusedOnesAreNamed() {
    Archive a;
    frmTrend w(a.s.session(), a.s.platform);
    const QString bad = a.s.path(QStringLiteral("bad.wod"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    a.s.platform.nextFiles = {a.paths[2], bad, a.paths[0]};
    w.addFilesFromDialog();
    QCOMPARE(w.trend().files().size(), 2u);
    QCOMPARE(QString::fromStdString(w.trend().files()[0].path), a.paths[0]); // time order
    QCOMPARE(a.s.platform.shown.size(), 1u);
    QVERIFY(a.s.platform.texts().first().contains(bad));
    QVERIFY(a.s.platform.texts().first().contains(QStringLiteral("fewer than the 11 bytes")));

    w.removeAllFiles();
    const QString folder = a.s.path(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& p : a.paths + QStringList{bad})
        QVERIFY(QFile::copy(p, folder + QLatin1Char('/') + QFileInfo(p).fileName()));
    a.s.platform.nextFolder = folder;
    w.addFolderFromDialog(); // the three files; bad.wod refused
    QCOMPARE(w.trend().files().size(), 3u);
    QCOMPARE(a.s.platform.shown.size(), 2u);

    w.removeAllFiles();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a.paths[1]), QUrl::fromLocalFile(a.paths[2])});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(w).event(&drop); // straight to the window, as a drop from the desktop arrives
    QCOMPARE(w.trend().files().size(), 2u);
}

void TestTrend::aFolderGivesItsWodFilesOnlyAndAChangedFileIsNamed() {
    Archive a;
    const QString folder = a.s.path(QStringLiteral("mixed"));
    QVERIFY(QDir().mkpath(folder));
    // A WOD file under any name but *.wod is no file of the folder's; a file
    // given by itself is tried whatever its name.
    const QStringList names{QStringLiteral("f0.wod"), QStringLiteral("F1.WOD"), QStringLiteral("f2.txt"),
                            QStringLiteral("f0_ss.txt")};
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::copy(a.paths[i], folder + QLatin1Char('/') + names[i]));
    QFile text(folder + QStringLiteral("/f0_ss.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("05/24/2001 00:00:00  BUS VOLT  12.5\r\n");
    text.close();
    frmTrend w(a.s.session(), a.s.platform);
    a.s.platform.nextFolder = folder;
    w.addFolderFromDialog();
    QCOMPARE(w.trend().files().size(), 2u);
    w.removeAllFiles();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(w).event(&drop);
    QCOMPARE(w.trend().files().size(), 2u);
    a.s.platform.nextFiles = {folder + QStringLiteral("/f2.txt")};
    w.addFilesFromDialog();
    QCOMPARE(w.trend().files().size(), 3u);
    QVERIFY(a.s.platform.shown.empty());

    // f0.wod replaced by a file a day later: ticking a channel reads it
    // again, names it, and the time axis and file list follow.
    w.setChannelTicked(5, true);
    WodContent later;
    later.start = kMay24_2001 + 86400;
    later.channels = {5, 6};
    later.records = 30;
    later.sample = [](int k, int) { return static_cast<std::int16_t>(k); };
    a.s.wod(QStringLiteral("mixed/f0.wod"), later);
    w.setChannelTicked(6, true);
    QCOMPARE(a.s.platform.shown.size(), 1u);
    QVERIFY(a.s.platform.texts().first().contains(QStringLiteral("has changed")));
    QVERIFY(a.s.platform.texts().first().contains(folder + QStringLiteral("/f0.wod")));
    QCOMPARE(w.trend().timeSpan()->second, later.start + 29 * 60);
    QCOMPARE(w.trend().envelope(1, TrendView{double(later.start), double(later.start + 29 * 60), 1}).columns[0].count,
             std::int64_t{30});
}

void TestTrend::channelsListedAndSameUnitsShareAnAxis() {
    Archive a;
    frmTrend w(a.s.session(), a.s.platform);
    w.addFiles(a.paths);
    QCOMPARE(w.channelList()->topLevelItemCount(), 3);
    QTreeWidgetItem* can = ChannelItem(&w, QStringLiteral("30"));
    QVERIFY(can);
    QCOMPARE(can->text(1), QStringLiteral("A Chan 48"));
    QCOMPARE(can->text(2), QStringLiteral("mA"));
    ChannelItem(&w, QStringLiteral("5"))->setCheckState(0, Qt::Checked); // the user's tick
    w.setChannelTicked(6, true);
    QCOMPARE(w.valueAxisCount(), 1);
    w.setChannelTicked(0x30, true);
    QCoreApplication::processEvents(); // the redraw that the ticks queued
    QCOMPARE(w.valueAxisCount(), 2);
    QCOMPARE(w.valueAxisUnits(0), QStringLiteral("V"));
    QCOMPARE(w.valueAxisUnits(1), QStringLiteral("mA"));
    QCOMPARE(w.lineAxis(0), 0);
    QCOMPARE(w.lineAxis(1), 0);
    QCOMPARE(w.lineAxis(2), 1);
    QCOMPARE(w.scene().legend.size(), 3u);
    QVERIFY(w.lineGraph(2)->name().contains(QStringLiteral("A Chan 48")));
    QCOMPARE(ChannelItem(&w, QStringLiteral("6"))->checkState(0), Qt::Checked);
    w.setChannelTicked(6, false);
    w.setChannelTicked(5, false);
    QCoreApplication::processEvents();
    QCOMPARE(w.valueAxisCount(), 1);
    QCOMPARE(w.valueAxisUnits(0), QStringLiteral("mA"));
    // A value axis fits the visible data unless its range was set by hand.
    const QCPRange fitted = w.valueAxis(0)->range();
    QVERIFY(fitted.lower < 48 + 0.0 + 2 && fitted.upper > 48 + 2000 + 590);
    w.setValueAxisRange(0, -5, 5);
    w.zoomBy(0.5);
    QCOMPARE(w.valueAxis(0)->range().lower, -5.0);
    // A tick adds its line and axis beside the others: the range set by hand
    // stays, and the new line takes the next colour.
    w.setChannelTicked(5, true);
    QCoreApplication::processEvents();
    QCOMPARE(w.valueAxisCount(), 2);
    QCOMPARE(w.valueAxisUnits(1), QStringLiteral("V"));
    QCOMPARE(w.valueAxis(0)->range().lower, -5.0);
    QCOMPARE(w.lineAxis(1), 1);
    QCOMPARE(w.lineGraph(0)->pen().color(), TrendLineColor(0));
    QCOMPARE(w.lineGraph(1)->pen().color(), TrendLineColor(1));
    QCOMPARE(w.scene().legend.size(), 2u);
    w.fitValueAxes();
    QVERIFY(w.valueAxis(0)->range().upper > 100);
}

void TestTrend::linesAreEnvelopesWithGaps() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    const auto data = w.lineGraph(0)->data();
    const int width = w.plot()->axisRect()->width();
    QVERIFY(data->size() > 0);
    QVERIFY(data->size() <= 2 * width + 8);
    // The ten minutes between the first two files break the line once; the
    // overlap of the last two does not.
    int breaks = 0;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        breaks += std::isnan(it->value) ? 1 : 0;
    QCOMPARE(breaks, 1);
}

void TestTrend::zoomPanAndReset() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    w.show();
    const QCPRange whole = w.timeRange();
    QCOMPARE(whole.lower, static_cast<double>(kMay24_2001));
    QCOMPARE(whole.upper, static_cast<double>(kMay24_2001 + 6000 + 59 * 60));
    QTest::keyClick(&w, Qt::Key_Plus);
    QVERIFY(std::fabs(w.timeRange().size() - whole.size() * 0.8) < 1e-6);
    const QCPRange zoomed = w.timeRange();
    QTest::keyClick(&w, Qt::Key_Right);
    QVERIFY(std::fabs(w.timeRange().lower - (zoomed.lower + zoomed.size() * 0.1)) < 1e-6);
    QTest::keyClick(&w, Qt::Key_Home);
    QCOMPARE(w.timeRange().lower, whole.lower);
    QCOMPARE(w.timeRange().upper, whole.upper);

    // The wheel zooms around the time under the cursor.
    QCustomPlot* plot = w.plot();
    const QPointF at(plot->axisRect()->left() + plot->axisRect()->width() / 4.0, plot->axisRect()->center().y());
    const double under = plot->xAxis->pixelToCoord(at.x());
    QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    QVERIFY(w.timeRange().size() < whole.size());
    QVERIFY(std::fabs(plot->xAxis->pixelToCoord(at.x()) - under) < 1.0);
    // A drag pans the time axis.
    const QCPRange beforeDrag = w.timeRange();
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTest::mouseMove(plot, at.toPoint() + QPoint(100, 0));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, at.toPoint() + QPoint(100, 0));
    QVERIFY(w.timeRange().lower < beforeDrag.lower);
    QVERIFY(std::fabs(w.timeRange().size() - beforeDrag.size()) < 1e-3);
    // A double-click shows the whole range again.
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QCOMPARE(w.timeRange().lower, whole.lower);
}

// The readout's time is the time of the record whose values it shows: the
// record nearest to the pointer, on either side.
void TestTrend::crossHairShowsTheTimeOfTheRecordWhoseValuesItShows() {
    Archive a;
    auto trend = OpenTrend(a, {0x30, 6});
    frmTrend& w = *trend;
    const struct {
        int offset;    // seconds after record 7 of the first file
        int record;
        const char* time;
    } cases[] = {{0, 7, "2001-05-24 00:07:00 UTC"}, {20, 7, "2001-05-24 00:07:00 UTC"},
                 {40, 8, "2001-05-24 00:08:00 UTC"}, {-29, 7, "2001-05-24 00:07:00 UTC"}};
    for (const auto& c : cases) {
        // Channel 30 at position 3, channel 6 at position 2.
        const QString v30 = ValueText(*a.s.g, "30", 10 * c.record + 3);
        const QString v6 = ValueText(*a.s.g, "6", 10 * c.record + 2);
        const QStringList lines = w.crossHairText(static_cast<double>(kMay24_2001 + 7 * 60 + c.offset)).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QLatin1String(c.time));
        QVERIFY2(lines[1].endsWith(QStringLiteral(": ") + v30), qPrintable(lines[1]));
        QVERIFY2(lines[2].endsWith(QStringLiteral(": ") + v6), qPrintable(lines[2]));
    }
    // In the gap between the first two files: no record, so no time.
    const QString gap = w.crossHairText(kMay24_2001 + 3900);
    QVERIFY(gap.startsWith(QStringLiteral("No record here")));
    QVERIFY(gap.endsWith(QStringLiteral(": --")));
    w.showCrossHair(kMay24_2001 + 7 * 60 + 20);
    QVERIFY(w.statusText().contains(QStringLiteral("00:07:00")));
}

// Where the second and third files cover the same minutes, the readout gives
// each file's value, and the third file's records are a trace of their own.
void TestTrend::overlappingFilesCountEachMomentOnceAndStayTwoTraces() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Record 40 of the second file (channel 5 at position 2) and record 10
    // of the third are both at 01:50: one moment, whose record is the second
    // file's (it begins first).
    const QString second = ValueText(*a.s.g, "5", 1000 + 400 + 2);
    const QString text = w.crossHairText(kMay24_2001 + 6600 + 10);
    QVERIFY2(text.startsWith(QStringLiteral("2001-05-24 01:50:00 UTC")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(": %1").arg(second)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("f2.wod")), qPrintable(text));
    // The line of the first two files, and the third file's own trace, of
    // its records after the second file's end, in the lighter shade.
    const TrendScene& scene = w.scene();
    QCOMPARE(scene.lines.size(), 1u);
    QCOMPARE(scene.lines[0].overlaps.size(), 1u);
    QCOMPARE(scene.lines[0].overlaps[0].color, TrendOverlapColor(scene.lines[0].color));
    const QImage picture = RenderTrendScene(scene);
    const QRect plot = scene.plot.toRect();
    int line = 0, overlap = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            line += picture.pixelColor(x, y) == scene.lines[0].color ? 1 : 0;
            overlap += picture.pixelColor(x, y) == scene.lines[0].overlaps[0].color ? 1 : 0;
        }
    QVERIFY(line > 50);
    QVERIFY(overlap > 50);
    QCOMPARE(w.trend().statistics(0, -1e18, 1e18).samples, 60 + 60 + 30);
}

// A pass, then a partial copy of it (a partial re-download, another
// station's copy, as Follow New Files adds it): the statistics count the
// pass's records once, and where the copy holds another value the window
// names both files, the time and the channel under the file list.
void TestTrend::aPassAndAPartialCopyOfItCountOnceAndTheirOtherValuesAreNamed() {
    Program s;
    WodContent pass;
    pass.channels = {5, 6};
    pass.records = 19;
    pass.sample = [](int k, int j) { return static_cast<std::int16_t>(40 + 10 * k + j); };
    const QString passPath = s.wod(QStringLiteral("pass.wod"), pass);
    WodContent copy = pass;
    copy.start = pass.start + 5 * 60;
    copy.records = 8;
    // Channel 5 of the copy's third record (the pass's 00:07) one more.
    copy.sample = [&](int k, int j) {
        return static_cast<std::int16_t>(pass.sample(k + 5, j) + (k == 2 && j == 1 ? 1 : 0));
    };
    const QString copyPath = s.wod(QStringLiteral("pass-copy.wod"), copy);
    frmTrend w(s.session(), s.platform);
    w.addFiles({passPath});
    w.setChannelTicked(5, true);
    w.setChannelTicked(6, true);
    TrendStatisticsTable* table = w.statisticsPane();
    Trigger(&w, "mnuStatistics");
    QVERIFY(!table->isHidden());
    const auto samples = [&](int row) { return table->item(row, 7)->text(); }; // the Samples column
    QCOMPARE(samples(0), QStringLiteral("19"));
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblDisagreements"));
    QVERIFY(label);
    QVERIFY(label->isHidden());

    w.addFiles({copyPath});
    QCoreApplication::processEvents();
    QCOMPARE(w.trend().files().size(), 2u);
    QCOMPARE(samples(0), QStringLiteral("19"));
    QCOMPARE(samples(1), QStringLiteral("19"));
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("The files %1 and %2 hold different values for the same records at "
                                           "2001-05-24T00:07:00Z (channel 5); the values of %1 are used.")
                                .arg(passPath, copyPath));
    w.removeFiles({1});
    QVERIFY(label->isHidden());
}

void TestTrend::statusClearsWhenThePointerLeavesOrTheViewChanges() {
    Archive a;
    auto trend = OpenTrend(a, {5, 0x30});
    frmTrend& w = *trend;
    w.show();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"pointer leaves", [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(w.plot(), &leave);
         }},
        {"zoom", [&] { w.zoomBy(0.5); }},
        {"pan", [&] { w.panBy(0.1); }},
        {"payload change", [&] {
             Child<QRadioButton>(a.s.main.get(), "optRudak_1")->click();
             QVERIFY(w.trend().payload() == Payload::B);
         }},
    };
    for (const auto& [name, act] : cases) {
        w.showCrossHair(w.timeRange().center());
        QVERIFY2(!w.statusText().isEmpty(), name);
        act();
        QVERIFY2(w.statusText().isEmpty(), name);
    }
    // With no file there is no time to label: no 1970.
    frmTrend empty(a.s.session(), a.s.platform);
    QVERIFY(empty.scene().timeTicks.empty());
}

void TestTrend::shiftDragZoomsEveryAxisToTheBox() {
    Archive a;
    auto trend = OpenTrend(a, {5, 0x30});
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.valueAxisCount(), 2);
    QCustomPlot* plot = w.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint from = area.topLeft() + QPoint(area.width() / 5, area.height() / 4);
    const QPoint to = area.topLeft() + QPoint(area.width() * 3 / 5, area.height() * 2 / 3);
    const double t0 = plot->xAxis->pixelToCoord(from.x()), t1 = plot->xAxis->pixelToCoord(to.x());
    std::vector<std::pair<double, double>> wanted;
    for (int i = 0; i < w.valueAxisCount(); ++i)
        wanted.emplace_back(w.valueAxis(i)->pixelToCoord(to.y()), w.valueAxis(i)->pixelToCoord(from.y()));
    QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, to);
    // Within two pixels of the box (its edges are whole pixels).
    const double second = 2 * (t1 - t0) / (to.x() - from.x());
    QVERIFY(std::fabs(w.timeRange().lower - t0) <= second && std::fabs(w.timeRange().upper - t1) <= second);
    for (int i = 0; i < w.valueAxisCount(); ++i) {
        const QCPRange r = w.valueAxis(i)->range();
        const double tolerance =
            2 * (wanted[static_cast<std::size_t>(i)].second - wanted[static_cast<std::size_t>(i)].first) / (to.y() - from.y());
        QVERIFY2(std::fabs(r.lower - wanted[static_cast<std::size_t>(i)].first) <= tolerance &&
                     std::fabs(r.upper - wanted[static_cast<std::size_t>(i)].second) <= tolerance,
                 qPrintable(QStringLiteral("axis %1: %2..%3").arg(i).arg(r.lower).arg(r.upper)));
        QVERIFY(w.valueAxisManual(i));
    }
}

void TestTrend::legendStaysOffThePlotAndKeysZoomAfterATick() {
    Archive a;
    auto trend = OpenTrend(a, {});
    frmTrend& w = *trend;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.scene().legend.empty()); // nothing ticked: no legend at all
    // The user ticks two channels with the list focused, then presses "+"
    // and "-".
    w.channelList()->setFocus();
    ChannelItem(&w, QStringLiteral("5"))->setCheckState(0, Qt::Checked);
    ChannelItem(&w, QStringLiteral("30"))->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents(); // the redraw that the ticks queued
    QCOMPARE(w.scene().legend.size(), 2u);
    for (const TrendSceneLegendEntry& e : w.scene().legend)
        QVERIFY(!e.box.intersects(w.scene().plot));
    QVERIFY(w.channelList()->hasFocus());
    const double whole = w.timeRange().size();
    QTest::keyClick(w.channelList(), Qt::Key_Plus);
    QVERIFY(std::fabs(w.timeRange().size() - whole * 0.8) < 1e-6);
    QTest::keyClick(w.channelList(), Qt::Key_Minus);
    QVERIFY(std::fabs(w.timeRange().size() - whole) < 1e-6);
    // Save Picture offers the first file's folder.
    w.savePictureFromDialog(); // cancelled
    QCOMPARE(a.s.platform.savePathsOffered.last(), QFileInfo(a.paths[0]).absoluteDir().filePath(QStringLiteral("trend.png")));
}

void TestTrend::filesListTheirTimesAndCountsAndSelectedOnesAreRemoved() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    w.show();
    TrendFileList* list = w.fileList();
    QCOMPARE(list->topLevelItemCount(), 3);
    const QStringList first{QStringLiteral("f0.wod"), QStringLiteral("2001-05-24 00:00:00 UTC"),
                            QStringLiteral("2001-05-24 00:59:00 UTC"), QStringLiteral("60")};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(list->topLevelItem(0)->text(c), first[c]);
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("2001-05-24 01:40:00 UTC"));
    // The Delete key removes the selected files; the view stays.
    const QCPRange view(kMay24_2001 + 600, kMay24_2001 + 5000);
    w.setTimeRange(view.lower, view.upper);
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(w.trend().files().size(), 1u);
    QCOMPARE(QString::fromStdString(w.trend().files()[0].path), a.paths[1]);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(w.tickedChannels(), std::vector<int>{5});
    QCOMPARE(w.timeRange().lower, view.lower);
    // The context menu's item removes the last one.
    QVERIFY(list->actions().contains(list->removeSelectedAction()));
    list->topLevelItem(0)->setSelected(true);
    list->removeSelectedAction()->trigger();
    QVERIFY(w.trend().files().empty());
    QCOMPARE(list->topLevelItemCount(), 0);
}

// A folder of many refused files: the box names the first few and holds
// every reason in its details.
void TestTrend::aLargeRefusalNamesTheFirstFewAndListsAllInTheDetails() {
    Archive a;
    frmTrend w(a.s.session(), a.s.platform);
    QStringList bad;
    for (int i = 0; i < 40; ++i) {
        bad << a.s.path(QStringLiteral("bad%1.wod").arg(i, 2, 10, QLatin1Char('0')));
        QFile f(bad.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    w.addFiles(bad + QStringList{a.paths[0]});
    QCOMPARE(w.trend().files().size(), 1u);
    QCOMPARE(a.s.platform.shown.size(), 1u);
    const QString text = QString::fromStdString(a.s.platform.shown[0].message.text);
    const QString details = a.s.platform.shown[0].details;
    QVERIFY2(text.count(QLatin1Char('\n')) < 12, qPrintable(text));
    QVERIFY(text.contains(bad[0]) && !text.contains(bad[39]));
    QVERIFY(text.contains(QStringLiteral("35 more")));
    for (const QString& path : bad)
        QVERIFY2(details.contains(path), qPrintable(path));
    // A few refused files need no details.
    w.addFiles(bad.mid(0, 2));
    QVERIFY(a.s.platform.shown[1].details.isEmpty());
    QVERIFY(QString::fromStdString(a.s.platform.shown[1].message.text).contains(bad[1]));
}

// Every value label of the saved picture (the one pellwin-cli draws) is as
// wide as its text, on a left and a right axis, read back from the pixels.
void TestTrend::valueLabelsAreDrawnWhole() {
    Archive a;
    auto trend = OpenTrend(a, {5, 0x30}, QSize(700, 400));
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setValueAxisRange(0, -400000, 400000);
    w.setValueAxisRange(1, -400000, 400000);
    QImage picture;
    QVERIFY(picture.loadFromData(w.pictureBytes(QStringLiteral("png"))));
    const TrendScene scene = w.sceneAt(w.plot()->size());
    const QFontMetricsF fm(scene.font);
    for (std::size_t i = 0; i < scene.axes.size(); ++i) {
        const TrendSceneAxis& axis = scene.axes[i];
        QVERIFY(!axis.ticks.empty());
        // The labels lie between the rotated title and the tick marks.
        const QRectF band = axis.band(scene.plot);
        const int inner = static_cast<int>(axis.left ? axis.x - 5 : axis.x + 5);
        const int outer = static_cast<int>(axis.left ? band.left() + fm.height() + 4 : band.right() - fm.height() - 4);
        for (const TrendSceneTick& tick : axis.ticks) {
            const double y = scene.valueToY(i, tick.at);
            int lowest = picture.width(), highest = -1;
            for (int py = static_cast<int>(y - fm.ascent() / 2); py <= static_cast<int>(y + fm.ascent() / 2); ++py)
                for (int px = std::min(inner, outer); px <= std::max(inner, outer); ++px)
                    if (px >= 0 && px < picture.width() && py >= 0 && py < picture.height() &&
                        qGray(picture.pixel(px, py)) < 128) {
                        lowest = std::min(lowest, px);
                        highest = std::max(highest, px);
                    }
            const double ink = highest - lowest + 1;
            const double advance = fm.horizontalAdvance(tick.label);
            QVERIFY2(ink >= advance - 3 && ink <= advance + 1,
                     qPrintable(QStringLiteral("axis %1 label %2: %3 px of ink for %4 px of text")
                                    .arg(i).arg(tick.label).arg(ink).arg(advance)));
        }
    }
}

// A one-record file, and a record with gaps on either side, each get a mark
// of more than one pixel.
void TestTrend::recordsThatJoinNothingGetAVisibleMark() {
    Program s;
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        WodContent c;
        c.start = kMay24_2001 + i * 3600;
        c.channels = {5};
        c.records = 1;
        paths << s.wod(QStringLiteral("one%1.wod").arg(i), c);
    }
    frmTrend w(s.session(), s.platform);
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.addFiles(paths);
    w.setChannelTicked(5, true);
    w.setTimeRange(kMay24_2001 - 1800, kMay24_2001 + 5400);
    const QImage picture = RenderTrendScene(w.scene());
    const QColor color = w.scene().lines[0].color;
    const QRect plot = w.scene().plot.toRect();
    int pixels = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            pixels += picture.pixelColor(x, y) == color ? 1 : 0;
    QCOMPARE(pixels, 2 * (4 * kTrendMarkArm + 1));
}

void TestTrend::picturesAreSavedSafelyInThreeFormats() {
    Archive a;
    auto trend = OpenTrend(a, {5}, QSize(800, 500));
    frmTrend& w = *trend;
    const struct {
        const char* format;
        QByteArray start;
    } cases[] = {{"png", QByteArray("\x89PNG")}, {"svg", QByteArray("<?xml")}, {"pdf", QByteArray("%PDF")}};
    for (const auto& c : cases) {
        const QString path = a.s.path(QStringLiteral("pic.") + QLatin1String(c.format));
        a.s.platform.nextSavePath = path;
        w.savePictureFromDialog();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), c.format);
        QVERIFY2(f.readAll().startsWith(c.start), c.format);
    }
    // No suffix: the chosen filter decides.
    a.s.platform.nextSavePath = a.s.path(QStringLiteral("plain"));
    a.s.platform.nextSaveFilter = QStringLiteral("SVG drawing (*.svg)");
    w.savePictureFromDialog();
    QVERIFY(QFile::exists(a.s.path(QStringLiteral("plain.svg"))));
    // A folder that does not exist: a message, and nothing written.
    const QString nowhere = a.s.path(QStringLiteral("no/such/folder/p.png"));
    QVERIFY(!w.savePicture(nowhere, QStringLiteral("png")));
    QVERIFY(a.s.platform.texts().last().contains(nowhere));
    QVERIFY(!QFile::exists(nowhere));
    w.copyPicture();
    QCOMPARE(QApplication::clipboard()->image().size(), w.plot()->size());
}

// The window's Save Picture and pellwin-cli trend --png of the same files,
// channels, range and size.
void TestTrend::savedPictureIsTheCliPicturePixelForPixel() {
    Archive a;
    auto trend = OpenTrend(a, {5, 0x30, 6}, QSize(820, 470));
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const std::int64_t from = kMay24_2001 + 1200, to = kMay24_2001 + 7500;
    w.setTimeRange(static_cast<double>(from), static_cast<double>(to));
    const QString saved = a.s.path(QStringLiteral("window.png"));
    a.s.platform.nextSavePath = saved;
    w.savePictureFromDialog();

    const QString drawn = a.s.path(QStringLiteral("cli.png"));
    auto iso = [](std::int64_t t) {
        return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    };
    QProcess cli;
    cli.start(QString::fromUtf8(PELLWIN_CLI_EXE),
              QStringList{QStringLiteral("--coefficients"), a.s.path(QStringLiteral("rudcoefx")), QStringLiteral("trend"),
                          QStringLiteral("--channel"), QStringLiteral("5"), QStringLiteral("--channel"),
                          QStringLiteral("30"), QStringLiteral("--channel"), QStringLiteral("6"),
                          QStringLiteral("--from"), iso(from), QStringLiteral("--to"), iso(to), QStringLiteral("--png"),
                          drawn, QStringLiteral("--size"),
                          QStringLiteral("%1x%2").arg(w.plot()->width()).arg(w.plot()->height())} +
                  a.paths);
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QImage fromWindow(saved), fromCli(drawn);
    QCOMPARE(fromWindow.size(), w.plot()->size());
    QCOMPARE(fromWindow.convertToFormat(QImage::Format_RGB32), fromCli.convertToFormat(QImage::Format_RGB32));
}

// A view saved in local time: pellwin-cli trend --view draws the window's
// picture, local time labels and all; --time-zone overrides the view.
void TestTrend::cliPictureOfAViewFollowsItsTimeZone() {
    const test::FixedZone zone("XST-05:30"); // 5.5 hours east of UTC, all year
    Archive a;
    auto trend = OpenTrend(a, {5, 6}, QSize(760, 430));
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setTimeRange(kMay24_2001 + 900.0, kMay24_2001 + 8000.0);
    w.setTimeZone(TimeZoneChoice::Local);
    QVERIFY2(w.scene().timeTitle.contains(QStringLiteral("+05:30")), qPrintable(w.scene().timeTitle));
    const QString view = a.s.path(QStringLiteral("local.pellwin-view"));
    QVERIFY(w.saveView(view));
    const QString saved = a.s.path(QStringLiteral("window.png"));
    QVERIFY(w.savePicture(saved, QStringLiteral("png")));

    const auto draw = [&](const QString& name, const QStringList& more) {
        const QString path = a.s.path(name);
        QProcess cli;
        cli.start(QString::fromUtf8(PELLWIN_CLI_EXE),
                  QStringList{QStringLiteral("--coefficients"), a.s.path(QStringLiteral("rudcoefx")),
                              QStringLiteral("trend"), QStringLiteral("--view"), view, QStringLiteral("--png"), path,
                              QStringLiteral("--size"),
                              QStringLiteral("%1x%2").arg(w.plot()->width()).arg(w.plot()->height())} +
                      more);
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
            qWarning("pellwin-cli: %s", cli.readAllStandardError().constData());
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    };
    const QImage fromWindow = QImage(saved).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(draw(QStringLiteral("view.png"), {}), fromWindow);
    QCOMPARE(draw(QStringLiteral("local.png"), {QStringLiteral("--time-zone"), QStringLiteral("local")}), fromWindow);
    w.setTimeZone(TimeZoneChoice::Utc);
    QVERIFY(w.savePicture(saved, QStringLiteral("png")));
    const QImage utc = QImage(saved).convertToFormat(QImage::Format_RGB32);
    QVERIFY(utc != fromWindow);
    QCOMPARE(draw(QStringLiteral("utc.png"), {QStringLiteral("--time-zone"), QStringLiteral("UTC")}), utc);
}

void TestTrend::exportVisibleDataWritesTheVisibleRangeOfTheTickedChannels() {
    Archive a;
    auto trend = OpenTrend(a, {6, 5});
    frmTrend& w = *trend;
    // Records 10 to 19 of the first file.
    w.setTimeRange(kMay24_2001 + 600 - 0.5, kMay24_2001 + 1140 + 0.5);
    const QString path = a.s.path(QStringLiteral("visible.csv"));
    a.s.platform.nextSavePath = path;
    w.exportVisibleDataFromDialog();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 11);
    QVERIFY2(rows[0].startsWith(QStringLiteral("time,6 A Chan 6")), qPrintable(rows[0]));
    QCOMPARE(rows[0].count(QLatin1Char(',')), 2);
    QVERIFY2(rows[1].startsWith(QStringLiteral("2001-05-24T00:10:00Z,")), qPrintable(rows[1]));

    // Nothing ticked: said before the save dialog asks for a name.
    w.setChannelTicked(6, false);
    w.setChannelTicked(5, false);
    const qsizetype dialogs = a.s.platform.dialogTitles.size();
    w.exportVisibleDataFromDialog();
    QCOMPARE(a.s.platform.dialogTitles.size(), dialogs);
    QCOMPARE(a.s.platform.texts().last(), QStringLiteral("Tick at least one channel to export."));
}

void TestTrend::payloadChangeRelabelsTheChannels() {
    Archive a;
    auto trend = OpenTrend(a, {5, 0x30}); // B has no channel 30 hex
    frmTrend& w = *trend;
    // The main window's payload choice reaches the open Trend window at once.
    Child<QRadioButton>(a.s.main.get(), "optRudak_1")->click();
    QVERIFY(w.trend().payload() == Payload::B);
    QCOMPARE(w.channelList()->topLevelItemCount(), 2);
    QCOMPARE(ChannelItem(&w, QStringLiteral("5"))->text(2), QStringLiteral("W"));
    QCOMPARE(w.tickedChannels(), std::vector<int>{5});
    // The second file, the one B takes: record 3, position 2.
    float v = 0;
    ConvertChannel(*a.s.g, Payload::B, "5", (1000 + 10 * 3 + 2) & 0xff, (1000 + 10 * 3 + 2) >> 8, v);
    QVERIFY(w.crossHairText(kMay24_2001 + 4200 + 180)
                .endsWith(QStringLiteral(": ") + QString::number(static_cast<double>(v))));
}

void TestTrend::payloadChangeChecksEveryFileAgain() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    TrendFileList* list = w.fileList();
    QVERIFY2(w.windowTitle().contains(QStringLiteral("Rudak A")), qPrintable(w.windowTitle()));

    // Under B the first and third files are refused, as adding them is
    // (channel 30 hex): listed as refused with the reason, none of their
    // data drawn.
    Child<QRadioButton>(a.s.main.get(), "optRudak_1")->click();
    QVERIFY2(w.windowTitle().contains(QStringLiteral("Rudak B")), qPrintable(w.windowTitle()));
    QCOMPARE(w.trend().files().size(), 1u);
    QCOMPARE(QString::fromStdString(w.trend().files()[0].path), a.paths[1]);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("f1.wod"));
    for (int row : {1, 2}) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        QVERIFY2(item->text(1).startsWith(QStringLiteral("Refused: ")), qPrintable(item->text(1)));
        QVERIFY2(item->text(1).contains(QStringLiteral("channel 30")), qPrintable(item->text(1)));
    }
    QCOMPARE(w.trend().timeSpan()->first, kMay24_2001 + 4200);
    for (const QPointF& p : w.scene().lines.at(0).points)
        QVERIFY(std::isnan(p.x()) || std::isnan(p.y()) || p.x() >= kMay24_2001 + 4200);
    QVERIFY(a.s.platform.shown.empty());

    // Back to A: every file drawn again.
    Child<QRadioButton>(a.s.main.get(), "optRudak_0")->click();
    QVERIFY2(w.windowTitle().contains(QStringLiteral("Rudak A")), qPrintable(w.windowTitle()));
    QCOMPARE(w.trend().files().size(), 3u);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(w.trend().timeSpan()->first, kMay24_2001);

    // A refused file removed from the list is gone for good.
    Child<QRadioButton>(a.s.main.get(), "optRudak_1")->click();
    list->topLevelItem(2)->setSelected(true);
    list->removeSelectedAction()->trigger();
    QCOMPARE(list->topLevelItemCount(), 2);
    Child<QRadioButton>(a.s.main.get(), "optRudak_0")->click();
    QCOMPARE(w.trend().files().size(), 2u);
}

void TestTrend::graphWindowPictureMenu() {
    Archive a;
    a.s.read(a.paths[0]);
    Trigger(a.s.wodWindow(), "View");
    frmGraph* graph = a.s.main->windows().graph;
    QVERIFY(graph);
    Child<QComboBox>(graph, "cmbLine_0")->setCurrentIndex(0);
    graph->buildGraph();
    const QImage expected = RenderGraphImage(Child<GraphBox>(graph, "picGraphBox")->model(), QSize(800, 500));
    const QString path = a.s.path(QStringLiteral("graph.png"));
    a.s.platform.nextSavePath = path;
    Trigger(graph->plotMenu(), "mnuSavePicture");
    QImage saved(path);
    QCOMPARE(saved.size(), QSize(800, 500));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    Trigger(graph->plotMenu(), "mnuCopyPicture");
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(800, 500));
}

void TestTrend::strokesOnImagesArePaintedPixelByPixelAsThePainterWould_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("clip");
    QTest::addRow("whole image") << 1.0 << QRect();
    QTest::addRow("clipped to a plot area") << 1.0 << QRect(37, 21, 150, 90);
    QTest::addRow("device pixel ratio 2") << 2.0 << QRect();
}

// Dense noise-like bars (tall, short, off the image, two in one column) and
// steps (short, long, leaving the image) written straight into the image
// give the pixels that the painter's own rectangles give, and each step
// joins its ends' pixels without straying more than a pixel from the line.
void TestTrend::strokesOnImagesArePaintedPixelByPixelAsThePainterWould() {
    QFETCH(double, scale);
    QFETCH(QRect, clip);
    const QSize size(240, 160);
    QRandomGenerator random(7);
    TrendStrokes bars;
    for (int x = -3; x < 245; ++x) {
        const int top = random.bounded(-40, 170);
        bars.bars.append(QRect(x, top, 1, random.bounded(1, 200)));
    }
    bars.bars.append(QRect(10, 5, 1, 3)); // a second bar in column 10
    bars.bars.append(QRect(100, -1000000, 1, 2000000));
    auto paint = [&](auto draw) {
        QImage image(size * static_cast<int>(scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(scale, scale);
        if (!clip.isNull())
            p.setClipRect(clip);
        draw(p);
        return image;
    };
    const QColor color(200, 0, 0);
    const QImage direct = paint([&](QPainter& p) { DrawTrendStrokes(p, bars, color); });
    const QImage painted = paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRects(bars.bars);
    });
    QCOMPARE(direct, painted);

    TrendStrokes steps;
    steps.steps = {QLineF(3.5, 4.2, 4.5, 150.7), QLineF(20.2, 80.0, 230.9, 95.4), QLineF(50.0, 10.0, 50.9, 10.2),
                   QLineF(120.5, 150.5, 400.0, -300.0)};
    const QImage lines = paint([&](QPainter& p) { DrawTrendStrokes(p, steps, color); });
    const QRect visible = clip.isNull() ? QRect(QPoint(0, 0), size) : clip;
    auto at = [&](int x, int y) { return lines.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    for (const QLineF& l : steps.steps) {
        for (const QPointF& end : {l.p1(), l.p2()}) {
            const QPoint px(static_cast<int>(std::floor(end.x())), static_cast<int>(std::floor(end.y())));
            if (visible.contains(px))
                QCOMPARE(at(px.x(), px.y()), color);
        }
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (at(x, y) != color)
                continue;
            QVERIFY2(visible.contains(x, y), qPrintable(QStringLiteral("outside the clip: %1,%2").arg(x).arg(y)));
            double nearest = 1e9;
            for (const QLineF& l : steps.steps) {
                const QPointF d = l.p2() - l.p1();
                const QPointF c(x + 0.5, y + 0.5);
                const double t = std::clamp(QPointF::dotProduct(c - l.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
                const QPointF q = l.p1() + d * t;
                nearest = std::min(nearest, std::hypot(q.x() - c.x(), q.y() - c.y()));
            }
            QVERIFY2(nearest <= 1.5, qPrintable(QStringLiteral("stray pixel %1,%2").arg(x).arg(y)));
        }
}

// Home shows the whole range from the lists as from the plot (a menu item
// with its shortcut); Space ticks a channel from any column of its row; F1
// opens the guide at the Trend window's section.
void TestTrend::keysWorkWhereverTheFocusIs() {
    Archive a;
    auto trend = OpenTrend(a, {5});
    frmTrend& w = *trend;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QCPRange whole = w.timeRange();
    QAction* item = w.findChild<QAction*>(QStringLiteral("mnuResetView"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_Home));
    for (QWidget* focus : {static_cast<QWidget*>(w.channelList()), static_cast<QWidget*>(w.fileList())}) {
        w.zoomBy(0.5);
        QVERIFY(w.timeRange().size() < whole.size());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Home);
        QCOMPARE(w.timeRange().lower, whole.lower);
        QCOMPARE(w.timeRange().upper, whole.upper);
    }

    // Space in the Description column ticks the row's channel, and again
    // unticks it.
    QTreeWidget* list = w.channelList();
    list->setFocus();
    QTreeWidgetItem* six = ChannelItem(&w, QStringLiteral("6"));
    list->setCurrentItem(six, 1);
    QTest::keyClick(list, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(w.tickedChannels(), (std::vector<int>{5, 6}));
    QTest::keyClick(list, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(w.tickedChannels(), (std::vector<int>{5}));
    list->setCurrentItem(six, 0);
    QTest::keyClick(list, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(w.tickedChannels(), (std::vector<int>{5, 6}));

    // F1: the guide beside the program, at the Trend window's section.
    QTest::keyClick(list, Qt::Key_F1);
    const QString guide = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PellwinGuide.html"));
    QVERIFY(!a.s.platform.guidesTried.isEmpty());
    QCOMPARE(a.s.platform.guidesTried.last(), guide + QStringLiteral("#trend"));
    // Not found: said so.
    QCOMPARE(a.s.platform.texts().last(), QStringLiteral("The user guide %1 could not be opened.").arg(QDir::toNativeSeparators(guide)));
}

// The cross-hair's readout stands beside its line, so that the values it
// reads stay in sight: right of the line, or left of it near the right edge.
void TestTrend::readoutStandsBesideTheCrossHair() {
    Archive a;
    auto trend = OpenTrend(a, {5, 6});
    frmTrend& w = *trend;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCPItemText* readout = nullptr;
    for (int i = 0; i < w.plot()->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(w.plot()->item(i)))
            readout = text;
    QVERIFY(readout);
    const QCPRange whole = w.timeRange();
    for (double at : {whole.lower + whole.size() * 0.05, whole.lower + whole.size() * 0.5, whole.upper - whole.size() * 0.02}) {
        w.showCrossHair(at);
        w.plot()->replot();
        const double x = w.plot()->xAxis->coordToPixel(std::round(at / 60.0) * 60.0);
        const QRectF box(readout->topLeft->pixelPosition(), readout->bottomRight->pixelPosition());
        QVERIFY2(box.width() > 20, qPrintable(QString::number(box.width())));
        QVERIFY2(x < box.left() - 2 || x > box.right() + 2,
                 qPrintable(QStringLiteral("line at %1, box %2..%3").arg(x).arg(box.left()).arg(box.right())));
        QVERIFY(w.plot()->axisRect()->rect().contains(box.toRect()));
    }
}

// A time tick at the plot's left edge, with no value axis beside it: its
// label is moved in from the picture's edge, not cut by it.
void TestTrend::timeLabelsAtThePicturesEdgesAreDrawnWhole() {
    Archive a;
    auto w = OpenTrend(a, {});
    const TrendScene scene = w->sceneAt(QSize(700, 300));
    QVERIFY(!scene.timeTicks.empty());
    const TrendSceneTick& first = scene.timeTicks.front();
    QCOMPARE(first.at, static_cast<double>(kMay24_2001));
    const QFontMetricsF fm(scene.font);
    const double dateWidth = fm.horizontalAdvance(QStringLiteral("2001-05-24"));
    QVERIFY(scene.timeToX(first.at) < dateWidth / 2); // centred, it would stick out
    // The ink of the date row, from the picture's left edge: one run as
    // wide as the text.
    const QImage image = RenderTrendScene(scene);
    const int top = static_cast<int>(scene.plot.bottom() + 5 + fm.height());
    int left = -1, right = -1;
    for (int x = 0; x < static_cast<int>(dateWidth) + 20; ++x)
        for (int y = top; y < top + static_cast<int>(fm.height()); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                if (left < 0)
                    left = x;
                right = x;
            }
    QVERIFY(left >= 0);
    QVERIFY2(right - left + 1 >= dateWidth - 3, qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(dateWidth)));
}

QTEST_MAIN(TestTrend)
#include "test_trend.moc"
