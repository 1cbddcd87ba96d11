// The windows on a real X display with a real window manager: the program
// as a user runs it, with the real file dialog (typed into and confirmed
// with Enter), mouse clicks sent through the X server, and focus and
// activation as the window manager delivers them. run_on_display.sh starts
// the X server and the window manager.
//
// With PELLWIN_SCREENSHOT_DIR set it also draws the pictures of the
// documentation, window frames included.
#include "UiFixtures.h"
#include "QtPlatform.h"
#include "FrozenColumnsTable.h"
#include "frmPellwin.h"
#include "frmRecords.h"
#include "TrendCrossings.h"
#include "TrendStatistics.h"
#include "frmTrend.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTreeWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a window manager to deliver every focus change a step
// brings, and for Qt to notice that the focus left the program.
constexpr int kSettleMs = 700;

QString Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 p.readAllStandardError().constData());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A left click at a point of the screen, sent through the X server as the
// user's mouse would.
void XClickAt(const QPoint& at) {
    Run(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()),
                       u"click"_s, u"1"_s});
    QTest::qWait(kSettleMs);
}

// A left click on a control: at its middle, or on the box of a check box.
void XClick(QWidget* control) {
    QPoint local = control->rect().center();
    if (qobject_cast<QCheckBox*>(control))
        local.setX(std::min(10, local.x()));
    XClickAt(control->mapToGlobal(local));
}

// A left click on a cell of the Records window's table.
void XClickCell(frmRecords* r, int row, int column) {
    FrozenColumnsTable* t = r->table();
    const QModelIndex index = r->records()->index(row, column);
    t->scrollTo(index);
    QTest::qWait(100);
    XClickAt(t->viewport()->mapToGlobal(t->visualRect(index).center()));
}

// Activates an X window through the window manager, as a click on its
// title bar or a task switcher would.
void XActivate(const QString& windowId) {
    Run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, windowId});
    QTest::qWait(kSettleMs);
}

QString IdOf(QWidget* w) { return QString::number(w->winId()); }

// Answers the open dialog as a user does: waits for it, types the path
// into its file-name box and presses Enter.
void AnswerOpenDialog(const QString& path) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isActiveWindow())
            return;
        poll->deleteLater();
        poll->stop();
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name)
            qFatal("the open dialog has no file-name box");
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start(50);
}

// The picture of a window as the screen shows it, with its frame.
bool SaveScreenshot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("PELLWIN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return true;
    QTest::qWait(kSettleMs);
    const QRect frame = w->frameGeometry();
    const QPixmap picture =
        w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return QDir().mkpath(folder) && picture.save(QDir(folder).filePath(name), "PNG");
}

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsThroughTheDialogEndInTheInitialState();
    void returnFromAChannelWindowGoesToTheFirstRecord();
    void returnFromAnotherProgramDoesNotMove();
    void longValueShowsWholeInAChannelWindow();
    void hundredChannelListReadsToTheEnd();
    void coefficientReportShowsWholeAtItsDefaultSize();
    void aClickedRecordsRowIsTheWodWindowsRecord();
    void recordsWindowReadsToAScreenReader();
    void screenshots();
    void cleanupTestCase();

private:
    // Clicks "Open File" and answers the dialog with `path`; the WOD window.
    frmWODFile* openThroughDialog(const QString& path);
    QString sample(const QString& name) const { return QDir(folder_).filePath(name); }

    QTemporaryDir root_;
    QString folder_; // the program folder: rudcoefx and the WOD files
    std::unique_ptr<pellwin::ModGlobal> g_ = std::make_unique<pellwin::ModGlobal>();
    QtPlatform platform_;
    std::unique_ptr<frmPellwin> main_;
    QString link_; // the short path the screenshots show, when made
};

void DisplayTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QVERIFY(root_.isValid());
    // A folder named as a user would name it. For the screenshots it is
    // reached through a short link, so that no temporary folder shows.
    const QString data = root_.filePath(u"home/orbits"_s);
    QVERIFY(QDir().mkpath(data));
    // Settings kept between runs (the last Trend window) go to a folder of
    // this run, so that each run starts as a first one does.
    qputenv("XDG_CONFIG_HOME", root_.filePath(u"home/config"_s).toUtf8());
    folder_ = data;
    if (!qEnvironmentVariableIsEmpty("PELLWIN_SCREENSHOT_DIR")) {
        link_ = u"/tmp/pellwin-samples"_s;
        QFile::remove(link_);
        if (QFile::link(data, link_))
            folder_ = link_;
    }
    const QString samples = QStringLiteral(PELLWIN_SAMPLES_DIR);
    for (const QString& name : {u"rudcoefx"_s, u"rudlimits"_s, u"rudak-a-sample.wod"_s})
        QVERIFY(QFile::copy(QDir(samples).filePath(name), sample(name)));

    main_ = std::make_unique<frmPellwin>(*g_, platform_, folder_);
    QVERIFY(main_->commandsAvailable());
    main_->move(40, 40);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    QVERIFY(SaveScreenshot(main_.get(), u"main-window.png"_s));
}

frmWODFile* DisplayTest::openThroughDialog(const QString& path) {
    if (!main_->isActiveWindow())
        XActivate(IdOf(main_.get()));
    AnswerOpenDialog(path);
    XClick(Child<QPushButton>(main_.get(), "cmdOpenFile"));
    frmWODFile* w = main_->wodWindow();
    if (w)
        (void)QTest::qWaitForWindowActive(w);
    QTest::qWait(kSettleMs);
    return w;
}

void DisplayTest::readsThroughTheDialogEndInTheInitialState() {
    // Twenty reads, fresh windows and re-reads: each ends in the initial
    // state, whatever the window manager focuses when the dialog closes.
    const QString file = sample(u"rudak-a-sample.wod"_s);
    for (int read = 0; read < 20; ++read) {
        if (read % 4 == 0 && main_->wodWindow())
            Trigger(main_->wodWindow(), "Exit"); // the next read makes a fresh window
        frmWODFile* w = openThroughDialog(file);
        QVERIFY2(w, qPrintable(u"read %1"_s.arg(read)));
        QCOMPARE(LabelText(w, "lblPos"), u"-"_s);
        const bool back = read % 2 == 0;
        XClick(Child<QPushButton>(w, back ? "cmdRev" : "cmdFwd"));
        QCOMPARE(LabelText(w, "lblPos"), back ? QString::number(g_->recordCount) : u"1"_s);
    }
}

void DisplayTest::returnFromAChannelWindowGoesToTheFirstRecord() {
    frmWODFile* w = openThroughDialog(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(w);
    XClick(Child<QPushButton>(w, "cmdEnd"));
    XClick(Child<QCheckBox>(w, "chkViewRudakA"));
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    QVERIFY(a);
    QVERIFY(QTest::qWaitForWindowActive(a));
    QCOMPARE(LabelText(w, "lblPos"), QString::number(g_->recordCount));
    // Beside the WOD window, as a user would place it.
    a->QWidget::move(w->frameGeometry().right() + 20, w->frameGeometry().top());
    QTest::qWait(kSettleMs);
    XClick(Child<QLabel>(w, "lblTime"));
    QVERIFY(w->isActiveWindow());
    QCOMPARE(LabelText(w, "lblPos"), u"1"_s);
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(false);
}

void DisplayTest::returnFromAnotherProgramDoesNotMove() {
    frmWODFile* w = openThroughDialog(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(w);
    XClick(Child<QPushButton>(w, "cmdFwd10"));
    QCOMPARE(LabelText(w, "lblPos"), u"11"_s);

    // Another program of the test's own, activated through the window manager.
    QProcess other;
    other.start(u"xmessage"_s, {u"-title"_s, u"Another Program"_s, u"another program's window"_s});
    QVERIFY(other.waitForStarted());
    const QString otherId =
        Run(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--name"_s, u"^Another Program$"_s}).section(u'\n', 0, 0);
    QVERIFY(!otherId.isEmpty());
    XActivate(otherId);
    QCOMPARE(QGuiApplication::focusWindow(), nullptr); // the program knows it lost the focus
    XActivate(IdOf(w));
    QVERIFY(w->isActiveWindow());
    QCOMPARE(LabelText(w, "lblPos"), u"11"_s);

    // Through the same window manager, a return from the main window moves.
    XActivate(IdOf(main_.get()));
    XActivate(IdOf(w));
    QCOMPARE(LabelText(w, "lblPos"), u"1"_s);
    other.kill();
    other.waitForFinished();
}

void DisplayTest::longValueShowsWholeInAChannelWindow() {
    // Channel 3 of payload A gives 1.2345E+07 from every sample.
    pellwin::CoeffRec& rec = g_->CoefA[3];
    const pellwin::CoeffRec kept = rec;
    const auto restore = qScopeGuard([&rec, kept] { rec = kept; });
    rec.a = rec.b = 0.0;
    rec.c = 1.2345e7;
    WodContent content;
    content.channels = {3, 4};
    content.records = 3;
    frmWODFile* w = openThroughDialog(WriteWodFile(sample(u"long-values.wod"_s), content));
    QVERIFY(w);
    XClick(Child<QCheckBox>(w, "chkViewRudakA"));
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    QVERIFY(a && QTest::qWaitForWindowExposed(a));
    QLabel* value = a->valueLabel(3);
    QCOMPARE(value->text(), u"1.2345E+07"_s);
    const int textWidth = value->fontMetrics().horizontalAdvance(value->text());
    QVERIFY2(textWidth <= value->contentsRect().width(),
             qPrintable(u"%1 px of text in %2 px"_s.arg(textWidth).arg(value->contentsRect().width())));
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(false);
}

void DisplayTest::hundredChannelListReadsToTheEnd() {
    WodContent content;
    for (int c = 0; c < 100; ++c)
        content.channels.push_back(static_cast<std::uint8_t>(c % 63));
    content.records = 2;
    frmWODFile* w = openThroughDialog(WriteWodFile(sample(u"hundred-channels.wod"_s), content));
    QVERIFY(w);
    auto* box = Child<QScrollArea>(w, "channelListBox");
    auto* list = Child<QLabel>(w, "lblChannelList");
    QVERIFY(list->text().endsWith(u"22, 23, 24, "_s));
    // Every line of the list is laid out, and scrolling reaches the last.
    QVERIFY(list->height() >= list->heightForWidth(list->width()));
    XClick(box->verticalScrollBar()); // a click on the bar pages down
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    QTest::qWait(100);
    QCOMPARE(list->y() + list->height(), box->viewport()->height());
}

void DisplayTest::coefficientReportShowsWholeAtItsDefaultSize() {
    Trigger(main_.get(), "mnuCoeff");
    QMainWindow* report = main_->windows().coeffView;
    QVERIFY(report && QTest::qWaitForWindowExposed(report));
    auto* txt = Child<QPlainTextEdit>(report, "txtCoeff");
    for (const char* payload : {"cmdRudakB", "cmdRudakA"}) {
        XClick(Child<QPushButton>(report, payload));
        QTest::qWait(100);
        QVERIFY2(txt->horizontalScrollBar()->maximum() == 0,
                 qPrintable(u"%1: %2 px more than the box shows"_s.arg(QLatin1String(payload))
                                .arg(txt->horizontalScrollBar()->maximum())));
    }
    report->close();
}

void DisplayTest::aClickedRecordsRowIsTheWodWindowsRecord() {
    frmWODFile* w = openThroughDialog(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(w);
    Trigger(w, "mnuRecords");
    frmRecords* r = main_->windows().records;
    QVERIFY(r && QTest::qWaitForWindowActive(r));
    r->QWidget::move(w->frameGeometry().right() + 20, w->frameGeometry().top());
    QTest::qWait(kSettleMs);

    XClickCell(r, 7, RecordsModel::kFirstChannelColumn);
    QCOMPARE(LabelText(w, "lblPos"), u"8"_s);
    QCOMPARE(LabelText(w, "lblTime"), r->records()->cellText(7, RecordsModel::kTimeColumn));
    // A click on the time column chooses the whole row.
    XClickCell(r, 12, RecordsModel::kTimeColumn);
    QCOMPARE(LabelText(w, "lblPos"), u"13"_s);
    QVERIFY(r->table()->selectionModel()->isRowSelected(12, {}));

    // A return to the WOD window goes to the first record, and the table
    // with it; Back to Record brings the row back.
    XClick(Child<QLabel>(w, "lblTime"));
    QCOMPARE(LabelText(w, "lblPos"), u"1"_s);
    QCOMPARE(r->table()->currentIndex().row(), 0);
    XActivate(IdOf(r));
    Run(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"alt+Left"_s});
    QTest::qWait(kSettleMs);
    QCOMPARE(LabelText(w, "lblPos"), u"13"_s);
    r->close();
}

// What a screen reader reads of the Records window: walked down from the
// window through the accessibility tree as the desktop's bridge walks it,
// the table, its headings and the cells of its first rows (numbers, times,
// values) each have a name.
void DisplayTest::recordsWindowReadsToAScreenReader() {
    frmWODFile* w = openThroughDialog(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(w);
    Trigger(w, "mnuRecords");
    frmRecords* r = main_->windows().records;
    QVERIFY(r && QTest::qWaitForWindowActive(r));
    XClickCell(r, 3, RecordsModel::kFirstChannelColumn);

    QStringList unnamed;
    QStringList tables;
    int headings = 0;
    int cells = 0;
    const auto named = [&unnamed](QAccessibleInterface* at, const QString& where) {
        if (at->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << where;
    };
    // Depth first from the window, as far as the tables; in a table its
    // column headings and the cells of its first rows.
    std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* at,
                                                                         const QString& path) {
        if (!at || at->state().invisible)
            return;
        const QString here = path + u'/' + QString::number(static_cast<int>(at->role()), 16);
        if (at->role() != QAccessible::Table) {
            for (int i = 0; i < at->childCount(); ++i)
                walk(at->child(i), here);
            return;
        }
        named(at, here);
        tables << at->text(QAccessible::Name);
        QAccessibleTableInterface* table = at->tableInterface();
        QVERIFY(table);
        for (int i = 0; i < at->childCount(); ++i) {
            QAccessibleInterface* child = at->child(i);
            if (child && child->role() == QAccessible::ColumnHeader) {
                named(child, here + u"/heading "_s + QString::number(i));
                ++headings;
            }
        }
        for (int row = 0; row < std::min(table->rowCount(), 6); ++row)
            for (int column = 0; column < table->columnCount(); ++column) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                if (!cell)
                    continue;
                named(cell, here + u"/cell %1,%2"_s.arg(row).arg(column));
                ++cells;
            }
    };
    walk(QAccessible::queryAccessibleInterface(r), r->objectName());

    // The table holds every column, the number and time too; the second view
    // that keeps those two in place while the rest scrolls sideways only
    // draws them again.
    QCOMPARE(tables, QStringList{u"Records"_s});
    QVERIFY2(headings >= r->records()->columnCount(), qPrintable(QString::number(headings)));
    QVERIFY2(cells >= 6 * r->records()->columnCount(), qPrintable(QString::number(cells)));
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"unnamed:\n"_s + unnamed.join(u'\n')));
    QVERIFY(!QAccessible::queryAccessibleInterface(r->table()->horizontalHeader())->text(QAccessible::Name).isEmpty());
    r->close();
}

void DisplayTest::screenshots() {
    if (qEnvironmentVariableIsEmpty("PELLWIN_SCREENSHOT_DIR"))
        QSKIP("PELLWIN_SCREENSHOT_DIR is not set");
    frmWODFile* w = openThroughDialog(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(w);
    w->QWidget::move(40, 260);
    XClick(Child<QPushButton>(w, "cmdFwd10"));
    XClick(Child<QPushButton>(w, "cmdFwd"));
    QVERIFY(SaveScreenshot(w, u"wod-window.png"_s));
    XClick(Child<QCheckBox>(w, "chkViewRudakA"));
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    QVERIFY(a);
    QVERIFY(SaveScreenshot(a, u"channel-window.png"_s));
    // 07:02, where the battery temperature is above its yellow limit and the
    // panel temperature above its red one.
    // A click back in the WOD window (whose activation goes to the first
    // record), then record 62 (07:02) as its scroll bar would set it.
    XClick(Child<QPushButton>(w, "cmdFwd"));
    main_->session().setCurrentRecord(62);
    QTest::qWait(kSettleMs);
    QCOMPARE(a->valueLabel(0x19)->toolTip(), u"above red high 50 DEG C"_s);
    QCOMPARE(a->valueLabel(0x17)->toolTip(), u"above yellow high 26 DEG C"_s);
    a->raise();
    XActivate(IdOf(a));
    QVERIFY(SaveScreenshot(a, u"channel-window-limits.png"_s));
    a->close();

    Trigger(w, "mnuRecords");
    frmRecords* records = main_->windows().records;
    QVERIFY(records);
    records->QWidget::move(40, 40);
    records->resize(900, 420);
    XClickCell(records, 11, RecordsModel::kTimeColumn);
    QVERIFY(SaveScreenshot(records, u"records-window.png"_s));
    records->close();

    Trigger(w, "View");
    QWidget* graph = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == u"frmGraph"_s && top->isVisible())
            graph = top;
    QVERIFY(graph);
    QVERIFY(QTest::qWaitForWindowActive(graph));
    const int entries[][2] = {{0, 11}, {1, 13}, {2, 14}}; // the temperatures of the sample
    for (const auto& e : entries)
        Child<QComboBox>(graph, qPrintable(u"cmbLine_%1"_s.arg(e[0])))->setCurrentIndex(e[1]);
    XClick(Child<QPushButton>(graph, "cmdView"));
    QVERIFY(SaveScreenshot(graph, u"graph-window.png"_s));
    graph->close();

    // The Trend window over the sample repeated every eight hours for two
    // days, one pass left out (a gap), three temperatures and a voltage,
    // with their limit lines and the list of their crossings.
    Trigger(w, "mnuTrend");
    frmTrend* trend = main_->windows().trend;
    QVERIFY(trend);
    QFile original(sample(u"rudak-a-sample.wod"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QStringList passes;
    for (int i = 1; i < 6; ++i) {
        if (i == 3)
            continue;
        QByteArray copy = bytes;
        for (int field = 0; field < 8; field += 4) {
            auto t = static_cast<std::uint32_t>(static_cast<std::uint8_t>(copy[field]) |
                                                static_cast<std::uint8_t>(copy[field + 1]) << 8 |
                                                static_cast<std::uint8_t>(copy[field + 2]) << 16) |
                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(copy[field + 3])) << 24;
            t += static_cast<std::uint32_t>(i) * 8 * 3600;
            for (int b = 0; b < 4; ++b)
                copy[field + b] = static_cast<char>(t >> (8 * b));
        }
        QFile f(sample(u"pass-%1.wod"_s.arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(copy) == copy.size());
        passes << f.fileName();
    }
    trend->addFiles(passes);
    for (int channel : {0x17, 0x19, 4})
        trend->setChannelTicked(channel, true);
    trend->QWidget::move(20, 20);
    trend->resize(1100, 800);
    trend->resetView();
    QCoreApplication::processEvents(); // the crossings that the ticks queued
    QVERIFY(trend->limitsShown());
    QVERIFY(trend->crossings() && trend->crossings()->list()->topLevelItemCount() > 0);
    const auto span = trend->trend().timeSpan();
    QVERIFY(span);
    trend->showCrossHair(static_cast<double>(span->first + 9 * 3600 + 1800));
    QVERIFY(SaveScreenshot(trend, u"trend-window.png"_s));

    // The same window zoomed to the first day's two passes with the
    // statistics under the plot, without the crossings list.
    trend->crossings()->hide();
    trend->setStatisticsShown(true);
    trend->resize(1260, 800);
    trend->setTimeRange(static_cast<double>(span->first), static_cast<double>(span->first + 12 * 3600));
    QTest::qWait(kSettleMs);
    QCOMPARE(trend->statisticsPane()->rowCount(), 3);
    QVERIFY(SaveScreenshot(trend, u"trend-statistics.png"_s));
    trend->close();

    Trigger(main_.get(), "mnuCoeff");
    QVERIFY(QTest::qWaitForWindowExposed(main_->windows().coeffView));
    QVERIFY(SaveScreenshot(main_->windows().coeffView, u"coeff-window.png"_s));
    Trigger(main_.get(), "mnuAbout");
    QVERIFY(QTest::qWaitForWindowExposed(main_->windows().about));
    QVERIFY(SaveScreenshot(main_->windows().about, u"about-window.png"_s));
}

void DisplayTest::cleanupTestCase() {
    main_.reset();
    if (!link_.isEmpty())
        QFile::remove(link_);
}

int main(int argc, char** argv) {
    // The program's own dialogs, not the desktop's: the test types into them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    DisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display.moc"
