// The graph window: load step, Build Graph, Clear Graph, the grid check
// boxes and refilling the lists after a new file.
#include "ScriptedPlatform.h"
#include "UiFixtures.h"
#include "frmGraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pellwin;
using namespace Qt::StringLiterals;

namespace {

// Shared data with payload A selected and a loaded file of three positions
// (channels 5, 6 and 7) and four records. Channel n converts as 0.1 * x,
// and is described as "DESC n" in "UNIT n".
std::unique_ptr<ModGlobal> MakeData() {
    auto g = std::make_unique<ModGlobal>();
    g->coeffLoaded = true;
    g->selectedPayload = "A";
    for (int n = 0; n < kCoefACount; ++n) {
        CoeffRec& r = g->CoefA[static_cast<std::size_t>(n)];
        r.Chan = ChannelText(n);
        r.Desc = "DESC " + ChannelText(n);
        r.Units = "UNIT " + ChannelText(n);
        r.b = 0.1;
    }
    g->numChannels = 3;
    g->ChanList[1] = "5";
    g->ChanList[2] = "6";
    g->ChanList[3] = "7";
    // Each row is one record and each column one position, so channel 5 at position 1 reads 52,
    // 100, 150 and 179, which convert to 5.2, 10, 15 and 17.9.
    const std::int16_t raw[4][3] = {{52, 100, -20}, {100, 120, -30}, {150, 140, -40}, {179, 160, -50}};
    std::vector<std::uint8_t> bytes;
    for (const auto& rec : raw)
        for (std::int16_t x : rec) {
            // Values are stored as little-endian 16-bit two's complement: -20 becomes 0xFFEC and
            // is pushed as 0xEC, then 0xFF.
            const auto u = static_cast<std::uint16_t>(x);
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    // The buffer holds 24 bytes: 6 per record (three positions of two bytes each) times four
    // records.
    g->Records.adopt(6, std::move(bytes), 4);
    g->recordCount = 4;
    // With a 60-second interval, the build test expects the last time label 4 × 60 seconds after
    // the first.
    g->collInterval = 60;
    g->startTime = 37035.0 + (9 * 60 + 5) / 1440.0; // 24 May 2001 09:05
    g->dataLoaded = true;
    return g;
}

QString Text(QWidget* w, const QString& name) {
    return Child<QLabel>(w, name)->text();
}

// A graph window over the shared data, with the platform its messages go to.
struct GraphWindow {
    // Member order matters: g is built before session, which takes a reference to *g, and w is
    // built after session and platform, which it is given. Destruction runs in reverse, so the
    // window goes before the data it reads.
    std::unique_ptr<ModGlobal> g;
    Session session;
    ScriptedPlatform platform;
    std::unique_ptr<frmGraph> w;
    // The plot widget is looked up once by object name; it is a child of w and goes with it.
    GraphBox* box;

    explicit GraphWindow(std::unique_ptr<ModGlobal> data = MakeData())
        : g(std::move(data)), session(*g), w(frmGraph::create(session, platform)), box(Child<GraphBox>(w.get(), "picGraphBox")) {}

    // Returns false if the window is not exposed in time; tests that grab pixels or read geometry
    // call this first.
    bool show() {
        w->show();
        return QTest::qWaitForWindowExposed(w.get());
    }
    // Slot lists are named cmbLine_0 to cmbLine_4, so list(i) is slot i.
    QComboBox* list(int slot) const { return Child<QComboBox>(w.get(), QStringLiteral("cmbLine_%1").arg(slot)); }
    QPushButton* button(const char* name) const { return Child<QPushButton>(w.get(), name); }
    QString text(const QString& label) const { return Text(w.get(), label); }
};

// Pixels of the plot box close to a colour.
int PixelsNear(const QImage& image, const QColor& c) {
    // Counts pixels whose red, green and blue each differ from c by less than 40: (230, 20, 10)
    // counts as red, (200, 0, 0) does not.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                ++n;
        }
    return n;
}

// Is the plot box white around a column (or row) of pixels, away from the
// lines of the other direction? A grid line one pixel either side counts.
bool WhiteAround(GraphBox* box, double at, bool column) {
    // Each call grabs a fresh image, so the result reflects the grid state after the last checkbox
    // click.
    const QImage image = box->grab().toImage();
    const QRectF plot = box->plotRect();
    // The sampled point sits one eighth of the way into the plot in the other direction, away from
    // the half and quarter positions the grid test probes.
    const int across = static_cast<int>(column ? plot.top() + plot.height() / 8 : plot.left() + plot.width() / 8);
    // Three pixels are sampled, at-1 to at+1, and any one that is not pure white makes the result
    // false; a fractional at is truncated first, so 120.7 samples 119, 120 and 121.
    for (int line = static_cast<int>(at) - 1; line <= static_cast<int>(at) + 1; ++line)
        if (image.pixelColor(column ? line : across, column ? across : line) != QColor(Qt::white))
            return false;
    return true;
}

// A column means a vertical grid line at x, a row a horizontal one at y.
bool ColumnIsWhite(GraphBox* box, double x) { return WhiteAround(box, x, true); }
bool RowIsWhite(GraphBox* box, double y) { return WhiteAround(box, y, false); }

} // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A default ModGlobal has no data loaded, so create refuses: it returns null, shows exactly
    // one message, and leaves no frmGraph among the top-level widgets.
    void withoutDataShowsMessageAndNoWindow() {
        ModGlobal g;
        ScriptedPlatform platform;
        const Session session(g);
        QCOMPARE(frmGraph::create(session, platform), nullptr);
        QCOMPARE(platform.shown.size(), std::size_t(1));
        QCOMPARE(platform.shown[0].message,
                 (Message{"No Telemetry Data File had been loaded.", "No Data Available", Buttons::Ok, Icon::None}));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmGraph*>(w));
    }

    void loadStepFillsListsWithNothingChosen() {
        auto g = MakeData();
        ScriptedPlatform platform;
        const Session session(*g);
        // The window deletes itself on close, hence QPointer; this test never closes it, so it
        // deletes it at the end.
        QPointer<frmGraph> w = frmGraph::create(session, platform);
        QVERIFY(w);
        QVERIFY(platform.shown.empty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Rudak WOD Graph"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        // All five slots list the same three channels in position order, 5 at index 0 and 7 at
        // index 2, with no current item, so no slot is drawn until a choice is made.
        for (int i = 0; i < 5; ++i) {
            auto* list = Child<QComboBox>(w, QStringLiteral("cmbLine_%1").arg(i));
            QVERIFY(!list->isEditable());
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->itemText(0), QStringLiteral("5"));
            QCOMPARE(list->itemText(2), QStringLiteral("7"));
            QCOMPARE(list->currentIndex(), -1);
            QCOMPARE(list->currentText(), QString());
            QCOMPARE(list->toolTip(), QStringLiteral("Select Channel for Line %1").arg(i + 1));
            QCOMPARE(Text(w, QStringLiteral("lblGph1_%1").arg(i)), QStringLiteral("Line %1").arg(i + 1));
            QCOMPARE(Text(w, QStringLiteral("lblCnl_%1").arg(i)), QString());
            QCOMPARE(Text(w, QStringLiteral("lblY_%1").arg(i)), QString());
            QCOMPARE(Text(w, QStringLiteral("lblX_%1").arg(i)), QString());
        }
        // Both grid check boxes start checked.
        QVERIFY(Child<QCheckBox>(w, QStringLiteral("chkX"))->isChecked());
        QVERIFY(Child<QCheckBox>(w, QStringLiteral("chkY"))->isChecked());
        QCOMPARE(Child<QPushButton>(w, QStringLiteral("cmdView"))->text(), QStringLiteral("Build Graph"));
        QCOMPARE(Child<QPushButton>(w, QStringLiteral("cmdClear"))->text(), QStringLiteral("Clear Graph"));
        // Only the first and last time labels are checked for tooltips here.
        QCOMPARE(Child<QLabel>(w, QStringLiteral("lblX_0"))->toolTip(), QStringLiteral("Start Time of WOD Data File"));
        QCOMPARE(Child<QLabel>(w, QStringLiteral("lblX_4"))->toolTip(), QStringLiteral("End Time of WOD Data"));
        delete w;
    }

    void buildFillsLabelsAndDrawsOnlyChosenSlots() {
        GraphWindow f;
        QVERIFY(f.show());
        // The unbuilt plot is the baseline: it must hold no near-red pixels before the build.
        const QImage empty = f.box->grab().toImage();
        QCOMPARE(PixelsNear(empty, QColor(255, 0, 0)), 0);

        // Only this slot is chosen; index 0 of its list is position 1.
        f.list(1)->setCurrentIndex(0); // position 1, channel 5
        QTest::mouseClick(f.button("cmdView"), Qt::LeftButton);

        // A successful build shows no message.
        QVERIFY(f.platform.shown.empty());
        QCOMPARE(f.text(u"lblCnl_1"_s), QStringLiteral("DESC 5"));
        QCOMPARE(f.text(u"lblUnits_1"_s), QStringLiteral("UNIT 5"));
        for (int i : {0, 2, 3, 4}) {
            QCOMPARE(f.text(u"lblCnl_%1"_s.arg(i)), QString());
            QCOMPARE(f.text(u"lblUnits_%1"_s.arg(i)), QString());
        }
        // Value labels run bottom to top, lblY_0 lowest, from 5 to 18 in steps of 3.25; 8.25 shows
        // as 8.3 and 14.75 as 14.8.
        const QStringList values{u"5"_s, u"8.3"_s, u"11.5"_s, u"14.8"_s, u"18"_s};
        // Only the first and last time labels carry the date; the labels step one minute apart,
        // 240 seconds of data over four gaps.
        const QStringList times{u"24.05.2001- 09:05"_s, u"09:06"_s, u"09:07"_s, u"09:08"_s, u"24.05.2001- 09:09"_s};
        for (int m = 0; m < 5; ++m) {
            QCOMPARE(f.text(u"lblY_%1"_s.arg(m)), values[m]);
            QCOMPARE(f.text(u"lblX_%1"_s.arg(m)), times[m]);
        }
        // Four records give three segments for the one chosen slot.
        QCOMPARE(f.box->segmentCount(), 3);
        const QImage drawn = f.box->grab().toImage();
        // The chosen slot draws many near-red pixels, and no near-blue pixel appears anywhere.
        QVERIFY(PixelsNear(drawn, QColor(255, 0, 0)) > 50);
        QCOMPARE(PixelsNear(drawn, QColor(0, 0, 255)), 0);
    }

    // A second slot and a second build: the new build clears the plot first,
    // and labels of slots that no longer take part keep their texts.
    void longValueLabelsShowWhole_data() {
        QTest::addColumn<double>("constant"); // added to channel 5's calibration
        QTest::addColumn<QString>("longest");
        // Each expected longest text is the value written out in full digits, not in exponent
        // form.
        QTest::newRow("1E+15 at the top") << 1e15 << QStringLiteral("999999986991105");
        QTest::newRow("-1E+15 at the bottom") << -1e15 << QStringLiteral("-999999986991104");
        QTest::newRow("usual values") << 0.0 << QStringLiteral("18");
    }

    void longValueLabelsShowWhole() {
        // Every value label shows its whole text, left of the plot, and the
        // plot stays inside the window.
        QFETCH(double, constant);
        QFETCH(QString, longest);
        auto g = MakeData();
        // CoefA is indexed by channel, so this changes channel 5, the channel slot 0 gets at index
        // 0.
        g->CoefA[5].c = constant;
        GraphWindow f(std::move(g));
        QVERIFY(f.show());
        f.list(0)->setCurrentIndex(0);
        f.w->buildGraph();
        QStringList texts;
        for (int m = 0; m < 5; ++m) {
            auto* label = Child<QLabel>(f.w.get(), u"lblY_%1"_s.arg(m));
            texts << label->text();
            // The label's content width must hold the text's advance in the label's own font; a
            // failure prints the text.
            QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            // Each value label starts inside the window and ends before the plot begins.
            QVERIFY(label->geometry().left() >= 0);
            QVERIFY(label->geometry().right() < f.box->geometry().left());
        }
        QVERIFY(texts.contains(longest));
        // The plot still ends inside the central widget and keeps more than half the window's
        // width, so wide labels narrow it only so far.
        QVERIFY(f.box->geometry().right() < f.w->centralWidget()->width());
        QVERIFY(f.box->width() > f.w->width() / 2);
        // Clear Graph gives the plot its usual place again.
        const QRect built = f.box->geometry();
        f.w->clearGraph();
        // After clearing, the plot's left edge is at or left of where the build put it.
        QVERIFY(f.box->geometry().left() <= built.left());
    }

    void rebuildReplacesTheDrawing() {
        GraphWindow f;
        // Slots 0 and 3 both take position 3, channel 7, whose values -2 to -5 put -5 on the
        // lowest label; two lines of three segments make 6.
        f.list(0)->setCurrentIndex(2);
        f.list(3)->setCurrentIndex(2);
        f.w->buildGraph();
        QCOMPARE(f.box->segmentCount(), 6);
        QCOMPARE(f.text(u"lblY_0"_s), QStringLiteral("-5"));

        // With slot 0 unchosen, the rebuild draws only slot 3, yet lblCnl_0 keeps its text from
        // the first build.
        f.list(0)->setCurrentIndex(-1);
        f.w->buildGraph();
        QCOMPARE(f.box->segmentCount(), 3);
        QCOMPARE(f.text(u"lblCnl_0"_s), QStringLiteral("DESC 7"));
    }

    void nothingChosenShowsChannelErrorAndLeavesPlotEmpty() {
        GraphWindow f;
        // Index 1 is position 2, channel 6, whose values run from 10 to 16.
        f.list(2)->setCurrentIndex(1);
        f.w->buildGraph();
        QVERIFY(f.box->segmentCount() > 0);

        // The choice gone (as after Clear Graph, but with the labels left):
        // the plot is cleared, the message shown, every label keeps its text.
        f.list(2)->setCurrentIndex(-1);
        QTest::mouseClick(f.button("cmdView"), Qt::LeftButton);
        QCOMPARE(f.platform.shown.size(), std::size_t(1));
        QCOMPARE(f.platform.shown[0].message,
                 (Message{"No Channels selected to Graph", "Channel Error", Buttons::Ok, Icon::Error}));
        // The failed build still empties the plot.
        QCOMPARE(f.box->segmentCount(), 0);
        QCOMPARE(f.text(u"lblCnl_2"_s), QStringLiteral("DESC 6"));
        // lblY_4 keeps the top value label from the channel 6 build.
        QCOMPARE(f.text(u"lblY_4"_s), QStringLiteral("17"));
        // No near-green pixel remains after the failed build.
        QCOMPARE(PixelsNear(f.box->grab().toImage(), QColor(0, 128, 0)), 0);
    }

    void clearGraphEmptiesLabelsAndChoicesButKeepsEntries() {
        GraphWindow f;
        // i % 3 picks positions 1, 2, 3, 1, 2, so all five slots draw: 5 × 3 = 15 segments.
        for (int i = 0; i < 5; ++i)
            f.list(i)->setCurrentIndex(i % 3);
        f.w->buildGraph();
        QCOMPARE(f.box->segmentCount(), 15);

        // Clear Graph resets every choice to -1 and empties four kinds of label, but each list
        // keeps its three entries and no message appears.
        QTest::mouseClick(f.button("cmdClear"), Qt::LeftButton);
        QCOMPARE(f.box->segmentCount(), 0);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f.list(i)->currentIndex(), -1);
            QCOMPARE(f.list(i)->count(), 3);
            for (const char* name : {"lblCnl_%1", "lblUnits_%1", "lblY_%1", "lblX_%1"})
                QCOMPARE(f.text(QString::fromLatin1(name).arg(i)), QString());
        }
        QVERIFY(f.platform.shown.empty());

        // Right after Clear Graph, Build Graph has nothing to draw.
        f.w->buildGraph();
        // texts() lists the texts of the shown messages; exactly one is expected.
        QCOMPARE(f.platform.texts(), QStringList{QStringLiteral("No Channels selected to Graph")});
    }

    void gridCheckBoxesShowAndHideTheirLines() {
        GraphWindow f;
        QVERIFY(f.show());
        GraphBox* box = f.box;
        auto* chkX = Child<QCheckBox>(f.w.get(), "chkX");
        auto* chkY = Child<QCheckBox>(f.w.get(), "chkY");
        const QRectF plot = box->plotRect();
        // lineX is the vertical grid line halfway across the plot, lineY the horizontal one a
        // quarter of the way down; both are drawn while their boxes are checked.
        const double lineX = plot.left() + plot.width() / 2;   // linex2
        const double lineY = plot.top() + plot.height() / 4;   // liney3

        QVERIFY(box->verticalLinesVisible() && box->horizontalLinesVisible());
        QVERIFY(!ColumnIsWhite(box, lineX));
        QVERIFY(!RowIsWhite(box, lineY));

        // Unchecking chkX hides only the vertical lines.
        QTest::mouseClick(chkX, Qt::LeftButton);
        QVERIFY(!box->verticalLinesVisible());
        QVERIFY(box->horizontalLinesVisible());
        QVERIFY(ColumnIsWhite(box, lineX));
        QVERIFY(!RowIsWhite(box, lineY));

        // Build and Clear leave the grid as it is.
        f.list(0)->setCurrentIndex(0);
        f.w->buildGraph();
        f.w->clearGraph();
        QVERIFY(!chkX->isChecked());
        QVERIFY(ColumnIsWhite(box, lineX));

        // The two boxes act independently; checking both again brings both lines back.
        QTest::mouseClick(chkY, Qt::LeftButton);
        QVERIFY(RowIsWhite(box, lineY));
        QTest::mouseClick(chkX, Qt::LeftButton);
        QTest::mouseClick(chkY, Qt::LeftButton);
        QVERIFY(!ColumnIsWhite(box, lineX));
        QVERIFY(!RowIsWhite(box, lineY));
    }

    // The lists of an earlier file are refilled when a new one is read; a
    // choice that names a position the data no longer has is refused.
    void newFileRefillsListsAndStaleChoicesAreRefused() {
        GraphWindow f;
        QComboBox* list = f.list(0);
        // Index 2 picks position 3.
        list->setCurrentIndex(2);
        f.g->numChannels = 2; // the data changed under the open window
        // Position 3 now lies beyond numChannels, so the build refuses the choice with a Channel
        // Error naming the position and draws nothing.
        f.w->buildGraph();
        QCOMPARE(f.platform.shown.size(), std::size_t(1));
        QCOMPARE(f.platform.shown[0].message.title, std::string("Channel Error"));
        QVERIFY(f.platform.texts().first().contains(QStringLiteral("position 3")));
        QCOMPARE(f.box->segmentCount(), 0);

        f.g->ChanList[1] = "2A";
        // After the refill the list has two entries, numChannels of them, with the renamed first
        // entry at index 0 and no choice kept.
        f.w->refillLists();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("2A"));
        QCOMPARE(list->currentIndex(), -1);
    }

    void closingDestroysTheWindow() {
        auto g = MakeData();
        ScriptedPlatform platform;
        const Session session(*g);
        QPointer<frmGraph> w = frmGraph::create(session, platform);
        w->show();
        // With WA_DeleteOnClose, closing deletes the window later; QTRY_VERIFY runs events until
        // the QPointer reads null.
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

// QTEST_MAIN supplies main, creating the application object the widgets need and running each
// private slot of the test class.
QTEST_MAIN(GraphWindowTest)
#include "test_graph.moc"
