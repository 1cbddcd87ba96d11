// A picture of the Trend window for the documentation: the synthetic sample
// file repeated over two days, with a gap, three channels on two value
// axes. Runs only when PELLWIN_SCREENSHOT_DIR names the folder to write it
// to, e.g.
//   PELLWIN_SCREENSHOT_DIR=docs/screenshots QT_QPA_PLATFORM=xcb xvfb-run -a test_screenshots_trend
#include "Coefficients.h"
#include "ScriptedPlatform.h"
#include "frmTrend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pellwin;

namespace {

class NoHost : public Host {
public:
    Answer ask(const Message&, Topic) override { return Answer::Ok; }
    void setLabel(WodLabel, const std::string&) override {}
};

} // namespace

class TestScreenshotsTrend : public QObject {
    Q_OBJECT
private slots:
    void trendWindow();
};

void TestScreenshotsTrend::trendWindow() {
    const QString out = qEnvironmentVariable("PELLWIN_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("PELLWIN_SCREENSHOT_DIR not set");
    ModGlobal g;
    NoHost host;
    QVERIFY(StartUp(g, PELLWIN_SAMPLES_DIR, host));
    QFile sample(QStringLiteral(PELLWIN_SAMPLES_DIR "/rudak-a-sample.wod"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    // Six copies, one every eight hours, the fourth left out: a gap.
    QTemporaryDir dir;
    QStringList paths;
    const auto first = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8 |
                                                  static_cast<std::uint8_t>(bytes[2]) << 16) |
                       static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[3])) << 24;
    for (std::uint32_t i = 0; i < 6; ++i) {
        if (i == 3)
            continue;
        QByteArray copy = bytes;
        const std::uint32_t start = first + i * 8 * 3600;
        const std::uint32_t stop = start + 6 * 3600;
        for (int b = 0; b < 4; ++b) {
            copy[b] = static_cast<char>(start >> (8 * b));
            copy[4 + b] = static_cast<char>(stop >> (8 * b));
        }
        const QString path = dir.filePath(QStringLiteral("pass-%1.wod").arg(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(copy) == copy.size());
        paths << path;
    }
    ScriptedPlatform platform;
    frmTrend w(g, platform);
    w.resize(1100, 620);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.addFiles(paths);
    for (int channel : {0x17, 0x19, 4})
        w.setChannelTicked(channel, true);
    w.resetView();
    w.showCrossHair(static_cast<double>(first + 9 * 3600 + 1800));
    QTest::qWait(100);
    const QString path = QDir(out).filePath(QStringLiteral("trend-window.png"));
    QVERIFY2(w.grab().save(path), qPrintable(path));
}

QTEST_MAIN(TestScreenshotsTrend)
#include "test_screenshots_trend.moc"
