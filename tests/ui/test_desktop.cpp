// The desktop's ways into the program: a WOD file named at start, a WOD file
// dropped onto a window, and the user guide in the program's own window when
// the help file has no viewer.
#include "QtPlatform.h"
#include "StartArguments.h"
#include "UiFixtures.h"
#include "ProgramInstance.h"
#include "WodFileDrop.h"
#include "frmGuide.h"
#include "frmTrend.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void startArguments_data();
    void startArguments();
    void textRequests_data();
    void textRequests();
    void qtOptionsStayQts();
    void helpAndVersionNeedNoDisplay();
    void severalFilesGoToTheWodAndTrendWindows();
    void filesNamedWhileADialogIsOpenWaitForIt();
    void laterStartHandsItsFilesToTheRunningProgram();
    void startAfterAProgramThatDidNotEndCleanlyServes();
    void fileNamedAtStartIsReadAsOpenFileReadsIt();
    void fileNamedAtStartAsksTheSameQuestions();
    void fileNamedAtStartWithoutCoefficientsReadsNothing();
    void dropOfAWodFileOntoEitherWindowReadsIt();
    void dropOfOtherFilesIsRefused();
    void guideWindowFollowsTheGuidesLinks();
    void guideBackAndForwardReturnToTheAnchors();
    void guideWindowIsOneWindow();
    void windowsHelpFilesHaveNoViewerHere();
};

void DesktopTest::startArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("error");
    const QString p = u"pellwin"_s;
    QTest::newRow("none") << QStringList{p} << QStringList() << false << false << QString();
    QTest::newRow("a file") << QStringList{p, u"pass 1.wod"_s} << QStringList{u"pass 1.wod"_s} << false << false
                            << QString();
    QTest::newRow("several files, in order") << QStringList{p, u"b.wod"_s, u"a.wod"_s, u"c.WOD"_s}
                                             << QStringList{u"b.wod"_s, u"a.wod"_s, u"c.WOD"_s} << false << false
                                             << QString();
    QTest::newRow("a file after --") << QStringList{p, u"--"_s, u"-odd.wod"_s} << QStringList{u"-odd.wod"_s} << false
                                     << false << QString();
    QTest::newRow("a lone dash is a name") << QStringList{p, u"-"_s} << QStringList{u"-"_s} << false << false
                                           << QString();
    QTest::newRow("help") << QStringList{p, u"--help"_s} << QStringList() << true << false << QString();
    QTest::newRow("short help") << QStringList{p, u"-h"_s} << QStringList() << true << false << QString();
    QTest::newRow("version") << QStringList{p, u"--version"_s} << QStringList() << false << true << QString();
    QTest::newRow("short version") << QStringList{p, u"-v"_s} << QStringList() << false << true << QString();
    QTest::newRow("unknown option") << QStringList{p, u"--read"_s, u"a.wod"_s} << QStringList() << false << false
                                    << u"pellwin: unknown option --read"_s;
    QTest::newRow("empty name") << QStringList{p, u"a.wod"_s, QString()} << QStringList() << false << false
                                << u"pellwin: the file name is empty"_s;
}

void DesktopTest::startArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, error);
    const StartArguments parsed = ParseStartArguments(arguments);
    QCOMPARE(parsed.error, error);
    if (error.isEmpty())
        QCOMPARE(parsed.files, files);
    QCOMPARE(parsed.help, help);
    QCOMPARE(parsed.version, version);
}

// Help and version are found among Qt's options before Qt reads them; an
// option's value and anything after "--" is never one of them.
void DesktopTest::textRequests_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("request");
    const QString p = u"pellwin"_s;
    const int none = int(TextRequest::None), help = int(TextRequest::Help), version = int(TextRequest::Version);
    QTest::newRow("nothing") << QStringList{p, u"a.wod"_s} << none;
    QTest::newRow("help among Qt options")
        << QStringList{p, u"-platform"_s, u"xcb"_s, u"-style=fusion"_s, u"--help"_s} << help;
    QTest::newRow("version") << QStringList{p, u"a.wod"_s, u"--version"_s} << version;
    QTest::newRow("help wins") << QStringList{p, u"-v"_s, u"-h"_s} << help;
    QTest::newRow("a value of Qt's") << QStringList{p, u"-qwindowtitle"_s, u"--help"_s} << none;
    QTest::newRow("a value of Qt's, two dashes") << QStringList{p, u"--style"_s, u"-v"_s} << none;
    QTest::newRow("after --") << QStringList{p, u"--"_s, u"--help"_s} << none;
}

void DesktopTest::textRequests() {
    QFETCH(QStringList, arguments);
    QFETCH(int, request);
    QCOMPARE(int(TextRequestOf(arguments)), request);
}

// The program itself: Qt's options are Qt's, whatever stands around them.
void DesktopTest::qtOptionsStayQts() {
    struct Case {
        QStringList arguments;
        int status;
        QString stdoutStart, stderrText;
    };
    const Case cases[] = {
        {{u"-platform"_s, u"offscreen"_s, u"--help"_s}, 0, u"Usage: pellwin"_s, QString()},
        {{u"-platform"_s, u"offscreen"_s, u"-style"_s, u"fusion"_s, u"--bogus"_s}, 2, QString(),
         u"pellwin: unknown option --bogus\nUsage: pellwin"_s},
    };
    for (const Case& c : cases) {
        QProcess program;
        program.start(QStringLiteral(PELLWIN_EXE), c.arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), c.status);
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(c.stdoutStart));
        // Qt may put notes of its own before the program's words.
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardError()).contains(c.stderrText));
    }
}

// Where no display can be opened (a shell on a server, a package build)
// help and version still answer.
void DesktopTest::helpAndVersionNeedNoDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    const std::pair<QStringList, QString> cases[] = {
        {{u"--help"_s}, StartUsage()},
        {{u"-platform"_s, u"xcb"_s, u"-h"_s}, StartUsage()},
        {{u"--version"_s}, u"pellwin " PELLWIN_VERSION "\n"_s},
    };
    for (const auto& [arguments, text] : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PELLWIN_EXE), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), text);
    }
}

void DesktopTest::fileNamedAtStartIsReadAsOpenFileReadsIt() {
    Program s;
    WodContent content{.channels = {3, 5}, .records = 7};
    const QString file = s.wod(u"pass.wod"_s, content);
    // A name relative to the working folder, as a shell passes it.
    const QString oldFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(s.dir.path()));
    s.main->openFileNamed(u"pass.wod"_s);
    QDir::setCurrent(oldFolder);

    QVERIFY(s.platform.dialogs.empty());
    QCOMPARE(QString::fromStdString(s.g->cdDataFile.fileName), QDir::toNativeSeparators(file));
    QCOMPARE(s.g->cdDataFile.filter, std::string("All Files (*.*)|*.*"));
    QCOMPARE(QString::fromStdString(s.g->cdDataFile.initDir), QDir::toNativeSeparators(s.dir.path()));
    frmWODFile* w = s.wodWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(s.g->dataLoaded);
    QCOMPARE(s.g->recordCount, std::int16_t(7));
    QCOMPARE(LabelText(w, "lblChannelList"), u"3, 5, "_s);

    // The same file through Open File gives the same window texts.
    QStringList named;
    for (const char* label : {"lblInputFileName", "lblStart", "lblStop", "lblCollInterval", "lblNumChan", "lblEstRec"})
        named << LabelText(w, label);
    s.read(file);
    QStringList dialog;
    for (const char* label : {"lblInputFileName", "lblStart", "lblStop", "lblCollInterval", "lblNumChan", "lblEstRec"})
        dialog << LabelText(w, label);
    QCOMPARE(named, dialog);
}

void DesktopTest::fileNamedAtStartAsksTheSameQuestions() {
    Program s;
    WodContent content{.channels = {3}, .records = 4};
    s.read(s.wod(u"first.wod"_s, content));

    // A channel the payload lacks: the channel question, and No keeps the
    // earlier file.
    content.channels = {3, 63};
    content.records = 9;
    s.platform.answers = {pellwin::Answer::No};
    s.main->openFileNamed(s.wod(u"bad.wod"_s, content));
    QCOMPARE(s.platform.texts(),
             QStringList{u"Channel Number data does not match the selected Rudak, do you want to continue?"_s});
    QCOMPARE(s.g->recordCount, std::int16_t(4));

    // A file that is not there: the read error naming it, nothing changed.
    s.platform.shown.clear();
    s.main->openFileNamed(s.path(u"missing.wod"_s));
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    QCOMPARE(s.platform.shown[0].message.title, std::string("WOD File Read Error"));
    QVERIFY(s.platform.texts()[0].contains(u"missing.wod"_s));
    QCOMPARE(s.g->recordCount, std::int16_t(4));
}

void DesktopTest::fileNamedAtStartWithoutCoefficientsReadsNothing() {
    Program s(false);
    WodContent content{.channels = {3}, .records = 4};
    const std::size_t messages = s.platform.shown.size();
    s.main->openFileNamed(s.wod(u"pass.wod"_s, content));
    QVERIFY(!s.wodWindow());
    QVERIFY(!s.g->dataLoaded);
    QCOMPARE(s.platform.shown.size(), messages);
}

namespace {

// Drags `urls` over `target` and drops them; whether the window took the
// drag, and whether it took the drop.
std::pair<bool, bool> DragAndDrop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    if (enter.isAccepted())
        QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

} // namespace

// Several files at once (named at start, handed over by a later start or
// dropped together): the WOD window reads the first, the Trend window shows
// them all. A single file opens no Trend window.
void DesktopTest::severalFilesGoToTheWodAndTrendWindows() {
    Program s;
    WodContent content{.channels = {3, 5}, .records = 6};
    const QString first = s.wod(u"first.wod"_s, content);
    s.main->openFilesNamed({first});
    QVERIFY(s.g->dataLoaded);
    QVERIFY(!s.main->windows().trend);

    content.start += 3600;
    content.records = 9;
    const QString second = s.wod(u"second.wod"_s, content);
    content.start += 3600;
    content.records = 4;
    const QString third = s.wod(u"third.wod"_s, content);
    // Relative names, as a shell passes them.
    const QString oldFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(s.dir.path()));
    s.main->openFilesNamed({u"third.wod"_s, u"second.wod"_s, u"first.wod"_s});
    QDir::setCurrent(oldFolder);
    QCOMPARE(QString::fromStdString(s.g->inputFileName), QDir::toNativeSeparators(third));
    QCOMPARE(s.g->recordCount, std::int16_t(4));
    QCOMPARE(LabelText(s.wodWindow(), "lblPos"), u"-"_s);
    frmTrend* trend = s.main->windows().trend;
    QVERIFY(trend && trend->isVisible());
    QStringList inTrend;
    for (const pellwin::TrendFile& f : trend->trend().files())
        inTrend << QString::fromStdString(f.path);
    inTrend.sort();
    QCOMPARE(inTrend, (QStringList{QDir::toNativeSeparators(first), QDir::toNativeSeparators(second),
                                   QDir::toNativeSeparators(third)}));
    QVERIFY(s.platform.shown.empty());

    // Dropped together onto the WOD window: the same.
    trend->close();
    QTRY_VERIFY(!s.main->windows().trend);
    QCOMPARE(DragAndDrop(s.wodWindow(), {QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)}),
             std::make_pair(true, true));
    QTRY_VERIFY(s.main->windows().trend);
    QCOMPARE(s.main->windows().trend->trend().files().size(), std::size_t(2));
    QCOMPARE(s.g->recordCount, std::int16_t(9));
}

// A read asks its questions in message boxes; files that arrive while the
// program waits for an answer to a dialog are read after it closes.
void DesktopTest::filesNamedWhileADialogIsOpenWaitForIt() {
    Program s;
    WodContent content{.channels = {3}, .records = 3};
    s.read(s.wod(u"open.wod"_s, content));
    Trigger(s.main.get(), "mnuTableExport");
    auto* dialog = s.main->findChild<QDialog*>(u"dlgTableExport"_s);
    QVERIFY(dialog && dialog->isModal());
    content.records = 7;
    s.main->openFilesNamed({s.wod(u"later.wod"_s, content)});
    QTest::qWait(3 * frmPellwin::kModalWaitMs);
    QCOMPARE(s.g->recordCount, std::int16_t(3));
    dialog->reject();
    QTRY_COMPARE(s.g->recordCount, std::int16_t(7));
}

// The protocol between two starts, both in this test: the later start's
// files reach the running program whole and in order, and the later start
// learns that they did.
void DesktopTest::laterStartHandsItsFilesToTheRunningProgram() {
    const QString name = u"pellwin-test-%1"_s.arg(QCoreApplication::applicationPid());
    ProgramInstance running(name);
    QStringList received;
    int deliveries = 0;
    QVERIFY(!running.handOverOrServe({}, [&](const QStringList& files) {
        received = files;
        ++deliveries;
    }));

    const QStringList files{u"/data/pass 1.wod"_s, u"/data/p\u00e4ss\n2.wod"_s, u"/data/3.WOD"_s};
    // The later start blocks until it has the answer, so it runs on a
    // thread of its own while this one serves.
    std::atomic<int> handed{-1};
    std::unique_ptr<QThread> later(QThread::create([&] {
        ProgramInstance start(name);
        handed = start.handOverOrServe(files, [](const QStringList&) {}) ? 1 : 0;
    }));
    later->start();
    QTRY_COMPARE(handed.load(), 1);
    QVERIFY(later->wait(5000));
    QTRY_COMPARE(deliveries, 1);
    QCOMPARE(received, files);

    // Another program of the same name does not serve beside it; a start
    // without files runs on its own.
    ProgramInstance second(name);
    QVERIFY(!second.serve([](const QStringList&) {}));
    QVERIFY(!second.handOverOrServe({}, [](const QStringList&) {}));
    QCOMPARE(deliveries, 1);

    // A name nobody serves takes no files.
    QVERIFY(!ProgramInstance(name + u"-none"_s).handOver(files, 500));
}

// A program that ended without closing its socket (a crash, a kill) leaves
// the name behind; the next start serves in its place.
void DesktopTest::startAfterAProgramThatDidNotEndCleanlyServes() {
    const QString name = u"pellwin-test-stale-%1"_s.arg(QCoreApplication::applicationPid());
    ProgramInstance start(name);
    const QString leftOver = QDir(QDir::tempPath()).filePath(start.socketName()); // also for a whole path
    {
        QFile stale(leftOver);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    QVERIFY(!start.handOver({u"/data/a.wod"_s}, 500));
    bool served = false;
    QVERIFY(start.serve([&](const QStringList&) { served = true; }));
    QVERIFY(!served);
}


void DesktopTest::dropOfAWodFileOntoEitherWindowReadsIt() {
    Program s;
    WodContent content{.channels = {3}, .records = 5};
    const QString first = s.wod(u"first.wod"_s, content);
    QVERIFY(s.main->acceptDrops());
    QCOMPARE(DragAndDrop(s.main.get(), {QUrl::fromLocalFile(first)}), std::make_pair(true, true));
    // The file is read once the drop has ended.
    QTRY_VERIFY(s.wodWindow() && s.g->dataLoaded);
    QVERIFY(s.platform.dialogs.empty());
    QCOMPARE(QString::fromStdString(s.g->cdDataFile.fileName), QDir::toNativeSeparators(first));
    QCOMPARE(s.g->recordCount, std::int16_t(5));

    // Onto the WOD window, a second file among other files, in upper case.
    content.channels = {4, 6};
    content.records = 8;
    const QString second = s.wod(u"SECOND.WOD"_s, content);
    frmWODFile* w = s.wodWindow();
    QVERIFY(w->acceptDrops());
    QCOMPARE(DragAndDrop(w, {QUrl::fromLocalFile(s.path(u"notes.txt"_s)), QUrl::fromLocalFile(second)}),
             std::make_pair(true, true));
    QTRY_COMPARE(s.g->recordCount, std::int16_t(8));
    QCOMPARE(LabelText(w, "lblChannelList"), u"4, 6, "_s);
    QCOMPARE(s.wodWindow(), w);
}

void DesktopTest::dropOfOtherFilesIsRefused() {
    Program s;
    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(s.path(u"export_ss.txt"_s))},
        {QUrl(u"https://example.org/pass.wod"_s)},
        {QUrl::fromLocalFile(s.path(u"wod"_s))},
        {},
    };
    for (const QList<QUrl>& urls : refused)
        QCOMPARE(DragAndDrop(s.main.get(), urls), std::make_pair(false, false));
    QCoreApplication::processEvents();
    QVERIFY(!s.wodWindow());

    // Without coefficients no window takes a file.
    Program bare(false);
    WodContent content{.channels = {3}, .records = 2};
    QCOMPARE(DragAndDrop(bare.main.get(), {QUrl::fromLocalFile(bare.wod(u"a.wod"_s, content))}),
             std::make_pair(false, false));
}

void DesktopTest::guideWindowFollowsTheGuidesLinks() {
    QTemporaryDir dir;
    QFile page(dir.filePath(u"guide.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Test Guide</title></head><body>"
               "<p><a href=\"second.html\">second page</a></p></body></html>");
    page.close();
    QFile second(dir.filePath(u"second.html"_s));
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write("<html><head><title>Second</title></head><body><p>There.</p></body></html>");
    second.close();

    frmGuide guide(page.fileName());
    guide.show();
    QTextBrowser* browser = guide.browser();
    QCOMPARE(guide.windowTitle(), u"Test Guide"_s);
    QAction* back = Child<QAction>(&guide, "mnuBack");
    QAction* forward = Child<QAction>(&guide, "mnuForward");
    QVERIFY(!back->isEnabled() && !forward->isEnabled());

    // The link, chosen from the keyboard.
    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_COMPARE(browser->source().fileName(), u"second.html"_s);
    QCOMPARE(guide.windowTitle(), u"Second"_s);
    QVERIFY(back->isEnabled());
    back->trigger();
    QCOMPARE(browser->source().fileName(), u"guide.html"_s);
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(browser->source().fileName(), u"second.html"_s);
    Child<QAction>(&guide, "mnuHome")->trigger();
    QCOMPARE(browser->source().fileName(), u"guide.html"_s);
}

namespace {

// Clicks the link to `href` in the browser's page as a user does: on the
// link's text, scrolled into view first.
void ClickLink(QTextBrowser* browser, const QString& href) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href)
                continue;
            QTextCursor c(browser->document());
            c.setPosition(f.position() + 1);
            browser->setTextCursor(c);
            browser->ensureCursorVisible();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(c).center());
            return;
        }
    QFAIL(qPrintable(u"no link to "_s + href));
}

// The anchor whose target is at the top of the browser's view.
QString AnchorInView(QTextBrowser* browser) {
    const QTextCursor top = browser->cursorForPosition(QPoint(1, 1));
    QString name;
    for (QTextBlock block = browser->document()->begin(); block.isValid() && block.position() <= top.position() + 1;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorNames().isEmpty())
                name = it.fragment().charFormat().anchorNames().constFirst();
    return name;
}

} // namespace

// Back and Forward go to the places in the page the user went from and to,
// not to the page's top.
void DesktopTest::guideBackAndForwardReturnToTheAnchors() {
    QTemporaryDir dir;
    QFile page(dir.filePath(u"guide.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    QByteArray html = "<html><head><title>Test Guide</title></head><body><h1 id=\"top\">Contents</h1>"
                      "<p><a href=\"#one\">One</a></p>";
    const QByteArray filler = QByteArray("<p>Words to scroll past.</p>").repeated(60);
    html += filler + "<h2 id=\"one\">One</h2><p>See <a href=\"#two\">two</a>.</p>" + filler +
            "<h2 id=\"two\">Two</h2><p>There.</p>" + filler + "</body></html>";
    page.write(html);
    page.close();

    frmGuide guide(page.fileName());
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QTextBrowser* browser = guide.browser();
    QScrollBar* bar = browser->verticalScrollBar();
    QAction* back = Child<QAction>(&guide, "mnuBack");
    QAction* forward = Child<QAction>(&guide, "mnuForward");
    QCOMPARE(AnchorInView(browser), u"top"_s);

    ClickLink(browser, u"#one"_s);
    QTRY_COMPARE(browser->source().fragment(), u"one"_s);
    QCOMPARE(AnchorInView(browser), u"one"_s);
    const int atOne = bar->value();
    ClickLink(browser, u"#two"_s);
    QTRY_COMPARE(browser->source().fragment(), u"two"_s);
    QCOMPARE(AnchorInView(browser), u"two"_s);
    const int atTwo = bar->value();
    QVERIFY(0 < atOne && atOne < atTwo);

    back->trigger();
    QCOMPARE(browser->source().fragment(), u"one"_s);
    QCOMPARE(bar->value(), atOne);
    back->trigger();
    QCOMPARE(browser->source().fragment(), QString());
    QCOMPARE(bar->value(), 0);
    QVERIFY(!back->isEnabled());
    forward->trigger();
    QCOMPARE(browser->source().fragment(), u"one"_s);
    QCOMPARE(bar->value(), atOne);
    forward->trigger();
    QCOMPARE(browser->source().fragment(), u"two"_s);
    QCOMPARE(bar->value(), atTwo);
    QVERIFY(!forward->isEnabled());
    // Back from the keyboard too.
    browser->setFocus();
    QTest::keySequence(&guide, QKeySequence::Back);
    QCOMPARE(browser->source().fragment(), u"one"_s);
    QCOMPARE(bar->value(), atOne);
}

// The guide that comes with the program, through the real platform.
void DesktopTest::guideWindowIsOneWindow() {
    QtPlatform platform;
    const QString path = QStringLiteral(PELLWIN_GUIDE);
    QVERIFY(platform.showGuide(path, nullptr));
    auto guides = [] {
        QList<frmGuide*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* g = qobject_cast<frmGuide*>(w); g && g->isVisible())
                found << g;
        return found;
    };
    QCOMPARE(guides().size(), 1);
    frmGuide* guide = guides().first();
    QVERIFY(guide->windowTitle().contains(u"Pellwin"_s));
    QVERIFY(guide->browser()->toPlainText().contains(u"Coefficient file format"_s));
    // An anchor of the guide's own contents list.
    guide->browser()->setSource(QUrl(u"#coefformat"_s));
    QCOMPARE(guide->browser()->source().fragment(), u"coefformat"_s);
    QVERIFY(guide->browser()->verticalScrollBar()->value() > 0);

    // Help again: the same window, back at the guide's top.
    QVERIFY(platform.showGuide(path, nullptr));
    QCOMPARE(guides(), QList<frmGuide*>{guide});
    QCOMPARE(guide->browser()->verticalScrollBar()->value(), 0);
    QVERIFY(!platform.showGuide(path + u".missing"_s, nullptr));
}

void DesktopTest::windowsHelpFilesHaveNoViewerHere() {
#ifdef Q_OS_WIN
    QSKIP("Windows has a viewer for its help files");
#else
    QTemporaryDir dir;
    QFile hlp(dir.filePath(u"Pellwin.hlp"_s));
    QVERIFY(hlp.open(QIODevice::WriteOnly));
    hlp.write("?_\x03\x00", 4);
    hlp.close();
    QtPlatform platform;
    QVERIFY(!platform.openDocument(hlp.fileName()));
#endif
}

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
