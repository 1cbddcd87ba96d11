// Pictures of the main window, the WOD data file window and a channel
// window for the documentation. Does nothing unless PELLWIN_SCREENSHOT_DIR
// names the folder to write them to; run it under a display server
// (xvfb-run -a) so that the windows are drawn with the desktop's style.
#include "UiFixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void windows();
};

namespace {

bool Save(QWidget* w, const QString& path) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    QTest::qWait(200);
    return w->grab().save(path, "PNG");
}

} // namespace

void ScreenshotTest::windows() {
    const QByteArray target = qgetenv("PELLWIN_SCREENSHOT_DIR");
    if (target.isEmpty())
        QSKIP("PELLWIN_SCREENSHOT_DIR is not set");
    const QString out = QString::fromLocal8Bit(target);
    QVERIFY(QDir().mkpath(out));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The sample coefficient file and WOD file when they are there, else
    // the synthetic ones of the tests.
    const QString samples = QStringLiteral(PELLWIN_SAMPLES_DIR);
    QString wod = dir.filePath(QStringLiteral("rudak-a-sample.wod"));
    QFile::copy(samples + QStringLiteral("/rudak-a-sample.wod"), wod);
    if (!QFile::copy(samples + QStringLiteral("/rudcoefx"), dir.filePath(QStringLiteral("rudcoefx"))))
        WriteCoefficientFile(dir.path());
    if (!QFile::exists(wod)) {
        WodContent content;
        content.start = kMay24_2001 + 10 * 3600;
        content.channels = {0, 1, 2, 4, 5, 11, 12, 24, 25, 26, 31, 47, 53};
        content.records = 120;
        content.sample = [](int k, int j) { return static_cast<std::int16_t>(200 + 37 * j + 3 * k); };
        wod = WriteWodFile(dir.filePath(QStringLiteral("pass.wod")), content);
    }

    pellwin::ModGlobal g;
    ScriptedPlatform platform;
    frmPellwin main(g, platform, dir.path());
    QVERIFY(main.commandsAvailable());
    main.move(40, 40);
    QVERIFY(Save(&main, out + QStringLiteral("/main-window.png")));

    platform.nextFile = wod.toStdString();
    Click(&main, "cmdOpenFile");
    frmWODFile* w = main.wodWindow();
    QVERIFY(w);
    Click(w, "cmdFwd10");
    Click(w, "cmdFwd");
    QVERIFY(Save(w, out + QStringLiteral("/wod-window.png")));

    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(true);
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    QVERIFY(a);
    QVERIFY(Save(w, out + QStringLiteral("/wod-window.png")));
    QVERIFY(Save(a, out + QStringLiteral("/channel-window.png")));
}

QTEST_MAIN(ScreenshotTest)
#include "test_screenshots.moc"
