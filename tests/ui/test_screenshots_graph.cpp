// Pictures of the graph, coefficient report and About windows for the
// documentation, made from synthetic data. Runs only when
// PELLWIN_SCREENSHOT_DIR names the folder to write them to, e.g.
//   PELLWIN_SCREENSHOT_DIR=docs/screenshots xvfb-run -a test_screenshots_graph
#include "ScriptedPlatform.h"
#include "frmAbout.h"
#include "frmCoeffView.h"
#include "frmGraph.h"

#include <QComboBox>
#include <QDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace pellwin;

namespace {

// Reads the variable anew on each call and gives an empty string when it is unset, which init
// takes as the sign to skip.
QString ScreenshotDir() {
    return qEnvironmentVariable("PELLWIN_SCREENSHOT_DIR");
}

// One made-up channel: its description and its unit, both copied into a coefficient row by
// FillTable.
struct Sensor {
    const char* desc;
    const char* units;
};

// Made-up housekeeping channels, repeated with a number over the tables.
constexpr Sensor kSensors[] = {
    {"BATT VOLT", "V"},   {"BATT TEMP", "DEG C"}, {"BATT CURR", "A"},   {"+5V BUS", "V"},
    {"+10V BUS", "V"},    {"PA TEMP", "DEG C"},   {"RX AGC", "DB"},     {"SOLAR +X", "A"},
    {"SOLAR -X", "A"},    {"CPU TEMP", "DEG C"},  {"TX POWER", "W"},    {"BASEPLATE", "DEG C"},
};

// Fills `count` rows, cycling through kSensors. Rows below 16 get a leading space before the
// channel text. From row 12 on, the description gains a round number: row 13 uses kSensors[1] and
// becomes "BATT TEMP 2", since 13 / 12 + 1 = 2. Rows before firstCanLan get only a, b and c; for
// example row 4 gives a = 6e-06, b = 0.01 and c = -10. Later rows set a and b to zero and fill c
// to f.
void FillTable(CoeffRec* table, int count, int firstCanLan) {
    for (int n = 0; n < count; ++n) {
        CoeffRec& r = table[n];
        const Sensor& s = kSensors[n % std::size(kSensors)];
        r.Chan = n < 16 ? " " + ChannelText(n) : ChannelText(n);
        r.Desc = std::string(s.desc) + (n >= static_cast<int>(std::size(kSensors)) ? " " + std::to_string(n / 12 + 1) : "");
        r.Units = s.units;
        if (n < firstCanLan) {
            r.a = n % 3 == 0 ? 0.0 : 1.5e-06 * n;
            r.b = 0.01 + 0.0025 * (n % 4);
            r.c = n % 5 == 0 ? 0.0 : -2.5 * (n % 7);
        } else {
            r.a = 0.0;
            r.b = 0.0;
            r.c = 2.0e-09 * (n % 5);
            r.d = -4.5e-06;
            r.e = 0.0125;
            r.f = -10.0 + n % 3;
        }
    }
}

// Payload A tables and a file of 720 records, one a minute, whose first
// three positions carry smooth curves: a battery voltage, a temperature that
// follows the sunlit part of each orbit, and a current.
std::unique_ptr<ModGlobal> MakeData() {
    auto g = std::make_unique<ModGlobal>();
    g->coeffLoaded = true;
    g->selectedPayload = "A";
    FillTable(g->CoefA.data(), kCoefACount, kFirstCanLanA);
    FillTable(g->CoefB.data(), kCoefBCount, kFirstCanLanB);
    // These three rows must be linear with b = 0.01 to undo the scaling by 100 applied when the
    // samples are written below. The graph then shows each curve at its own value.
    for (int n : {0, 1, 2}) { // value = 0.01 * x
        g->CoefA[static_cast<std::size_t>(n)].a = 0.0;
        g->CoefA[static_cast<std::size_t>(n)].b = 0.01;
        g->CoefA[static_cast<std::size_t>(n)].c = 0.0;
    }

    // Each record carries one 16-bit sample per position, so a record is 2 * 6 = 12 bytes.
    constexpr int kPositions = 6;
    constexpr int kRecords = 720;
    g->numChannels = kPositions;
    // ChanList counts from 1, so position j names channel j - 1.
    for (int j = 1; j <= kPositions; ++j)
        g->ChanList[static_cast<std::size_t>(j)] = ChannelText(j - 1);
    std::vector<std::uint8_t> bytes;
    const double orbit = 2 * 3.14159265358979 / 101.0; // one orbit in 101 minutes
    for (int k = 0; k < kRecords; ++k) {
        const double volts = 13.2 + 0.9 * std::sin(orbit * k) + 0.15 * std::sin(orbit * k / 7.0);
        const double temp = 18.0 + 7.5 * std::sin(orbit * k - 0.8) + 2.0 * std::sin(orbit * k / 5.0);
        const double amps = 4.5 + 2.2 * std::cos(orbit * k) * (0.8 + 0.2 * std::sin(k / 90.0));
        const double values[kPositions] = {volts, temp, amps, 1.0, 2.0, 3.0};
        for (double v : values) {
            // Each sample is scaled by 100, rounded, and stored as a 16-bit two's-complement
            // value, low byte first. At k = 0 the voltage is 13.2, which becomes 1320 = 0x0528 and
            // is pushed as 0x28, then 0x05.
            const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 100.0)));
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    // The stride of 12 bytes matches the six two-byte samples pushed for each of the 720 records.
    g->Records.adopt(2 * kPositions, std::move(bytes), kRecords);
    g->recordCount = kRecords;
    g->collInterval = 60;
    g->startTime = 37035.0 + (9 * 60 + 5) / 1440.0; // 24 May 2001 09:05
    g->dataLoaded = true;
    return g;
}

// Waits until the window is exposed and 100 ms more so it is fully drawn before grab(). A failed
// save names the path in the failure message.
void Save(QWidget& w, const QString& name) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    const QString path = QDir(ScreenshotDir()).filePath(name);
    QVERIFY2(w.grab().save(path), qPrintable(path));
}

} // namespace

class ScreenshotsGraph : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function, so each one is skipped when the variable is unset.
    // Otherwise the folder is created first.
    void init() {
        if (ScreenshotDir().isEmpty())
            QSKIP("PELLWIN_SCREENSHOT_DIR not set");
        QDir().mkpath(ScreenshotDir());
    }

    void graphWindow() {
        auto g = MakeData();
        ScriptedPlatform platform;
        std::unique_ptr<frmGraph> w(frmGraph::create(*g, platform));
        QVERIFY(w);
        // Each pair sets combo box cmbLine_<slot> to an entry index; for example slot 3 gets entry
        // 2. Slot 2 keeps its default.
        const int chosen[][2] = {{0, 0}, {1, 1}, {3, 2}}; // slot, entry
        for (const auto& c : chosen)
            w->findChild<QComboBox*>(QStringLiteral("cmbLine_%1").arg(c[0]))->setCurrentIndex(c[1]);
        w->buildGraph();
        // Building the graph from this data must raise no message, or the picture would not show a
        // plain graph.
        QVERIFY(platform.shown.empty());
        Save(*w, QStringLiteral("graph-window.png"));
    }

    void coefficientWindow() {
        auto g = MakeData();
        frmCoeffView w(*g);
        w.resize(860, 520);
        Save(w, QStringLiteral("coeff-window.png"));
    }

    void aboutWindow() {
        frmAbout w;
        Save(w, QStringLiteral("about-window.png"));
    }
};

QTEST_MAIN(ScreenshotsGraph)
#include "test_screenshots_graph.moc"
