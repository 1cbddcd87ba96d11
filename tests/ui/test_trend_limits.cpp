// The Trend window with a limits file: the limit lines on the value axes
// (View > Show Limits), in the window and in the saved pictures, the "Limit
// crossings" list against pellwin-cli check, a double-click on a crossing
// zooming to it, the list's rows copied as text and exported as check's
// CSV, and the limit labels in their own margin. Without a limits file
// neither the menu item nor the list exists.
#include "FixedZone.h"
#include "LimitLook.h"
#include "TrendCrossings.h"
#include "TrendPainter.h"
#include "TrendStatistics.h"
#include "UiFixtures.h"
#include "frmTrend.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QDateTime>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace pellwin;

namespace {

// Channel 5 (0.5 x + 5 V) and 6 (0.5 x + 6 V) have limits, channel 30 hex
// (x + 48 mA) has none.
const QByteArray kLimits = "A 5 -    -  40 50\n"
                           "A 6 10   20 -  -  2\n";

// Two files at 60 s, channels 5, 6 and 30: channel 5 rises by 1 V a record
// from 5 V (yellow high from 41 V, red high from 51 V), channel 6 dips below
// its limits in the middle of each file. The second file starts two hours
// after the first ends, a gap that ends every run.
struct Archive {
    Program s{true, kLimits};
    QStringList paths;
    Archive() {
        for (int i = 0; i < 2; ++i) {
            WodContent c;
            c.start = kMay24_2001 + i * 3 * 3600;
            c.channels = {5, 6, 0x30};
            c.records = 60;
            c.sample = [i](int k, int j) {
                if (j == 1)
                    return static_cast<std::int16_t>(2 * (k + 10 * i));
                if (j == 2) // 6 + 0.5 x: 46 V, but 8 V for records 20 to 24 and 16 V for record 25
                    return static_cast<std::int16_t>(k >= 20 && k < 25 ? 4 : k == 25 ? 20 : 80);
                return static_cast<std::int16_t>(k);
            };
            paths << s.wod(QStringLiteral("f%1.wod").arg(i), c);
        }
    }
};

std::unique_ptr<frmTrend> OpenTrend(Archive& a, std::initializer_list<int> channels) {
    auto w = std::make_unique<frmTrend>(a.s.session(), a.s.platform);
    w->resize(1000, 700);
    w->addFiles(a.paths);
    for (int c : channels)
        w->setChannelTicked(c, true);
    QCoreApplication::processEvents(); // the redraw and check that the ticks queued
    return w;
}

QAction* Action(const QObject* window, const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

// The whole standard output of pellwin-cli check, and its exit status.
std::pair<QByteArray, int> CheckOutput(const Archive& a, const QStringList& arguments) {
    QProcess cli;
    cli.start(QString::fromUtf8(PELLWIN_CLI_EXE),
              QStringList{QStringLiteral("--coefficients"), a.s.path(QStringLiteral("rudcoefx")), QStringLiteral("--limits"),
                          a.s.path(QStringLiteral("rudlimits")), QStringLiteral("check")} +
                  arguments + a.paths);
    if (!cli.waitForFinished(60000))
        return {"pellwin-cli did not finish", -1};
    return {cli.readAllStandardOutput(), cli.exitCode()};
}

// The rows of pellwin-cli check (without its header) for these files.
QStringList CheckRows(const Archive& a, const QStringList& arguments) {
    QStringList rows = QString::fromUtf8(CheckOutput(a, arguments).first).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst();
    return rows;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

QStringList ListRows(const frmTrend& w) {
    QStringList rows;
    for (int r = 0; r < w.crossings()->list()->topLevelItemCount(); ++r)
        rows << w.crossings()->rowTexts(r).join(QLatin1Char(','));
    return rows;
}

// The pixels of row y of the plot area that are of the limit colour, also
// where antialiasing blends it with the white behind.
int ColouredPixels(const QImage& image, const QRectF& plot, int y, LimitState state) {
    int count = 0;
    for (int x = static_cast<int>(plot.left()) + 2; x < static_cast<int>(plot.right()) - 2; ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool yellow = c.red() > 200 && c.green() > 150 && c.blue() < 170 && c.red() - c.blue() > 80;
        const bool red = c.red() > 150 && c.green() < 160 && c.blue() < 160 && c.red() - c.green() > 60;
        count += IsRed(state) ? red : yellow;
    }
    return count;
}

// The most pixels of the limit colour in one row near `value` of `axis`.
int LimitLinePixels(const QImage& image, const TrendScene& scene, std::size_t axis, double value, LimitState state) {
    const int y = static_cast<int>(std::lround(scene.valueToY(axis, value)));
    int most = 0;
    for (int dy = -1; dy <= 1; ++dy)
        most = std::max(most, ColouredPixels(image, scene.plot, y + dy, state));
    return most;
}

} // namespace

class TestTrendLimits : public QObject {
    Q_OBJECT
private slots:
    void withoutALimitsFileThereIsNoMenuItemAndNoList();
    void crossingsListHoldsTheRowsOfTheCheckCommand();
    void limitLinesAreDrawnWhenShownAndSavedAsShown();
    void savedPictureWithLimitsIsTheCliPicture();
    void doubleClickZoomsToTheRunWithAMargin();
    void ctrlCCopiesTheSelectedRowsAsTextInTheWindowsZone();
    void exportCrossingsWritesTheCsvOfTheCheckCommand();
    void limitLabelsStandInTheMarginWithoutOverlapping();
    void aLimitAtTheEndOfAFittedAxisStaysOffTheFrame();
    void atItsFirstSizeThePlotTakesMostOfTheWindow();
    void withoutFilesTheListLegendAndStatisticsAreEmpty();
};

void TestTrendLimits::withoutALimitsFileThereIsNoMenuItemAndNoList() {
    Program s;
    frmTrend w(s.session(), s.platform);
    WodContent c;
    c.channels = {5};
    c.records = 60;
    w.addFiles({s.wod(QStringLiteral("f.wod"), c)});
    w.setChannelTicked(5, true);
    QCoreApplication::processEvents();
    QVERIFY(!Action(&w, "mnuShowLimits"));
    QVERIFY(!Action(&w, "mnuCrossings"));
    QVERIFY(!w.findChild<QDockWidget*>());
    QVERIFY(!w.crossings());
    QCOMPARE(w.scene().axes.size(), 1u);
    QVERIFY(w.scene().axes[0].guides.empty());
}

void TestTrendLimits::crossingsListHoldsTheRowsOfTheCheckCommand() {
    Archive a;
    auto w = OpenTrend(a, {5, 0x30});
    QTreeWidget* list = w->crossings()->list();
    QCOMPARE(list->accessibleName(), QStringLiteral("Limit crossings"));
    QVERIFY(!list->accessibleDescription().isEmpty());
    QCOMPARE(list->columnCount(), 8);

    // The ticked channels with limits: 5 only.
    const QStringList five = CheckRows(a, {QStringLiteral("--channels"), QStringLiteral("5")});
    QCOMPARE(five.size(), 4); // yellow then red high, in each file
    QCOMPARE(ListRows(*w), five);
    QVERIFY2(five[0].startsWith(QStringLiteral("5,A Chan 5,V,yellow-high,2001-05-24T00:36:00Z,2001-05-24T00:45:00Z,10,50")),
             qPrintable(five[0]));

    // Ticking channel 6 adds its runs: the five-record red-low one of each
    // file; its one-record yellow one is shorter than its persistence.
    w->setChannelTicked(6, true);
    QCoreApplication::processEvents();
    const QStringList both = CheckRows(a, {QStringLiteral("--channels"), QStringLiteral("5,6")});
    QCOMPARE(both.size(), 6);
    QCOMPARE(ListRows(*w), both);
    QCOMPARE(ListRows(*w), CheckRows(a, {})); // every channel with limits is ticked

    // Fewer files, fewer rows; unticked, none.
    w->removeFiles({1});
    QCOMPARE(ListRows(*w), CheckRows(a, {QStringLiteral("--channels"), QStringLiteral("5,6"), QStringLiteral("--to"),
                                         QStringLiteral("2001-05-24T01:00:00Z")}));
    w->setChannelTicked(5, false);
    w->setChannelTicked(6, false);
    QCoreApplication::processEvents();
    QCOMPARE(list->topLevelItemCount(), 0);

    // Another payload has no limits here: nothing to list.
    w->setChannelTicked(5, true);
    QCoreApplication::processEvents();
    QVERIFY(list->topLevelItemCount() > 0);
    a.s.session().setPayload(Payload::B);
    QCOMPARE(list->topLevelItemCount(), 0);
    a.s.session().setPayload(Payload::A);
    w->setChannelTicked(5, true);
    QCOMPARE(list->topLevelItemCount(), 2);
    w->removeAllFiles();
    QCOMPARE(list->topLevelItemCount(), 0);
}

void TestTrendLimits::limitLinesAreDrawnWhenShownAndSavedAsShown() {
    Archive a;
    auto w = OpenTrend(a, {5, 0x30});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QAction* item = Action(w.get(), "mnuShowLimits");
    QVERIFY(item && item->isCheckable() && item->isChecked());
    QVERIFY(w->limitsShown());

    // Channel 5's two limits on its axis (the first, V); none on the mA one.
    const TrendScene& scene = w->scene();
    QCOMPARE(scene.axes.size(), 2u);
    const auto& guides = scene.axes[0].guides;
    QCOMPARE(guides.size(), 2u);
    QCOMPARE(guides[0].value, 40.0);
    QCOMPARE(guides[0].color, LimitColor(LimitState::YellowHigh));
    QCOMPARE(guides[1].value, 50.0);
    QCOMPARE(guides[1].color, LimitColor(LimitState::RedHigh));
    QVERIFY(scene.axes[1].guides.empty());

    // Dashed lines at their values: in the window's plot and in the saved
    // picture, many pixels of the row and not all of them.
    const QImage shown = w->plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage saved = QImage::fromData(w->pictureBytes(QStringLiteral("png"))).convertToFormat(QImage::Format_RGB32);
    const int width = static_cast<int>(scene.plot.width());
    for (const QImage* image : {&shown, &saved}) {
        for (const auto& [value, state] : {std::pair{40.0, LimitState::YellowHigh}, std::pair{50.0, LimitState::RedHigh}}) {
            const int pixels = LimitLinePixels(*image, scene, 0, value, state);
            QVERIFY2(pixels > width / 4 && pixels < width * 9 / 10, qPrintable(QString::number(pixels)));
        }
        // Half way between them: no line.
        QVERIFY(LimitLinePixels(*image, scene, 0, 45.0, LimitState::YellowHigh) < width / 10);
    }

    // Off: no guides, no lines, in the window and the picture; the axes stay.
    const auto axisRange = std::make_pair(scene.axes[0].lower, scene.axes[0].upper);
    item->trigger();
    QVERIFY(!w->limitsShown());
    QVERIFY(w->scene().axes[0].guides.empty());
    QCOMPARE(std::make_pair(w->scene().axes[0].lower, w->scene().axes[0].upper), axisRange);
    const QImage hidden = w->plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage savedHidden =
        QImage::fromData(w->pictureBytes(QStringLiteral("png"))).convertToFormat(QImage::Format_RGB32);
    for (const QImage* image : {&hidden, &savedHidden}) {
        QVERIFY(LimitLinePixels(*image, w->scene(), 0, 40.0, LimitState::YellowHigh) < width / 10);
        QVERIFY(LimitLinePixels(*image, w->scene(), 0, 50.0, LimitState::RedHigh) < width / 10);
    }
    // The list stays: it is about the data, not the picture.
    QCOMPARE(w->crossings()->list()->topLevelItemCount(), 4);
}

// With the same limits file, the window's saved picture with its limit
// lines is pellwin-cli trend's with --limits.
void TestTrendLimits::savedPictureWithLimitsIsTheCliPicture() {
    Archive a;
    auto w = OpenTrend(a, {5, 6});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const std::int64_t from = kMay24_2001 + 600, to = kMay24_2001 + 4 * 3600;
    w->setTimeRange(static_cast<double>(from), static_cast<double>(to));
    const QByteArray saved = w->pictureBytes(QStringLiteral("png"));
    auto iso = [](std::int64_t t) {
        return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    };
    const QString drawn = a.s.path(QStringLiteral("cli.png"));
    QProcess cli;
    cli.start(QString::fromUtf8(PELLWIN_CLI_EXE),
              QStringList{QStringLiteral("--coefficients"), a.s.path(QStringLiteral("rudcoefx")),
                          QStringLiteral("--limits"), a.s.path(QStringLiteral("rudlimits")), QStringLiteral("trend"),
                          QStringLiteral("--channel"), QStringLiteral("5"), QStringLiteral("--channel"),
                          QStringLiteral("6"), QStringLiteral("--from"), iso(from), QStringLiteral("--to"), iso(to),
                          QStringLiteral("--png"), drawn, QStringLiteral("--size"),
                          QStringLiteral("%1x%2").arg(w->plot()->width()).arg(w->plot()->height())} +
                  a.paths);
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QImage fromWindow = QImage::fromData(saved).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(fromWindow, QImage(drawn).convertToFormat(QImage::Format_RGB32));
    QVERIFY(!w->scene().axes[0].guides.empty());
}

void TestTrendLimits::doubleClickZoomsToTheRunWithAMargin() {
    Archive a;
    auto w = OpenTrend(a, {5});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTreeWidget* list = w->crossings()->list();
    QCOMPARE(list->topLevelItemCount(), 4);
    const auto check = [&](int row, double from, double to) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        // As a mouse gives it: a click, then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->timeRange().lower, from);
        QCOMPARE(w->timeRange().upper, to);
    };
    // 00:36 to 00:45, nine minutes: a tenth is less than three intervals.
    check(0, kMay24_2001 + 36 * 60 - 180, kMay24_2001 + 45 * 60 + 180);
    // The red run of the first file, 00:46 to 00:59: the same least margin.
    check(1, kMay24_2001 + 46 * 60 - 180, kMay24_2001 + 59 * 60 + 180);
    // A long run gets a tenth of its length.
    const auto [from, to] = CrossingViewRange(1000, 21000, 60);
    QCOMPARE(from, -1000.0);
    QCOMPARE(to, 23000.0);
}

// Ctrl+C in the list gives its selected rows, not the plot's picture; the
// times are those the list shows, in the zone of the time axis.
void TestTrendLimits::ctrlCCopiesTheSelectedRowsAsTextInTheWindowsZone() {
    test::FixedZone zone("XYZ-2"); // two hours east of UTC
    Archive a;
    auto w = OpenTrend(a, {5, 6});
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTreeWidget* list = w->crossings()->list();
    QCOMPARE(list->topLevelItemCount(), 6);
    list->setFocus();
    QApplication::clipboard()->clear();
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString header = QStringLiteral("Chan\tDescription\tUnits\tState\tStart\tEnd\tRecords\tExtreme\n");
    const auto row = [&](int r) { return w->crossings()->rowTexts(r).join(QLatin1Char('\t')) + QLatin1Char('\n'); };
    QVERIFY(QApplication::clipboard()->image().isNull());
    QCOMPARE(QApplication::clipboard()->text(), header + row(0) + row(2));
    QCOMPARE(row(0), QStringLiteral("6\tA Chan 6\tV\tred-low\t2001-05-24T00:20:00Z\t2001-05-24T00:24:00Z\t5\t8\n"));

    // In local time the list, and so the copy, show the local clock.
    w->setTimeZone(TimeZoneChoice::Local);
    QCOMPARE(row(0),
             QStringLiteral("6\tA Chan 6\tV\tred-low\t2001-05-24T02:20:00+02:00\t2001-05-24T02:24:00+02:00\t5\t8\n"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), header + row(0) + row(2));

    // Elsewhere in the window Ctrl+C still copies the picture.
    w->plot()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(w->plot(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QApplication::clipboard()->image().isNull());
}

// File > Export Crossings writes what pellwin-cli check writes for the same
// files, channels and range, byte for byte, through a safe save.
void TestTrendLimits::exportCrossingsWritesTheCsvOfTheCheckCommand() {
    Archive a;
    auto w = OpenTrend(a, {5, 6, 0x30});
    QAction* item = Action(w.get(), "mnuExportCrossings");
    QVERIFY(item);
    const QString csv = a.s.path(QStringLiteral("crossings.csv"));
    a.s.platform.nextSavePath = csv;
    item->trigger();
    const auto [whole, status] = CheckOutput(a, {QStringLiteral("--channels"), QStringLiteral("5,6")});
    QCOMPARE(status, 3);
    QVERIFY(whole.count("\r\n") == 7);
    QCOMPARE(FileBytes(csv), whole);

    // The visible range only, as check's --from and --to.
    w->setTimeRange(static_cast<double>(kMay24_2001 + 40 * 60), static_cast<double>(kMay24_2001 + 4 * 3600) + 0.5);
    QVERIFY(w->exportCrossings(csv));
    const auto [part, partStatus] =
        CheckOutput(a, {QStringLiteral("--channels"), QStringLiteral("5,6"), QStringLiteral("--from"),
                        QStringLiteral("2001-05-24T00:40:00Z"), QStringLiteral("--to"), QStringLiteral("2001-05-24T04:00:00Z")});
    QCOMPARE(FileBytes(csv), part);
    QVERIFY(part != whole);

    // A folder of that name is not written over, and says so.
    const int boxes = static_cast<int>(a.s.platform.shown.size());
    QVERIFY(!w->exportCrossings(a.s.path(QString())));
    QCOMPARE(static_cast<int>(a.s.platform.shown.size()), boxes + 1);
    // Nothing ticked with limits: said before any file is asked for.
    w->setChannelTicked(5, false);
    w->setChannelTicked(6, false);
    QCoreApplication::processEvents();
    a.s.platform.nextSavePath = a.s.path(QStringLiteral("other.csv"));
    item->trigger();
    QVERIFY(!QFile::exists(a.s.path(QStringLiteral("other.csv"))));
    QCOMPARE(a.s.platform.texts().last(), QStringLiteral("No ticked channel has limits."));
}

// Limits close together on one axis and on another: their labels stand
// right of the plot, one under another, none over another or over the
// plot where the data are drawn; the picture has their text there.
void TestTrendLimits::limitLabelsStandInTheMarginWithoutOverlapping() {
    Program s{true, "A 5 -  -   40 40.5\nA 6 -  -   40.2 40.7\nA 30 -  -  100 101\n"};
    WodContent c;
    c.channels = {5, 6, 0x30};
    c.records = 60;
    c.sample = [](int k, int j) { return static_cast<std::int16_t>(j == 3 ? 40 + k : 70 + k % 10); };
    auto w = std::make_unique<frmTrend>(s.session(), s.platform);
    w->resize(900, 600);
    w->addFiles({s.wod(QStringLiteral("f.wod"), c)});
    for (int ch : {5, 6, 0x30})
        w->setChannelTicked(ch, true);
    QCoreApplication::processEvents();
    const TrendScene scene = w->sceneAt(QSize(900, 500));
    std::vector<QRectF> boxes;
    for (const TrendSceneAxis& axis : scene.axes)
        for (const TrendSceneGuide& guide : axis.guides)
            if (!guide.labelBox.isEmpty())
                boxes.push_back(guide.labelBox);
    QCOMPARE(boxes.size(), 6u);
    const QImage image = RenderTrendScene(scene);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QVERIFY2(!boxes[i].intersects(scene.plot), qPrintable(QStringLiteral("label %1 over the plot").arg(i)));
        for (const TrendSceneAxis& axis : scene.axes)
            QVERIFY(!boxes[i].intersects(axis.band(scene.plot)));
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(QStringLiteral("labels %1 and %2").arg(i).arg(j)));
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(scene.size)).contains(boxes[i]));
        // Its text is drawn there.
        int ink = 0;
        const QRect r = boxes[i].toAlignedRect() & image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += image.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY2(ink > 5, qPrintable(QStringLiteral("label %1 has %2 pixels").arg(i).arg(ink)));
    }
}

// A limit at the very end of an axis fitted to the values would lie on the
// frame's line: the axis makes room for it.
void TestTrendLimits::aLimitAtTheEndOfAFittedAxisStaysOffTheFrame() {
    // Channel 5 holds 7.5 V throughout: fitted to 6.5 .. 8.5 V, with
    // limits at both ends.
    Program s{true, "A 5 6.5 - - 8.5\n"};
    WodContent c;
    c.channels = {5};
    c.records = 30;
    c.sample = [](int, int) { return static_cast<std::int16_t>(5); };
    frmTrend w(s.session(), s.platform);
    w.addFiles({s.wod(QStringLiteral("f.wod"), c)});
    w.setChannelTicked(5, true);
    QCoreApplication::processEvents();
    const TrendScene scene = w.sceneAt(QSize(800, 400));
    QCOMPARE(scene.axes.size(), 1u);
    QCOMPARE(scene.axes[0].guides.size(), 2u);
    for (const TrendSceneGuide& guide : scene.axes[0].guides) {
        const double y = scene.valueToY(0, guide.value);
        QVERIFY2(y > scene.plot.top() + 3 && y < scene.plot.bottom() - 3, qPrintable(QString::number(guide.value)));
    }
}

// A new window at its own size: the crossings list under the plot takes a
// small part of the height, the plot most of it.
void TestTrendLimits::atItsFirstSizeThePlotTakesMostOfTheWindow() {
    Archive a;
    frmTrend w(a.s.session(), a.s.platform);
    w.addFiles(a.paths);
    w.setChannelTicked(5, true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    QVERIFY2(w.crossings()->height() < w.height() / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(w.crossings()->height()).arg(w.height())));
    QVERIFY2(w.plot()->height() > w.height() / 2, qPrintable(QStringLiteral("%1 of %2").arg(w.plot()->height()).arg(w.height())));
    QVERIFY(w.plot()->width() > w.width() * 2 / 3);
}

void TestTrendLimits::withoutFilesTheListLegendAndStatisticsAreEmpty() {
    Archive a;
    const std::pair<const char*, std::function<void(frmTrend&)>> removals[] = {
        {"Remove All Files", [](frmTrend& w) { w.removeAllFiles(); }},
        {"each file removed", [](frmTrend& w) {
             w.removeFiles({0});
             w.removeFiles({0});
         }},
    };
    for (const auto& [how, remove] : removals) {
        auto w = OpenTrend(a, {5});
        w->setStatisticsShown(true);
        auto* summary = Child<QLabel>(w->crossings(), "lblCrossings");
        QVERIFY2(!summary->text().isEmpty(), how);
        QVERIFY2(!w->scene().legend.empty(), how);
        QCOMPARE(w->statisticsPane()->rowCount(), 1);
        remove(*w);
        QVERIFY2(w->trend().files().empty(), how);
        QCOMPARE(w->crossings()->list()->topLevelItemCount(), 0);
        QVERIFY2(summary->text().isEmpty(), qPrintable(summary->text()));
        QVERIFY2(w->scene().legend.empty(), how);
        QCOMPARE(w->statisticsPane()->rowCount(), 0);
    }
}

QTEST_MAIN(TestTrendLimits)
#include "test_trend_limits.moc"
