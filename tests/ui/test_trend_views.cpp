// The Trend window as a workbench: saved views (round trip, refused files,
// missing files, the desktop's ways in), the statistics table, the time
// zone, and reloading and following files that change.
#include "TrendFileList.h"
#include "UiFixtures.h"
#include "frmTrend.h"

#include <QApplication>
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

QTEST_MAIN(TestTrendViews)
#include "test_trend_views.moc"
