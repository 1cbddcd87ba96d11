// The Records window: its cells against the channel windows' texts, the
// current record going both ways between it and the WOD data file window,
// copying, Go to Time, hidden columns, a new file and a payload change
// while it is open, and what a screen reader is given.
#include "UiFixtures.h"

#include "FrozenColumnsTable.h"
#include "Texts.h"
#include "frmRecords.h"

#include <QAccessible>
#include <QBrush>
#include <QAccessibleTableInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <random>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<ChannelView, 4> kViews{ChannelView::RudakA, ChannelView::RudakACanLan, ChannelView::RudakB,
                                            ChannelView::RudakBCanLan};
constexpr std::array<const char*, 4> kBoxes{"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB",
                                            "chkViewRudakBCanLan"};

// 24 May 2001 10:00:00, the start of the files below.
constexpr std::int64_t kTenOClock = kMay24_2001 + 10 * 3600;

// Opens the window from the WOD window's menu; it becomes the active
// window, where its shortcuts work.
frmRecords* OpenRecords(Program& s) {
    Trigger(s.wodWindow(), "mnuRecords");
    frmRecords* r = s.main->windows().records;
    if (!r || !QTest::qWaitForWindowActive(r))
        qFatal("the Records window did not open");
    return r;
}

void TickAllBoxes(frmWODFile* w) {
    for (const char* box : kBoxes)
        Child<QCheckBox>(w, box)->setChecked(true);
}

void ChoosePayload(Program& s, const char* payload) {
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), std::string_view(payload) == "B" ? "optRudak_1" : "optRudak_0"),
                      Qt::LeftButton);
}

// A click on a cell, as the mouse gives it.
void ClickCell(frmRecords* r, int row, int column) {
    FrozenColumnsTable* t = r->table();
    const QModelIndex index = r->records()->index(row, column);
    t->scrollTo(index);
    QAbstractItemView* view = column < t->frozenColumns() ? t->frozenView() : t;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

int CurrentRow(frmRecords* r) { return r->table()->currentIndex().row(); }

// Whether the row is selected and lies in the table's view.
bool RowShown(frmRecords* r, int row) {
    FrozenColumnsTable* t = r->table();
    const QModelIndex index = r->records()->index(row, RecordsModel::kTimeColumn);
    return t->selectionModel()->isRowSelected(row, {}) && t->viewport()->rect().intersects(t->visualRect(index));
}

// The text a channel window shows for a channel of the selected payload,
// or no value when none of the windows of that payload has a row for it.
std::optional<QString> ChannelWindowText(frmWODFile* w, pellwin::Payload payload, int channel) {
    for (ChannelView v : kViews) {
        const ChannelWindowKind& kind = KindOf(v);
        if (kind.payload == payload && channel >= kind.lo && channel <= kind.hi)
            return w->channelWindow(v)->valueLabel(channel - kind.lo)->text();
    }
    return std::nullopt;
}

// Every cell of `row` against what the WOD window and the channel windows
// show for the current record.
void CompareRowWithWindows(Program& s, frmRecords* r, int row) {
    frmWODFile* w = s.wodWindow();
    RecordsModel* m = r->records();
    QCOMPARE(LabelText(w, "lblPos"), m->cellText(row, RecordsModel::kRecordColumn));
    QCOMPARE(LabelText(w, "lblTime"), m->cellText(row, RecordsModel::kTimeColumn));
    for (int c = RecordsModel::kFirstChannelColumn; c < m->columnCount(); ++c) {
        const int channel = pellwin::ChannelNumber(m->channelTextOf(c).toStdString());
        const std::optional<QString> shown = ChannelWindowText(w, *s.g->payload(), channel);
        QCOMPARE(m->cellText(row, c), shown.value_or(u"--"_s));
    }
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void withoutAFileTheWindowGivesTheNoDataMessage();
    void opensOnceFromBothMenusAsASizableWindow();
    void headingsComeFromTheSelectedPayloadsTable();
    void cellsShowWhatTheChannelWindowsShow_data();
    void cellsShowWhatTheChannelWindowsShow();
    void movesInTheWodWindowSelectAndShowTheRow();
    void rowsChosenHereMoveTheWholeProgram_data();
    void rowsChosenHereMoveTheWholeProgram();
    void aClickOnTheRowShownAfterAReadMakesItCurrent();
    void backToRecordAfterTheWodWindowsReturnToTheStart();
    void copyGivesTheSelectedCellsWithHeadingsAndTimes();
    void goToTime_data();
    void goToTime();
    void hiddenColumnsStayHiddenForTheRun();
    void frozenColumnsStayWhileScrollingSideways();
    void frozenHeadingsAndTheNextColumnAfterASidewaysScroll();
    void aNewFileRefillsTheOpenWindow();
    void aPayloadChangeConvertsAgain();
    void screenReaderNames();
    void cellsOutsideTheirLimitsLookAsInTheChannelWindows();
};

void RecordsTest::cleanup() {
    // The hidden columns hold for the whole program run; each test starts
    // with all of them shown.
    Program s;
    s.readNew(1, {3});
    frmRecords* r = OpenRecords(s);
    emit r->columnMenu()->aboutToShow();
    Child<QAction>(r->columnMenu(), "mnuShowAllColumns")->trigger();
}

void RecordsTest::withoutAFileTheWindowGivesTheNoDataMessage() {
    Program s;
    Trigger(s.main.get(), "mnuRecords");
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    QCOMPARE(s.platform.shown[0].message, pellwin::NoDataLoadedMessage());
    QCOMPARE(s.platform.shown[0].parent, s.main.get());
    QVERIFY(!s.main->windows().records);

    // Without coefficients nothing can be loaded, and the item is not offered.
    Program bare(false);
    QVERIFY(!Child<QAction>(bare.main.get(), "mnuRecords")->isEnabled());
}

void RecordsTest::opensOnceFromBothMenusAsASizableWindow() {
    Program s;
    s.readNew(5);
    frmRecords* r = OpenRecords(s);
    QVERIFY(r && r->isVisible());
    Trigger(s.main.get(), "mnuRecords");
    QCOMPARE(s.main->windows().records, r);
    QCOMPARE(r->windowTitle(), u"Records"_s);
    QVERIFY(r->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(r->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(r->minimumSize() != r->maximumSize());
    QVERIFY(s.platform.shown.empty());

    r->close();
    QTRY_VERIFY(!s.main->windows().records);
    QVERIFY(OpenRecords(s));
}

void RecordsTest::headingsComeFromTheSelectedPayloadsTable() {
    Program s;
    s.readNew(3, {3, 0x2F, 99, 0x1F});
    RecordsModel* m = OpenRecords(s)->records();
    QStringList headings;
    for (int c = 0; c < m->columnCount(); ++c)
        headings << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{u"Record"_s, u"Time (UTC)"_s, u"3 A Chan 3 [V]"_s, u"2F A Chan 47 [mA]"_s,
                                    u"63 Error []"_s, u"1F A Chan 31 [V]"_s}));
    QCOMPARE(m->rowCount(), 3);
}

void RecordsTest::cellsShowWhatTheChannelWindowsShow_data() {
    QTest::addColumn<QString>("payload");
    QTest::newRow("A") << u"A"_s;
    QTest::newRow("B") << u"B"_s;
}

void RecordsTest::cellsShowWhatTheChannelWindowsShow() {
    QFETCH(QString, payload);
    Program s;
    ChoosePayload(s, payload == "B"_L1 ? "B" : "A");
    // Main and Can/Lan channels of both payloads, channels that payload B's
    // table does not hold (46, 47, 62), and the invalid channel marker;
    // channel 5 is in no position.
    WodContent content;
    content.channels = {0, 3, 25, 26, 41, 46, 99, 47, 62};
    content.records = 300;
    std::mt19937 random(20010524);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(content.records) * content.channels.size());
    for (auto& x : samples)
        x = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random));
    content.sample = [&samples, n = content.channels.size()](int k, int j) {
        return samples[static_cast<std::size_t>(k) * n + static_cast<std::size_t>(j - 1)];
    };
    frmWODFile* w = s.readNew(content);
    TickAllBoxes(w);
    frmRecords* r = OpenRecords(s);
    QCOMPARE(r->records()->cellText(0, RecordsModel::kFirstChannelColumn + 6), u"--"_s); // the marker

    for (int i = 0; i < 12; ++i) {
        const int row = std::uniform_int_distribution<int>(0, content.records - 1)(random);
        ClickCell(r, row, RecordsModel::kFirstChannelColumn + i % 9);
        QCOMPARE(LabelText(w, "lblPos"), QString::number(row + 1));
        CompareRowWithWindows(s, r, row);
    }
    // The channel the file lacks keeps its "--" and has no column.
    QCOMPARE(ChannelWindowText(w, *s.g->payload(), 5), u"--"_s);
}

void RecordsTest::movesInTheWodWindowSelectAndShowTheRow() {
    Program s;
    frmWODFile* w = s.readNew(400);
    frmRecords* r = OpenRecords(s);
    struct Step {
        const char* button;
        int row;
    };
    // From the initial state ">>" goes to the eleventh record.
    for (Step step : {Step{"cmdFwd10", 10}, Step{"cmdEnd", 399}, Step{"cmdRev", 398}, Step{"cmdZero", 0},
                      Step{"cmdFwd", 1}}) {
        Click(w, step.button);
        QCOMPARE(CurrentRow(r), step.row);
        QVERIFY2(RowShown(r, step.row), step.button);
        QCOMPARE(r->table()->selectionModel()->selectedRows(RecordsModel::kTimeColumn).size(), 1);
    }
    // The scroll bar is a move too.
    Child<QScrollBar>(w, "hscroll")->setValue(250);
    QCOMPARE(CurrentRow(r), 250);
    QVERIFY(RowShown(r, 250));
}

void RecordsTest::rowsChosenHereMoveTheWholeProgram_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: a page away, whatever the page is
    QTest::newRow("Down") << int(Qt::Key_Down) << 40 << 41;
    QTest::newRow("Up") << int(Qt::Key_Up) << 40 << 39;
    QTest::newRow("Home") << int(Qt::Key_Home) << 40 << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 40 << 199;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 40 << -1;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 150 << -1;
}

void RecordsTest::rowsChosenHereMoveTheWholeProgram() {
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    Program s;
    frmWODFile* w = s.readNew(200, {3, 0x30});
    TickAllBoxes(w);
    frmRecords* r = OpenRecords(s);
    ClickCell(r, from, RecordsModel::kFirstChannelColumn);
    QCOMPARE(LabelText(w, "lblPos"), QString::number(from + 1));
    CompareRowWithWindows(s, r, from);

    QTest::keyClick(r->table(), Qt::Key(key));
    const int row = CurrentRow(r);
    if (to >= 0)
        QCOMPARE(row, to);
    else
        QVERIFY(std::abs(row - from) > 5);
    QCOMPARE(int(s.g->currentRecord), row);
    CompareRowWithWindows(s, r, row);
    // Then the WOD window's own next move starts from there.
    Click(w, "cmdFwd");
    QCOMPARE(LabelText(w, "lblPos"), QString::number(std::min(row + 1, 199) + 1));
}

void RecordsTest::aClickOnTheRowShownAfterAReadMakesItCurrent() {
    Program s;
    frmWODFile* w = s.readNew(20);
    frmRecords* r = OpenRecords(s);
    QCOMPARE(LabelText(w, "lblPos"), u"-"_s);
    QCOMPARE(CurrentRow(r), 0); // where the program stands, not yet a move
    ClickCell(r, 0, RecordsModel::kTimeColumn);
    QCOMPARE(LabelText(w, "lblPos"), u"1"_s);
}

void RecordsTest::backToRecordAfterTheWodWindowsReturnToTheStart() {
    Program s;
    frmWODFile* w = s.readNew(120);
    frmRecords* r = OpenRecords(s);
    ClickCell(r, 77, RecordsModel::kFirstChannelColumn);
    QCOMPARE(LabelText(w, "lblPos"), u"78"_s);
    auto* back = Child<QAction>(r, "mnuBack");
    QVERIFY(!back->isEnabled()); // already there

    // A return to the WOD window goes to the first record, here too.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(LabelText(w, "lblPos"), u"1"_s);
    QCOMPARE(CurrentRow(r), 0);
    QVERIFY(back->isEnabled());
    QCOMPARE(back->text(), u"&Back to Record 78"_s);

    r->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r));
    QTest::keyClick(r->table(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(CurrentRow(r), 77);
    QVERIFY(RowShown(r, 77));
    QCOMPARE(LabelText(w, "lblPos"), u"78"_s);
    QVERIFY(!back->isEnabled());
}

void RecordsTest::copyGivesTheSelectedCellsWithHeadingsAndTimes() {
    Program s;
    // Channel 3 of payload A: 0.5 x + 3; channel 30 (1E): 0.5 x + 30; the
    // sample of record k at position j is 100 k + j.
    s.readNew(6, {3, 99, 0x1E});
    frmRecords* r = OpenRecords(s);
    RecordsModel* m = r->records();
    QItemSelectionModel* sel = r->table()->selectionModel();
    const int c3 = RecordsModel::kFirstChannelColumn, marker = c3 + 1, c30 = c3 + 2;
    const auto select = [&](int top, int left, int bottom, int right) {
        sel->select(QItemSelection(m->index(top, left), m->index(bottom, right)), QItemSelectionModel::Select);
    };

    // A block of two rows: the time comes with it.
    sel->clearSelection();
    select(2, c3, 3, marker);
    QCOMPARE(r->selectionText(), u"Time\t3 A Chan 3 [V]\t63 Error []\n"
                                 "24 May 2001 00:02:00\t103.5\t--\n"
                                 "24 May 2001 00:03:00\t153.5\t--\n"_s);
    // Cells apart: the cells between them stay empty; the record number
    // comes when chosen.
    sel->clearSelection();
    select(1, RecordsModel::kRecordColumn, 1, RecordsModel::kRecordColumn);
    select(1, c3, 1, c3);
    select(4, c30, 4, c30);
    QCOMPARE(r->selectionText(), u"Record\tTime\t3 A Chan 3 [V]\t1E A Chan 30 [V]\n"
                                 "2\t24 May 2001 00:01:00\t53.5\t\n"
                                 "\t24 May 2001 00:04:00\t\t231.5\n"_s);
    // A hidden column is left out; Ctrl+C puts the text on the clipboard.
    r->setColumnShown(c3, false);
    r->table()->setFocus();
    QTest::keyClick(r->table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Record\tTime\t1E A Chan 30 [V]\n"
                                                   "2\t24 May 2001 00:01:00\t\n"
                                                   "\t24 May 2001 00:04:00\t231.5\n"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), r->selectionText());
}

void RecordsTest::goToTime_data() {
    QTest::addColumn<std::int64_t>("asked"); // seconds after 10:00:00
    QTest::addColumn<int>("row");            // -1: no record, a message
    QTest::newRow("at the third record") << std::int64_t(120) << 2;
    QTest::newRow("between two records") << std::int64_t(121) << 3;
    QTest::newRow("just before the first") << std::int64_t(-1) << 0;
    QTest::newRow("a day before") << std::int64_t(-86400) << 0;
    QTest::newRow("at the last record") << std::int64_t(9 * 60) << 9;
    QTest::newRow("after the last record") << std::int64_t(9 * 60 + 1) << -1;
}

void RecordsTest::goToTime() {
    QFETCH(std::int64_t, asked);
    QFETCH(int, row);
    Program s;
    WodContent content;
    content.start = kTenOClock;
    content.records = 10;
    content.channels = {3};
    frmWODFile* w = s.readNew(content);
    frmRecords* r = OpenRecords(s);
    ClickCell(r, 5, RecordsModel::kFirstChannelColumn);

    s.platform.nextDateTime = QDateTime::fromSecsSinceEpoch(kTenOClock + asked, QTimeZone::utc());
    QTest::keyClick(r->table(), Qt::Key_G, Qt::ControlModifier);
    // The question starts at the current row's time, and says its zone.
    QCOMPARE(s.platform.dateTimesOffered.value(0), QDateTime::fromSecsSinceEpoch(kTenOClock + 300, QTimeZone::utc()));
    QVERIFY2(s.platform.dateTimePrompts.value(0).contains(u"(UTC)"_s), qPrintable(s.platform.dateTimePrompts.value(0)));
    if (row < 0) {
        QCOMPARE(s.platform.texts(),
                 QStringList{u"No record of this file is at or after 24 May 2001 10:09:01.  Its last record is at "
                             "24 May 2001 10:09:00."_s});
        row = 5; // the row stays
    } else {
        QVERIFY(s.platform.shown.empty());
        QVERIFY(RowShown(r, row));
    }
    QCOMPARE(CurrentRow(r), row);
    QCOMPARE(LabelText(w, "lblPos"), QString::number(row + 1));

    // A cancelled question changes nothing.
    s.platform.nextDateTime.reset();
    Trigger(r, "mnuGoToTime");
    QCOMPARE(CurrentRow(r), row);
}

void RecordsTest::hiddenColumnsStayHiddenForTheRun() {
    Program s;
    s.readNew(4, {3, 4, 3});
    frmRecords* r = OpenRecords(s);
    QMenu* menu = r->columnMenu();
    emit menu->aboutToShow();
    auto* third = Child<QAction>(menu, "column_2");
    QVERIFY(third->isChecked());
    QCOMPARE(third->text(), u"3 A Chan 3 [V]"_s);
    third->trigger();
    // Both positions of channel 3 go.
    FrozenColumnsTable* t = r->table();
    QVERIFY(t->isColumnHidden(2) && !t->isColumnHidden(3) && t->isColumnHidden(4));
    // The time column may go too; the frozen view then shows the number only.
    emit menu->aboutToShow();
    Child<QAction>(menu, "column_1")->trigger();
    QVERIFY(t->frozenView()->isColumnHidden(1));
    QCOMPARE(t->frozenView()->width(), t->columnWidth(0));

    // Kept in a new window, and for a new file that holds the channel.
    r->close();
    QTRY_VERIFY(!s.main->windows().records);
    s.readNew(4, {5, 3});
    r = OpenRecords(s);
    QVERIFY(r->table()->isColumnHidden(1) && !r->table()->isColumnHidden(2) && r->table()->isColumnHidden(3));
    emit r->columnMenu()->aboutToShow();
    QVERIFY(!Child<QAction>(r->columnMenu(), "column_3")->isChecked());
    Child<QAction>(r->columnMenu(), "mnuShowAllColumns")->trigger();
    for (int c = 0; c < r->records()->columnCount(); ++c)
        QVERIFY(!r->table()->isColumnHidden(c));
}

void RecordsTest::frozenColumnsStayWhileScrollingSideways() {
    Program s;
    std::vector<std::uint8_t> channels;
    for (int c = 0; c < 100; ++c)
        channels.push_back(static_cast<std::uint8_t>(c % 63));
    s.readNew(50, channels);
    frmRecords* r = OpenRecords(s);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    FrozenColumnsTable* t = r->table();
    QTableView* frozen = t->frozenView();
    QVERIFY(frozen->isVisible());
    QCOMPARE(frozen->x(), t->viewport()->x());
    QCOMPARE(frozen->width(), t->columnWidth(0) + t->columnWidth(1));
    for (int c = 2; c < r->records()->columnCount(); ++c)
        QVERIFY(frozen->isColumnHidden(c));

    // Right along the row to the last column and back: the current cell is
    // never beneath the frozen columns, and the frozen view follows rows.
    ClickCell(r, 30, RecordsModel::kFirstChannelColumn);
    for (int i = 0; i < 99; ++i)
        QTest::keyClick(t, Qt::Key_Right);
    QCOMPARE(t->currentIndex().column(), 101);
    QVERIFY(t->horizontalScrollBar()->value() > 0);
    for (int i = 0; i < 99; ++i) {
        QTest::keyClick(t, Qt::Key_Left);
        QVERIFY(t->visualRect(t->currentIndex()).left() >= t->frozenWidth());
    }
    QCOMPARE(t->currentIndex().column(), 2);
    QTest::keyClick(t, Qt::Key_End);
    QCOMPARE(frozen->verticalScrollBar()->value(), t->verticalScrollBar()->value());
    QVERIFY(frozen->visualRect(r->records()->index(49, 0)).intersects(frozen->viewport()->rect()));
}

void RecordsTest::frozenHeadingsAndTheNextColumnAfterASidewaysScroll() {
    Program s;
    std::vector<std::uint8_t> channels;
    for (int c = 0; c < 60; ++c)
        channels.push_back(static_cast<std::uint8_t>(c));
    s.readNew(20, channels);
    frmRecords* r = OpenRecords(s);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    FrozenColumnsTable* t = r->table();
    QScrollBar* across = t->horizontalScrollBar();
    // What shows over the frozen columns, heading and cells, and where the
    // first column beside them starts.
    const auto check = [&](const char* how) {
        QVERIFY2(across->value() > 0, how);
        const QPoint heading(t->viewport()->x() + 4, t->horizontalHeader()->geometry().center().y());
        QWidget* top = t->childAt(heading);
        QVERIFY2(top && (top == t->frozenView() || t->frozenView()->isAncestorOf(top)), how);
        const int edge = t->frozenWidth();
        const int next = t->columnAt(edge);
        QVERIFY2(next >= RecordsModel::kFirstChannelColumn, how);
        QCOMPARE(t->columnViewportPosition(next), edge);
    };
    ClickCell(r, 3, RecordsModel::kFirstChannelColumn);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(t, Qt::Key_Right);
    check("Right");
    across->setValue(0);
    across->setSliderDown(true); // dragged
    across->setSliderPosition(across->maximum() / 3 + 7);
    across->setSliderDown(false);
    check("dragged");
    across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    check("arrow");
    const int atArrow = across->value();
    across->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QVERIFY(across->value() < atArrow);
    across->triggerAction(QAbstractSlider::SliderToMaximum);
    check("to the end");
}

void RecordsTest::aNewFileRefillsTheOpenWindow() {
    Program s;
    frmWODFile* w = s.readNew(30, {3, 4});
    frmRecords* r = OpenRecords(s);
    ClickCell(r, 20, RecordsModel::kFirstChannelColumn);
    QCOMPARE(LabelText(w, "lblPos"), u"21"_s);

    s.readNew(7, {0x30, 3, 5});
    RecordsModel* m = r->records();
    QCOMPARE(m->rowCount(), 7);
    QCOMPARE(m->columnCount(), 5);
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), u"30 A Chan 48 [mA]"_s);
    QCOMPARE(m->cellText(6, 4), u"306.5"_s); // 0.5 x + 5 of sample 603
    // No record is chosen yet, as in the WOD window.
    QCOMPARE(LabelText(w, "lblPos"), u"-"_s);
    QVERIFY(!r->table()->selectionModel()->hasSelection());
    QVERIFY(!Child<QAction>(r, "mnuBack")->isEnabled());
    ClickCell(r, 6, 2);
    QCOMPARE(LabelText(w, "lblPos"), u"7"_s);
}

void RecordsTest::aPayloadChangeConvertsAgain() {
    Program s;
    frmWODFile* w = s.readNew(12, {3, 0x1E, 0x2F});
    TickAllBoxes(w);
    frmRecords* r = OpenRecords(s);
    ClickCell(r, 4, RecordsModel::kFirstChannelColumn);
    QCOMPARE(r->records()->cellText(4, 2), u"203.5"_s);
    r->table()->selectionModel()->select(r->records()->index(4, 3), QItemSelectionModel::Select);

    ChoosePayload(s, "B");
    RecordsModel* m = r->records();
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), u"3 B Chan 3 [W]"_s);
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), u"1E B Chan 30 [dB]"_s);
    QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), u"2F Error []"_s);
    QCOMPARE(m->cellText(4, 2), u"799"_s); // 2 x - 3 of sample 401
    // The row and its selection stay; a move shows the new values in the
    // channel windows of payload B too.
    QCOMPARE(CurrentRow(r), 4);
    QVERIFY(r->table()->selectionModel()->isSelected(m->index(4, 3)));
    ClickCell(r, 5, 2);
    CompareRowWithWindows(s, r, 5);
}

void RecordsTest::screenReaderNames() {
    Program s;
    s.readNew(3, {3, 99});
    frmRecords* r = OpenRecords(s);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(r->table());
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->text(QAccessible::Name), u"Records"_s);
    QAccessibleInterface* marker = table->tableInterface()->cellAt(1, 3);
    QVERIFY(marker);
    QCOMPARE(marker->text(QAccessible::Name), u"no value"_s);
    QCOMPARE(marker->text(QAccessible::Description), u"Record 2, 63 Error []"_s);
    QAccessibleInterface* value = table->tableInterface()->cellAt(1, 2);
    QCOMPARE(value->text(QAccessible::Name), u"53.5"_s);
    const QList<QAccessibleInterface*> headings = value->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headings.size(), 1);
    QCOMPARE(headings[0]->text(QAccessible::Name), u"3 A Chan 3 [V]"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(r->table()->frozenView())->text(QAccessible::Name),
             u"Record numbers and times"_s);
}

void RecordsTest::cellsOutsideTheirLimitsLookAsInTheChannelWindows() {
    Program s(true, "A 3 - - 50 100\n");
    frmWODFile* w = s.readNew(4, {3, 5}); // channel 3: 3.5 in record 0, 103.5 in record 2; channel 5 has no limits
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(true);
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    RecordsModel* m = OpenRecords(s)->records();
    const int three = RecordsModel::kFirstChannelColumn;
    const int five = three + 1;
    Click(w, "cmdFwd10");
    Click(w, "cmdRev"); // record 2 in the channel window
    const QLabel* label = a->valueLabel(3);
    const QModelIndex outside = m->index(2, three);
    QCOMPARE(m->data(outside, Qt::DisplayRole).toString(), label->text());
    QCOMPARE(label->text(), u"103.5 \u25B2"_s);
    QCOMPARE(m->data(outside, Qt::ToolTipRole).toString(), label->toolTip());
    QCOMPARE(m->data(outside, Qt::BackgroundRole).value<QBrush>().color(), label->palette().color(QPalette::Window));
    QCOMPARE(m->data(outside, Qt::ForegroundRole).value<QBrush>().color(), label->palette().color(QPalette::WindowText));
    QCOMPARE(m->data(outside, Qt::AccessibleTextRole).toString(), u"103.5, above red high 100 V"_s);
    // Within limits, and without limits: the table's own look.
    for (const QModelIndex& plain : {m->index(0, three), m->index(2, five)}) {
        QCOMPARE(m->data(plain, Qt::DisplayRole).toString(), m->cellText(plain.row(), plain.column()));
        QVERIFY(!m->data(plain, Qt::BackgroundRole).isValid());
        QVERIFY(!m->data(plain, Qt::ToolTipRole).isValid());
    }
}

QTEST_MAIN(RecordsTest)
#include "test_records.moc"
