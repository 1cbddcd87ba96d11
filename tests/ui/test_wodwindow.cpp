// The WOD data file window: header labels after a read, the moves in the
// initial and the normal state, the scroll bar, the time label, activation,
// the running counts, and closing.
#include "UiFixtures.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using Move = frmWODFile::Move;
Q_DECLARE_METATYPE(frmWODFile::Move)

namespace {

// 24 May 2001 10:00:00.
constexpr std::int64_t kTenOClock = kMay24_2001 + 10 * 3600;

const char* ButtonOf(Move m) {
    switch (m) {
    case Move::Zero: return "cmdZero";
    case Move::Rev10: return "cmdRev10";
    case Move::Rev: return "cmdRev";
    case Move::Fwd: return "cmdFwd";
    case Move::Fwd10: return "cmdFwd10";
    case Move::End: return "cmdEnd";
    }
    return "";
}

// Counts the paints of one label and keeps the text each paint showed.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QLabel* label) : label_(label) { label->installEventFilter(this); }
    int paints = 0;
    QString lastPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint) {
            ++paints;
            lastPainted = label_->text();
        }
        return false;
    }

private:
    QLabel* label_;
};

} // namespace

class WodWindowTest : public QObject {
    Q_OBJECT
private slots:
    void readFillsTheHeader();
    void moves_data();
    void moves();
    void movesWithoutRecordsShowNoRecord();
    void scrollBarCountsOnlyCompletedChanges();
    void shorterFileAfterLongerOne();
    void timeLabelOfARecord();
    void newFileClearsTheEarlierRecordsReadouts();
    void generalDateText_data();
    void generalDateText();
    void activationFromAnotherProgramWindowGoesToTheFirstRecord();
    void activationSources();
    void showActivationIsStateNotTiming_data();
    void showActivationIsStateNotTiming();
    void readRestoresAMinimisedWindow();
    void keysMoveAsTheButtons_data();
    void keysMoveAsTheButtons();
    void accessibilityActionsRunTheClickEvents();
    void longPathIsElidedWithTheWholePathAsToolTip();
    void hundredChannelListScrolls();
    void graphMessageOpensOverThisWindow();
    void runningCountIsThrottledButEndsOnTheTotal();
    void declinedReadHidesTheWindow();
    void closingHidesChannelWindowsAndKeepsTheGraph();
    void exitClosesChannelWindowsAndGraph();
    void viewGraphIsOneWindow();
};

void WodWindowTest::readFillsTheHeader() {
    Program s;
    WodContent content;
    content.start = kMay24_2001;
    content.stop = kMay24_2001 + 120;
    content.interval = 60;
    content.channels = {3, 5, 31};
    content.records = 2;
    const QString file = s.wod(QStringLiteral("pass.wod"), content);
    frmWODFile* w = s.read(file);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("WOD Data File"));
    QCOMPARE(LabelText(w, "lblInputFileName"), file);
    QCOMPARE(LabelText(w, "lblEstRec"), QStringLiteral("2"));
    QCOMPARE(LabelText(w, "lblCollInterval"), QStringLiteral("60"));
    QCOMPARE(LabelText(w, "lblNumChan"), QStringLiteral("3"));
    QCOMPARE(LabelText(w, "lblStart"), QStringLiteral("5/24/2001 0:00:00"));
    QCOMPARE(LabelText(w, "lblStop"), QStringLiteral("5/24/2001 0:02:00"));
    QCOMPARE(LabelText(w, "lblChannelList"), QStringLiteral("3, 5, 1F, "));
    QCOMPARE(LabelText(w, "lblReadCount"), QStringLiteral("2"));
    QCOMPARE(LabelText(w, "lblWriteCount"), QString());
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));
    QCOMPARE(LabelText(w, "lblFileName"), QStringLiteral("WOD Data File:"));
    QCOMPARE(LabelText(w, "lblCollInt"), QStringLiteral("Collection  Interval:"));
    QCOMPARE(Child<QLabel>(w, "lblEstRecords")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QCOMPARE(Child<QLabel>(w, "lblStartTime")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB", "chkViewRudakBCanLan"})
        QVERIFY(!Child<QCheckBox>(w, box)->isChecked());
}

void WodWindowTest::moves_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("from"); // -1: right after the read, lblPos "-"
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("expected");
    QTest::newRow(">> near the end") << 25 << 20 << Move::Fwd10 << 24;
    QTest::newRow("> at the end") << 25 << 24 << Move::Fwd << 24;
    QTest::newRow("<< near the start") << 25 << 5 << Move::Rev10 << 0;
    QTest::newRow("< at the start") << 25 << 0 << Move::Rev << 0;
    QTest::newRow("> in the middle") << 25 << 7 << Move::Fwd << 8;
    QTest::newRow("< in the middle") << 25 << 7 << Move::Rev << 6;
    QTest::newRow(">> in the middle") << 25 << 7 << Move::Fwd10 << 17;
    QTest::newRow("<< in the middle") << 25 << 17 << Move::Rev10 << 7;
    QTest::newRow("|< in the middle") << 25 << 7 << Move::Zero << 0;
    QTest::newRow(">| in the middle") << 25 << 7 << Move::End << 24;
    QTest::newRow("initial >") << 25 << -1 << Move::Fwd << 0;
    QTest::newRow("initial <") << 25 << -1 << Move::Rev << 24;
    QTest::newRow("initial >>") << 25 << -1 << Move::Fwd10 << 10;
    QTest::newRow("initial <<") << 25 << -1 << Move::Rev10 << 0;
    QTest::newRow("initial |<") << 25 << -1 << Move::Zero << 0;
    QTest::newRow("initial >|") << 25 << -1 << Move::End << 24;
    QTest::newRow("initial >> with 10 records") << 10 << -1 << Move::Fwd10 << 9;
    QTest::newRow("initial >> with 4 records") << 4 << -1 << Move::Fwd10 << 3;
    QTest::newRow("one record >") << 1 << 0 << Move::Fwd << 0;
    QTest::newRow("one record >>") << 1 << 0 << Move::Fwd10 << 0;
    QTest::newRow("one record <") << 1 << 0 << Move::Rev << 0;
    QTest::newRow("one record initial <") << 1 << -1 << Move::Rev << 0;
    QTest::newRow("one record >|") << 1 << 0 << Move::End << 0;
}

void WodWindowTest::moves() {
    QFETCH(int, records);
    QFETCH(int, from);
    QFETCH(Move, move);
    QFETCH(int, expected);
    Program s;
    frmWODFile* w = s.readNew(records);
    auto* scroll = Child<QScrollBar>(w, "hscroll");
    if (from >= 0) {
        scroll->setValue(from); // as the user would, with the thumb
        Click(w, "cmdZero");
        scroll->setValue(from);
        QCOMPARE(int(s.g->currentRecord), from);
        QCOMPARE(LabelText(w, "lblPos"), QString::number(from + 1));
    }
    Click(w, ButtonOf(move));
    QCOMPARE(int(s.g->currentRecord), expected);
    QCOMPARE(LabelText(w, "lblPos"), QString::number(expected + 1));
    QCOMPARE(scroll->value(), expected);
    QCOMPARE(scroll->maximum(), records - 1);
    // A minute between records from midnight on; midnight shows the date alone.
    QCOMPARE(LabelText(w, "lblTime"),
             expected == 0 ? u"24 May 2001"_s : u"24 May 2001 00:%1:00"_s.arg(expected, 2, 10, QLatin1Char('0')));
}

void WodWindowTest::movesWithoutRecordsShowNoRecord() {
    // A file whose records are cut short holds no complete record: every
    // move lands on index 0, converts nothing and shows no record number.
    Program s;
    frmWODFile* w = s.readNew(WodContent{.start = kTenOClock, .stop = kTenOClock + 600, .channels = {3}});
    QCOMPARE(s.g->recordCount, std::int16_t(0));
    QVERIFY(s.g->dataLoaded);
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(true);
    ChannelWindow* a = w->channelWindow(ChannelView::RudakA);
    QVERIFY(a);
    auto* scroll = Child<QScrollBar>(w, "hscroll");
    for (Move m : {Move::Rev, Move::End, Move::Zero, Move::Fwd, Move::Fwd10, Move::Rev10}) {
        Click(w, ButtonOf(m));
        QCOMPARE(int(s.g->currentRecord), 0);
        QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));
        QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("24 May 2001 10:00:00"));
        QCOMPARE(scroll->minimum(), 0);
        QCOMPARE(scroll->maximum(), 0);
        QCOMPARE(scroll->value(), 0);
        QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("--"));
    }
}

void WodWindowTest::scrollBarCountsOnlyCompletedChanges() {
    Program s;
    frmWODFile* w = s.readNew(25);
    auto* scroll = Child<QScrollBar>(w, "hscroll");
    QCOMPARE(scroll->singleStep(), 1);
    QCOMPARE(scroll->pageStep(), 5);
    QCOMPARE(scroll->maximum(), 24);

    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd); // arrow
    QCOMPARE(int(s.g->currentRecord), 1);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("2"));
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd); // trough
    QCOMPARE(int(s.g->currentRecord), 6);

    // Dragging the thumb changes nothing until it is released.
    scroll->setSliderDown(true);
    scroll->setSliderPosition(15);
    QCOMPARE(int(s.g->currentRecord), 6);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("7"));
    scroll->setSliderDown(false);
    QCOMPARE(int(s.g->currentRecord), 15);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("16"));

    // A button move takes the thumb along.
    Click(w, "cmdEnd");
    QCOMPARE(scroll->value(), 24);
}

void WodWindowTest::shorterFileAfterLongerOne() {
    Program s;
    frmWODFile* w = s.readNew(20);
    Click(w, "cmdEnd");
    QCOMPARE(int(s.g->currentRecord), 19);
    QCOMPARE(s.readNew(12), w);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));
    auto* scroll = Child<QScrollBar>(w, "hscroll");
    QCOMPARE(scroll->maximum(), 11);
    Click(w, "cmdEnd");
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("12"));
    Click(w, "cmdFwd10");
    QCOMPARE(int(s.g->currentRecord), 11);
    // And back to a longer file: positions beyond the shorter file's range
    // are reached, not cut back to it.
    s.readNew(30);
    Click(w, "cmdRev"); // initial state: the last record
    QCOMPARE(int(s.g->currentRecord), 29);
    QCOMPARE(scroll->value(), 29);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("30"));
}

void WodWindowTest::timeLabelOfARecord() {
    Program s;
    frmWODFile* w = s.readNew(WodContent{.start = kTenOClock, .interval = 60, .channels = {3}, .records = 10});
    // Nothing was loaded when the window first showed: no time yet.
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("Time Value"));
    Click(w, "cmdFwd"); // index 0
    Click(w, "cmdFwd");
    Click(w, "cmdFwd");
    Click(w, "cmdFwd");
    QCOMPARE(int(s.g->currentRecord), 3);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("4"));
    // The C locale's short date and its time with seconds.
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("24 May 2001 10:03:00"));
    // Its zone is said beside it and to a screen reader; its own texts stay.
    auto* time = Child<QLabel>(w, "lblTime");
    QCOMPARE(time->toolTip(), QStringLiteral("WOD Time of Current Record"));
    QVERIFY2(time->accessibleDescription().contains(QStringLiteral("UTC")), qPrintable(time->accessibleDescription()));
    auto* zone = Child<QLabel>(w, "lblTimeZone");
    QCOMPARE(zone->text(), QStringLiteral("UTC"));
    QVERIFY(zone->isVisible());
    // Clear of the time's text, which is centred in its label.
    const int textWidth = time->fontMetrics().horizontalAdvance(time->text());
    QVERIFY(zone->geometry().left() > time->geometry().center().x() + textWidth / 2);
}

// The record time and the export's count belong to the file they were
// shown for: a completed read takes them back to their first texts, as it
// does the record number, and leaves the rest to the new file's values. A
// read that does not complete changes none of them.
void WodWindowTest::newFileClearsTheEarlierRecordsReadouts() {
    Program s;
    frmWODFile* w = s.readNew(
        WodContent{.start = kTenOClock, .stop = kTenOClock + 600, .interval = 60, .channels = {3}, .records = 10});
    Click(w, "cmdEnd");
    Click(s.main.get(), "cmdWriteFile");
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("24 May 2001 10:09:00"));
    QCOMPARE(LabelText(w, "lblWriteCount"), QStringLiteral("10"));
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("10"));

    s.platform.answers = {pellwin::Answer::No}; // a declined read keeps the earlier file
    s.readNew(4, {3, 63});
    QCOMPARE(s.platform.texts().size(), 1);
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("24 May 2001 10:09:00"));
    QCOMPARE(LabelText(w, "lblWriteCount"), QStringLiteral("10"));

    s.readNew(WodContent{
        .start = kTenOClock + 3600, .stop = kTenOClock + 3720, .interval = 30, .channels = {3, 5}, .records = 4});
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("Time Value"));
    QCOMPARE(LabelText(w, "lblWriteCount"), QString());
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));
    QCOMPARE(LabelText(w, "lblReadCount"), QStringLiteral("4"));
    QCOMPARE(LabelText(w, "lblCollInterval"), QStringLiteral("30"));
    QCOMPARE(LabelText(w, "lblChannelList"), QStringLiteral("3, 5, "));
    QCOMPARE(Child<QScrollBar>(w, "hscroll")->maximum(), 3);
    // The next move shows the new file's record.
    Click(w, "cmdFwd");
    QCOMPARE(LabelText(w, "lblTime"), QStringLiteral("24 May 2001 11:00:00"));
}

void WodWindowTest::generalDateText_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const double may24 = pellwin::DateFromUnixSeconds(kMay24_2001);
    QTest::newRow("US, with time") << us << may24 + 10.05 / 24 << QStringLiteral("5/24/01 10:03:00 AM");
    QTest::newRow("German, with time") << de << may24 + 10.05 / 24 << QStringLiteral("24.05.01 10:03:00");
    QTest::newRow("midnight: the date alone") << us << may24 << QStringLiteral("5/24/01");
    QTest::newRow("rounds up to midnight") << de << may24 - 0.4 / 86400 << QStringLiteral("24.05.01");
    QTest::newRow("day 0: the time alone") << us << 0.5 << QStringLiteral("12:00:00 PM");
    QTest::newRow("rounded to the second") << de << may24 + (3600 + 59.6) / 86400 << QStringLiteral("24.05.01 01:01:00");
}

void WodWindowTest::generalDateText() {
    QFETCH(QLocale, locale);
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(GeneralDateText(days, locale), text);
}

void WodWindowTest::activationFromAnotherProgramWindowGoesToTheFirstRecord() {
    // Offscreen, activating a window through Qt delivers the same
    // WindowActivate event and focus-window change as a desktop does.
    Program s;
    s.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.main.get()));
    frmWODFile* w = s.readNew(25);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The activation that the reader's show brought was answered at once:
    // the read still ends in the initial state.
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));

    Click(w, "cmdFwd10");
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("11"));
    s.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.main.get()));
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("11"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(int(s.g->currentRecord), 0);
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("1"));
    // A click that activates the window starts from the first record.
    Click(w, "cmdFwd");
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("2"));

    // Coming back from a channel window counts as well.
    Click(w, "cmdEnd");
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(true);
    QVERIFY(QTest::qWaitForWindowActive(w->channelWindow(ChannelView::RudakA)));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("1"));
}

void WodWindowTest::activationSources() {
    // Where the activation came from decides: another main window of the
    // program counts; a message box or dialog of the program, and "no
    // window" (the user was in another program), do not.
    QMainWindow self, other;
    QDialog dialog;
    for (QWidget* w : {static_cast<QWidget*>(&self), static_cast<QWidget*>(&other), static_cast<QWidget*>(&dialog)})
        w->winId();
    QVERIFY(frmWODFile::comesFromProgramWindow(other.windowHandle(), self.windowHandle()));
    QVERIFY(!frmWODFile::comesFromProgramWindow(nullptr, self.windowHandle()));
    QVERIFY(!frmWODFile::comesFromProgramWindow(self.windowHandle(), self.windowHandle()));
    QVERIFY(!frmWODFile::comesFromProgramWindow(dialog.windowHandle(), self.windowHandle()));
}

void WodWindowTest::showActivationIsStateNotTiming_data() {
    // Steps: "show off" (the window hidden or minimised before the show),
    // "show idle" (on screen, not active), "show active", "hide",
    // "from window" (activated, coming from another main window of the
    // program), "from outside" (activated from another program or a dialog).
    // Each show and activation gives 1 when it moves to the first record.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("moves");
    QTest::newRow("fresh window, activation delivered after the main window's")
        << QStringList{u"show off"_s, u"show idle"_s, u"from window"_s, u"from window"_s} << u"1001"_s;
    QTest::newRow("re-read while the window is active")
        << QStringList{u"show active"_s, u"show active"_s, u"from window"_s} << u"001"_s;
    QTest::newRow("re-read while another window of the program is active")
        << QStringList{u"show idle"_s, u"show idle"_s, u"from window"_s, u"from window"_s} << u"1001"_s;
    QTest::newRow("return from another program")
        << QStringList{u"show off"_s, u"show idle"_s, u"from window"_s, u"from outside"_s} << u"1000"_s;
    QTest::newRow("read stopped at the channel question")
        << QStringList{u"show off"_s, u"hide"_s, u"from window"_s} << u"11"_s;
    QTest::newRow("activation delivered before the read ends")
        << QStringList{u"show off"_s, u"from window"_s, u"show active"_s, u"from window"_s} << u"1001"_s;
}

void WodWindowTest::showActivationIsStateNotTiming() {
    QFETCH(QStringList, steps);
    QFETCH(QString, moves);
    ShowActivation state;
    QString got;
    for (const QString& step : steps) {
        const auto bit = [&got](bool b) { got += b ? QLatin1Char('1') : QLatin1Char('0'); };
        if (step == u"show off"_s)
            bit(state.shown(false, false));
        else if (step == u"show idle"_s)
            bit(state.shown(true, false));
        else if (step == u"show active"_s)
            bit(state.shown(true, true));
        else if (step == u"hide"_s)
            state.hidden();
        else
            bit(state.activated(step == u"from window"_s));
    }
    QCOMPARE(got, moves);
}

void WodWindowTest::readRestoresAMinimisedWindow() {
    Program s;
    frmWODFile* w = s.readNew(5);
    w->showMinimized();
    QVERIFY(w->isMinimized());
    s.readNew(5);
    QVERIFY(!w->isMinimized());
    QVERIFY(w->isVisible());
    QCOMPARE(LabelText(w, "lblPos"), QStringLiteral("-"));
}

void WodWindowTest::keysMoveAsTheButtons_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("pos");
    QTest::newRow("Right from the initial state") << QList<int>{Qt::Key_Right} << QStringLiteral("1");
    QTest::newRow("Left from the initial state") << QList<int>{Qt::Key_Left} << QStringLiteral("25");
    QTest::newRow("PgDn from the initial state") << QList<int>{Qt::Key_PageDown} << QStringLiteral("11");
    QTest::newRow("End, PgUp, Left") << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_Left}
                                     << QStringLiteral("14");
    QTest::newRow("PgDn, Right, Home") << QList<int>{Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Home}
                                       << QStringLiteral("1");
}

void WodWindowTest::keysMoveAsTheButtons() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, pos);
    Program s;
    frmWODFile* w = s.readNew(25);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The keys work wherever the focus is in the window, the scroll bar too.
    Child<QScrollBar>(w, "hscroll")->setFocus();
    for (int key : keys)
        QTest::keyClick(w, static_cast<Qt::Key>(key));
    QCOMPARE(LabelText(w, "lblPos"), pos);
}

namespace {

void DoAccessibleAction(QWidget* control, const QString& action) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    QVERIFY(a && a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(action));
    a->actionInterface()->doAction(action);
}

} // namespace

void WodWindowTest::accessibilityActionsRunTheClickEvents() {
    // What a screen reader does to a button or a check box runs the same
    // event as a click.
    Program s;
    frmWODFile* w = s.readNew(25);
    DoAccessibleAction(Child<QPushButton>(w, "cmdRev"), QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(LabelText(w, "lblPos"), QStringLiteral("25"));
    DoAccessibleAction(Child<QCheckBox>(w, "chkViewRudakA"), QAccessibleActionInterface::toggleAction());
    QVERIFY(w->channelWindow(ChannelView::RudakA));
    QVERIFY(w->channelWindow(ChannelView::RudakA)->isVisible());
    QCOMPARE(w->channelWindow(ChannelView::RudakA)->valueLabel(3)->text(), QStringLiteral("1203.5"));
}

void WodWindowTest::longPathIsElidedWithTheWholePathAsToolTip() {
    Program s;
    WodContent content;
    content.channels = {3};
    content.records = 2;
    QVERIFY(QDir(s.dir.path()).mkpath(QString(60, QLatin1Char('d'))));
    const QString file = s.wod(QString(60, QLatin1Char('d')) + QStringLiteral("/orbit-of-a-long-day.wod"), content);
    frmWODFile* w = s.read(file);
    auto* label = Child<QLabel>(w, "lblInputFileName");
    QCOMPARE(label->text(), file);
    QCOMPARE(label->toolTip(), file);
    QVERIFY(label->fontMetrics().horizontalAdvance(file) > label->width());
    // What is painted is the path's start and end with the middle left out.
    const QString shown = label->fontMetrics().elidedText(file, Qt::ElideMiddle, label->contentsRect().width());
    QVERIFY(shown.startsWith(file.left(4)));
    QVERIFY(shown.endsWith(QStringLiteral(".wod")));
    QVERIFY(label->width() <= w->width());
}

void WodWindowTest::hundredChannelListScrolls() {
    Program s;
    std::vector<std::uint8_t> channels;
    for (int c = 0; c < 100; ++c)
        channels.push_back(static_cast<std::uint8_t>(c % 47));
    frmWODFile* w = s.readNew(2, channels);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* box = Child<QScrollArea>(w, "channelListBox");
    auto* label = Child<QLabel>(w, "lblChannelList");
    QVERIFY(label->text().endsWith(QStringLiteral(", 2E, 0, 1, 2, 3, 4, 5, ")));
    // The whole list is laid out in the label, and the box scrolls over it.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QCOMPARE(box->verticalScrollBar()->maximum(), label->height() - box->viewport()->height());
}

void WodWindowTest::graphMessageOpensOverThisWindow() {
    Program s;
    frmWODFile* w = frmWODFile::ensure(s.session(), s.platform, s.main->windows());
    Trigger(w, "View");
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    QCOMPARE(s.platform.shown[0].parent, w);
}

void WodWindowTest::runningCountIsThrottledButEndsOnTheTotal() {
    Program s;
    WodContent content;
    content.channels = {3, 5};
    content.records = 10001;
    content.interval = 30;
    const QString file = s.wod(QStringLiteral("big.wod"), content);
    // The window exists and shows before the read, so its label can be watched.
    s.read(s.wod(QStringLiteral("small.wod"), WodContent{kMay24_2001, kMay24_2001, 60, {3}, 1, {}}));
    frmWODFile* w = s.wodWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    PaintRecorder recorder(Child<QLabel>(w, "lblReadCount"));
    QElapsedTimer clock;
    clock.start();
    s.read(file);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(LabelText(w, "lblReadCount"), QStringLiteral("10001"));
    QCOMPARE(recorder.lastPainted, QStringLiteral("10001"));
    // The whole window after the header, the first count, one per interval
    // and the final count; 10001 without the throttle.
    QVERIFY2(recorder.paints <= 3 + elapsed / frmWODFile::kCountRepaintMs,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(recorder.paints).arg(elapsed)));
}

void WodWindowTest::declinedReadHidesTheWindow() {
    Program s;
    frmWODFile* w = s.readNew(6, {3, 5});
    QVERIFY(w->isVisible());
    bool visibleAtQuestion = false;
    s.platform.onMessage = [&](const pellwin::Message&) { visibleAtQuestion = w->isVisible(); };
    s.platform.answers = {pellwin::Answer::No};
    s.readNew(9, {3, 63});
    QVERIFY(visibleAtQuestion);
    QCOMPARE(s.platform.texts(),
             QStringList{u"Channel Number data does not match the selected Rudak, do you want to continue?"_s});
    QVERIFY(!w->isVisible());
    QCOMPARE(s.g->recordCount, std::int16_t(6));
    QCOMPARE(LabelText(w, "lblChannelList"), QStringLiteral("3, 5, "));
    // The next read shows it again.
    s.readNew(9, {4});
    QVERIFY(w->isVisible());
    QCOMPARE(LabelText(w, "lblChannelList"), QStringLiteral("4, "));
}

void WodWindowTest::closingHidesChannelWindowsAndKeepsTheGraph() {
    Program s;
    frmWODFile* w = s.readNew(5, {3, 50});
    Child<QCheckBox>(w, "chkViewRudakA")->setChecked(true);
    Child<QCheckBox>(w, "chkViewRudakB")->setChecked(true);
    Trigger(w, "View");
    ProgramWindows& windows = s.main->windows();
    QPointer<ChannelWindow> a = windows.channels[0];
    QPointer<ChannelWindow> b = windows.channels[2];
    QPointer<frmGraph> graph = windows.graph;
    QVERIFY(a && b && graph);
    QPointer<frmWODFile> wod(w);
    w->close();
    QTRY_VERIFY(!wod);
    QVERIFY(a && !a->isVisible());
    QVERIFY(b && !b->isVisible());
    QVERIFY(graph && graph->isVisible());

    // The next read makes a new window with its boxes cleared; the hidden
    // channel windows stay hidden until their box is ticked again.
    frmWODFile* again = s.readNew(5, {3, 50});
    QVERIFY(again);
    QVERIFY(!Child<QCheckBox>(again, "chkViewRudakA")->isChecked());
    QVERIFY(!a->isVisible());
    Child<QCheckBox>(again, "chkViewRudakA")->setChecked(true);
    QCOMPARE(again->channelWindow(ChannelView::RudakA), a.data());
    QVERIFY(a->isVisible());
    // Its closing now clears the new window's box.
    a->close();
    QVERIFY(!Child<QCheckBox>(again, "chkViewRudakA")->isChecked());
}

void WodWindowTest::exitClosesChannelWindowsAndGraph() {
    Program s;
    frmWODFile* w = s.readNew(5, {3, 50});
    std::vector<QPointer<ChannelWindow>> channels;
    for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB", "chkViewRudakBCanLan"})
        Child<QCheckBox>(w, box)->setChecked(true);
    std::vector<ChannelView> closedInOrder;
    for (auto& c : s.main->windows().channels) {
        channels.push_back(c);
        connect(c.data(), &ChannelWindow::closing, this, [&](ChannelView v) { closedInOrder.push_back(v); });
    }
    Trigger(w, "View");
    QPointer<frmGraph> graph = s.main->windows().graph;
    QPointer<frmWODFile> wod(w);
    Trigger(w, "Exit");
    QCOMPARE(closedInOrder, (std::vector<ChannelView>{ChannelView::RudakA, ChannelView::RudakACanLan,
                                                      ChannelView::RudakB, ChannelView::RudakBCanLan}));
    QTRY_VERIFY(!wod && !graph);
    for (auto& c : channels)
        QVERIFY(!c);
    QVERIFY(!s.main->wodWindow());
}

void WodWindowTest::viewGraphIsOneWindow() {
    Program s;
    frmWODFile* w = s.readNew(5);
    Trigger(w, "View");
    QPointer<frmGraph> first = s.main->windows().graph;
    QVERIFY(first && first->isVisible());
    Trigger(w, "View");
    QCOMPARE(s.main->windows().graph.data(), first.data());
    int graphs = 0;
    for (const QWidget* t : QApplication::topLevelWidgets())
        graphs += qobject_cast<const frmGraph*>(t) ? 1 : 0;
    QCOMPARE(graphs, 1);

    // The open graph takes up the next file read, through the model it
    // watches, even once the WOD window that opened it has been closed.
    w->close();
    s.readNew(3, {4, 5});
    QVERIFY(first);
    const auto* list = Child<QComboBox>(first, "cmbLine_0");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("5"));
}

QTEST_MAIN(WodWindowTest)
#include "test_wodwindow.moc"
