// The four channel windows: rows filled from the coefficient tables, values
// of the current record for the channels the file holds, the payload rule,
// and opening and closing through the WOD data file window's boxes.
#include "UiFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <map>

// Registers ChannelView so that it can be a column in QTest data tables.
Q_DECLARE_METATYPE(ChannelView)

namespace {

// Maps each view to its tick box in the WOD data file window.
const char* BoxOf(ChannelView v) {
    switch (v) {
    case ChannelView::RudakA: return "chkViewRudakA";
    case ChannelView::RudakACanLan: return "chkViewRudakACanLan";
    case ChannelView::RudakB: return "chkViewRudakB";
    case ChannelView::RudakBCanLan: return "chkViewRudakBCanLan";
    }
    return "";
}

// Ticking the box is what opens the window. The returned window is the one the WOD window now
// keeps for that view, possibly null.
ChannelWindow* Tick(frmWODFile* w, ChannelView v) {
    Child<QCheckBox>(w, BoxOf(v))->setChecked(true);
    return w->channelWindow(v);
}

// One value text per row, in row order, so a whole column can be compared at once.
QStringList Values(const ChannelWindow* c) {
    QStringList list;
    for (int r = 0; r < c->rows(); ++r)
        list << c->valueLabel(r)->text();
    return list;
}

// "--" in every row but the given ones.
QStringList DashesExcept(int rows, const std::map<int, const char*>& values) {
    // For example, DashesExcept(5, {{3, "3.5"}}) gives "--", "--", "--", "3.5", "--".
    QStringList list;
    for (int r = 0; r < rows; ++r)
        list << (values.count(r) ? QString::fromUtf8(values.at(r)) : QStringLiteral("--"));
    return list;
}

void ChoosePayloadB(Program& s) {
    // optRudak_1 is payload B and optRudak_0 is payload A. The choice is made with a mouse click,
    // as a user makes it.
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_1"), Qt::LeftButton);
}

} // namespace

// Every test starts its own Program, so temporary files, globals, limits and windows never carry
// over from one test to the next.
class ChannelWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void longValuesShowWhole_data();
    void longValuesShowWhole();
    void windowsFollowTheirTable_data();
    void windowsFollowTheirTable();
    void rudakAHasTwoColumnsOfOneLineRows();
    void fileChannelsFillTheirRows();
    void payloadBCanLanChannelLandsInItsRow();
    void canLanWindowOfAMainOnlyFileKeepsDashes();
    void otherPayloadWindowKeepsItsValues();
    void lastPositionOfARepeatedChannelWins();
    void invalidChannelMarkerReachesNoRow();
    void beforeAnyReadTheValuesStayDashes();
    void exitClearsTheBoxAndTickingMakesAFreshWindow();
    void clearingTheBoxHidesAndKeepsTheTexts();
    void valuesOutsideTheirLimitsShowColourSymbolAndToolTip();
    void badLimitLinesAreNamedInOneMessageAtStart();
    void valuesNotOfTheCurrentRecordShowAsOld();
};

void ChannelWindowsTest::longValuesShowWhole_data() {
    QTest::addColumn<double>("value"); // the calibration's constant term
    QTest::addColumn<QString>("text");
    QTest::newRow("1.2345E+07") << 1.2345e7 << QStringLiteral("1.2345E+07");
    QTest::newRow("1.469328E+10") << 1.469328e10 << QStringLiteral("1.469328E+10");
    QTest::newRow("-1.234568E+15") << -1.234568e15 << QStringLiteral("-1.234568E+15");
    // A value beyond single precision shows as the largest single-precision magnitude.
    QTest::newRow("largest single") << -1e300 << QStringLiteral("-3.402823E+38");
    QTest::newRow("-1234.567") << -1234.567 << QStringLiteral("-1234.567");
}

void ChannelWindowsTest::longValuesShowWhole() {
    // The value column is wide enough for every text the conversion can
    // give: none is cut.
    QFETCH(double, value);
    QFETCH(QString, text);
    Program s;
    // The constant terms: c of the main channels, f of the Can/Lan ones.
    for (pellwin::CoeffRec* rec : {&s.g->CoefA[3], &s.g->CoefB[3]})
        *rec = pellwin::CoeffRec{rec->Chan, rec->Desc, 0, 0, value, 0, 0, 0, rec->Units};
    for (pellwin::CoeffRec* rec : {&s.g->CoefA[50], &s.g->CoefB[30]})
        *rec = pellwin::CoeffRec{rec->Chan, rec->Desc, 0, 0, 0, 0, 0, value, rec->Units};
    // Channel 3 feeds both main windows, 50 feeds A Can/Lan and 30 feeds B Can/Lan.
    frmWODFile* w = s.readNew(2, {3, 50, 30});
    for (ChannelView v : {ChannelView::RudakA, ChannelView::RudakACanLan, ChannelView::RudakB,
                          ChannelView::RudakBCanLan}) {
        // Payload B is chosen before the first B window is ticked, the order the other tests also
        // use for B windows.
        if (v == ChannelView::RudakB)
            ChoosePayloadB(s);
        ChannelWindow* c = Tick(w, v);
        QVERIFY(QTest::qWaitForWindowExposed(c));
        // A Can/Lan rows start at channel 47, so 50 is row 3. B Can/Lan rows start at 26, so 30 is
        // row 4. A main channel's row is its own number.
        const int row = v == ChannelView::RudakBCanLan ? 4 : 3; // channels 3, 50 and 30
        QLabel* label = c->valueLabel(row);
        QCOMPARE(label->text(), text);
        // The label's content width must be at least the pixel advance of the text, so no
        // character is clipped.
        QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(label->contentsRect().width())
                                .arg(label->fontMetrics().horizontalAdvance(text))));
    }
}

void ChannelWindowsTest::windowsFollowTheirTable_data() {
    QTest::addColumn<ChannelView>("view");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("minimise");
    QTest::addColumn<QString>("firstChan");
    QTest::addColumn<QString>("lastDesc");
    QTest::addColumn<QString>("units");
    // The row counts come from the synthetic tables. " 0" has the space padding of the
    // two-character hex column. The minimise flag is set for the payload A windows only.
    QTest::newRow("Rudak A") << ChannelView::RudakA << "Rudak A WOD" << "Rudak A" << 47 << true << " 0"
                             << "A Chan 46" << "V";
    QTest::newRow("Rudak A Can/Lan") << ChannelView::RudakACanLan << "Rudak A Can/Lan WOD" << "Rudak A Can/Lan"
                                     << 16 << true << "2F" << "A Chan 62" << "mA";
    QTest::newRow("Rudak B") << ChannelView::RudakB << "Rudak B WOD" << "Rudak B" << 26 << false << " 0"
                             << "B Chan 25" << "W";
    QTest::newRow("Rudak B Can/Lan") << ChannelView::RudakBCanLan << "Rudak B Can/Lan WOD" << "Rudak B Can/Lan"
                                     << 16 << false << "1A" << "B Chan 41" << "dB";
}

void ChannelWindowsTest::windowsFollowTheirTable() {
    QFETCH(ChannelView, view);
    QFETCH(QString, caption);
    QFETCH(QString, heading);
    QFETCH(int, rows);
    QFETCH(bool, minimise);
    QFETCH(QString, firstChan);
    QFETCH(QString, lastDesc);
    QFETCH(QString, units);
    Program s;
    // Built directly from its kind rather than through the WOD window. No file has been read, so
    // every value is still dashes.
    ChannelWindow c(KindOf(view), s.session());
    QCOMPARE(c.windowTitle(), caption);
    QCOMPARE(LabelText(&c, "Label1"), heading);
    auto* label1 = Child<QLabel>(&c, "Label1");
    QVERIFY(label1->font().bold());
    QCOMPARE(label1->font().pointSizeF(), 9.75);
    QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(c.rows(), rows);
    // A data label at rows - 1 and none at rows shows that there are exactly rows value labels.
    QVERIFY(c.findChild<QLabel*>(QStringLiteral("lblChanlData_%1").arg(rows - 1)));
    QVERIFY(!c.findChild<QLabel*>(QStringLiteral("lblChanlData_%1").arg(rows)));
    QCOMPARE(LabelText(&c, "lblChanlNum_0"), firstChan);
    QCOMPARE(Child<QLabel>(&c, qPrintable(QStringLiteral("lblChanl_%1").arg(rows - 1)))->text(), lastDesc);
    QCOMPARE(LabelText(&c, "lblUnits_0"), units);
    QCOMPARE(Values(&c), DashesExcept(rows, {}));
    QCOMPARE(c.minimumSize(), c.maximumSize());
    QVERIFY(!c.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(c.windowFlags().testFlag(Qt::WindowMinimizeButtonHint), minimise);
    // Closing destroys the window, which exitClearsTheBoxAndTickingMakesAFreshWindow checks
    // through its QPointer.
    QVERIFY(c.testAttribute(Qt::WA_DeleteOnClose));
}

void ChannelWindowsTest::rudakAHasTwoColumnsOfOneLineRows() {
    Program s;
    ChannelWindow c(KindOf(ChannelView::RudakA), s.session());
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    // Builds names such as "lblChanlNum_24".
    const auto geometryOf = [&](const char* kind, int r) {
        return Child<QLabel>(&c, qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(r)))->geometry();
    };
    // These are the first and last rows of each column: 0–23 on the left and 24–46 on the right.
    for (int r : {0, 23, 24, 46}) {
        const QRect num = geometryOf("lblChanlNum", r), desc = geometryOf("lblChanl", r),
                    data = geometryOf("lblChanlData", r), units = geometryOf("lblUnits", r);
        // One line, left to right: number, description, value, units.
        for (const QRect& other : {desc, data, units})
            QCOMPARE(other.center().y(), num.center().y());
        // Left edges strictly increase, and each label ends before the next begins, so none
        // overlap.
        QVERIFY(num.right() < desc.left() && desc.right() < data.left() && data.right() < units.left());
    }
    // Row 24 starts the second column at the height of row 0, to the right of the first column's
    // units.
    QCOMPARE(geometryOf("lblChanlNum", 24).top(), geometryOf("lblChanlNum", 0).top());
    QVERIFY(geometryOf("lblChanlNum", 24).left() > geometryOf("lblUnits", 0).right());
    // Row 23 is still below row 22, so it belongs to the first column, and row 46 ends higher than
    // it.
    QVERIFY(geometryOf("lblChanlNum", 23).top() > geometryOf("lblChanlNum", 22).top());
    QVERIFY(geometryOf("lblChanlNum", 46).top() < geometryOf("lblChanlNum", 23).top());
}

void ChannelWindowsTest::fileChannelsFillTheirRows() {
    Program s;
    // Record k, position j: 100 * k + j; record 2 is 201 and 202.
    frmWODFile* w = s.readNew(4, {3, 5});
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    QVERIFY(a && a->isVisible());
    QCOMPARE(a->windowTitle(), QStringLiteral("Rudak A WOD"));
    // Shown right away with the current record, index 0: 0.5 * 1 + 3 and 0.5 * 2 + 5.
    QCOMPARE(Values(a), DashesExcept(47, {{3, "3.5"}, {5, "6"}}));
    Click(w, "cmdFwd10"); // initial state: index 10, the last here is 3
    Click(w, "cmdRev");   // index 2
    QCOMPARE(int(s.g->currentRecord), 2);
    // Record 2 holds 201 and 202: 0.5 * 201 + 3 = 103.5 and 0.5 * 202 + 5 = 106.
    QCOMPARE(Values(a), DashesExcept(47, {{3, "103.5"}, {5, "106"}}));
}

void ChannelWindowsTest::payloadBCanLanChannelLandsInItsRow() {
    Program s;
    ChoosePayloadB(s);
    // The designated initializers follow the declaration order of WodContent. Channel 7 always
    // reads 1, and channel 30 reads -5 - k.
    frmWODFile* w = s.readNew(WodContent{.channels = {7, 30}, .records = 2, .sample = [](int k, int j) {
                                             return static_cast<std::int16_t>(j == 2 ? -5 - k : 1);
                                         }});
    ChannelWindow* bc = Tick(w, ChannelView::RudakBCanLan);
    QCOMPARE(bc->windowTitle(), QStringLiteral("Rudak B Can/Lan WOD"));
    QCOMPARE(Values(bc), DashesExcept(16, {{4, "-45"}})); // 3 * -5 - 30
    // The last record is record 1, so the sample is -6 and the value is 3 * -6 - 30.
    Click(w, "cmdEnd");
    QCOMPARE(Values(bc), DashesExcept(16, {{4, "-48"}}));
}

void ChannelWindowsTest::canLanWindowOfAMainOnlyFileKeepsDashes() {
    Program s;
    // All three channels are main ones, outside the A Can/Lan range 47–62, so moving through the
    // records never fills a row.
    frmWODFile* w = s.readNew(3, {0, 20, 46});
    ChannelWindow* ac = Tick(w, ChannelView::RudakACanLan);
    Click(w, "cmdFwd");
    Click(w, "cmdFwd");
    QCOMPARE(Values(ac), DashesExcept(16, {}));
}

void ChannelWindowsTest::otherPayloadWindowKeepsItsValues() {
    Program s;
    ChoosePayloadB(s);
    frmWODFile* w = s.readNew(5, {2});
    ChannelWindow* b = Tick(w, ChannelView::RudakB);
    QCOMPARE(b->valueLabel(2)->text(), QStringLiteral("0")); // 2 * 1 - 2

    // Rudak A chosen: the B window keeps its value through every move,
    // while the A window follows the record.
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_0"), Qt::LeftButton);
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    QCOMPARE(a->valueLabel(2)->text(), QStringLiteral("2.5")); // 0.5 * 1 + 2
    // Every kind of move is tried while payload A is selected, and none reaches the B window.
    for (const char* button : {"cmdFwd", "cmdFwd10", "cmdRev", "cmdEnd", "cmdZero"}) {
        Click(w, button);
        QCOMPARE(b->valueLabel(2)->text(), QStringLiteral("0"));
    }
    Click(w, "cmdEnd");
    QCOMPARE(a->valueLabel(2)->text(), QStringLiteral("202.5")); // 0.5 * 401 + 2
    QCOMPARE(b->valueLabel(2)->text(), QStringLiteral("0"));

    // Back to B: the next move refreshes the B window only.
    ChoosePayloadB(s);
    Click(w, "cmdRev");
    QCOMPARE(b->valueLabel(2)->text(), QStringLiteral("600")); // 2 * 301 - 2
    QCOMPARE(a->valueLabel(2)->text(), QStringLiteral("202.5"));
}

void ChannelWindowsTest::lastPositionOfARepeatedChannelWins() {
    Program s;
    // Record 0 holds 1, 2, 3 by position. Channel 3 first gets 0.5 * 1 + 3 from position 1, then
    // 0.5 * 3 + 3 = 4.5 from position 3. Channel 9 gets 0.5 * 2 + 9.
    frmWODFile* w = s.readNew(1, {3, 9, 3});
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    QCOMPARE(Values(a), DashesExcept(47, {{3, "4.5"}, {9, "10"}})); // positions 3 and 2
}

void ChannelWindowsTest::invalidChannelMarkerReachesNoRow() {
    Program s;
    // Yes is scripted as the answer to the first message box shown during the read.
    s.platform.answers = {pellwin::Answer::Yes};
    frmWODFile* w = s.readNew(1, {5, 200, 47});
    // The list is in hex, each entry followed by ", "; 47 shows as "2F".
    QCOMPARE(LabelText(w, "lblChannelList"), QStringLiteral("5, 63, 2F, "));
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    ChannelWindow* ac = Tick(w, ChannelView::RudakACanLan);
    // Only channel 5 fills a main row (0.5 * 1 + 5). The 200 at position 2 fills no row.
    QCOMPARE(Values(a), DashesExcept(47, {{5, "5.5"}}));
    QCOMPARE(Values(ac), DashesExcept(16, {{0, "50"}})); // 3 + 47
}

void ChannelWindowsTest::beforeAnyReadTheValuesStayDashes() {
    Program s;
    // Opens the WOD window without reading any file, so a move has no record to show.
    frmWODFile* w = frmWODFile::ensure(s.session(), s.platform, s.main->windows());
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    QVERIFY(a->isVisible());
    Click(w, "cmdFwd");
    QCOMPARE(Values(a), DashesExcept(47, {}));
}

void ChannelWindowsTest::exitClearsTheBoxAndTickingMakesAFreshWindow() {
    Program s;
    frmWODFile* w = s.readNew(3, {3});
    auto* box = Child<QCheckBox>(w, "chkViewRudakA");
    QPointer<ChannelWindow> first = Tick(w, ChannelView::RudakA);
    // A text that a fresh window would not have.
    first->valueLabel(10)->setText(QStringLiteral("left over"));
    // Exit clears the tick box and drops the window. The deletion may be deferred, so the QPointer
    // is polled.
    Trigger(first, "Exit");
    QVERIFY(!box->isChecked());
    QVERIFY(!w->channelWindow(ChannelView::RudakA));
    QTRY_VERIFY(!first);

    // The old window was destroyed, so ticking builds a new one that is filled at once.
    box->setChecked(true);
    ChannelWindow* second = w->channelWindow(ChannelView::RudakA);
    QVERIFY(second && second->isVisible());
    QCOMPARE(Values(second), DashesExcept(47, {{3, "3.5"}})); // refreshed at once

    // The close box does the same.
    second->close();
    QVERIFY(!box->isChecked());
}

void ChannelWindowsTest::clearingTheBoxHidesAndKeepsTheTexts() {
    Program s;
    frmWODFile* w = s.readNew(3, {3});
    auto* box = Child<QCheckBox>(w, "chkViewRudakA");
    QPointer<ChannelWindow> a = Tick(w, ChannelView::RudakA);
    Click(w, "cmdEnd");
    QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("103.5")); // 0.5 * 201 + 3
    box->setChecked(false);
    QVERIFY(a && !a->isVisible());
    Click(w, "cmdZero"); // no refresh reaches a hidden window's rows
    QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("103.5"));
    box->setChecked(true);
    // The same object comes back, because clearing the box only hid the window.
    QCOMPARE(w->channelWindow(ChannelView::RudakA), a.data());
    QVERIFY(a->isVisible());
    QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("3.5")); // refreshed on showing
}

void ChannelWindowsTest::valuesOutsideTheirLimitsShowColourSymbolAndToolTip() {
    // A dark desktop palette: the colours of a value outside its limits
    // bring their own text colour.
    const QPalette before = QApplication::palette();
    // A dark palette is set for the whole application and restored at the end. The Program sits in
    // an inner block so that its windows are gone before the palette is put back.
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    {
        // From the messages and tool tips below, the fields are payload, channel, red low, yellow
        // low, yellow high and red high, with "-" for none. Channel 3 goes red above 100; channel
        // 5 goes red below 7 and yellow above 100.
        Program s(true, "A 3 - - 50 100\nA 5 7 - 100 200\n");
        frmWODFile* w = s.readNew(4, {3, 5}); // record 0: 3.5 and 6; record 2: 103.5 and 106
        ChannelWindow* a = Tick(w, ChannelView::RudakA);
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QLabel* three = a->valueLabel(3);
        QLabel* five = a->valueLabel(5);
        const QPalette plain = three->palette();
        QCOMPARE(three->text(), QStringLiteral("3.5"));
        QCOMPARE(three->toolTip(), QString());
        QVERIFY(!three->autoFillBackground());
        // 6 is below channel 5's red low of 7, so it shows a down triangle and a red background
        // with white text, whatever the desktop palette.
        QCOMPARE(five->text(), QStringLiteral("6 \u25BC"));
        QCOMPARE(five->toolTip(), QStringLiteral("below red low 7 V"));
        QCOMPARE(five->palette().color(QPalette::Window), QColor(200, 30, 30));
        QCOMPARE(five->palette().color(QPalette::WindowText), QColor(Qt::white));

        Click(w, "cmdFwd10");
        Click(w, "cmdRev"); // record 2
        QCOMPARE(three->text(), QStringLiteral("103.5 \u25B2"));
        QCOMPARE(three->toolTip(), QStringLiteral("above red high 100 V"));
        // 106 is above the yellow high of 100 but not above the red high of 200, so it is yellow
        // with black text.
        QCOMPARE(five->text(), QStringLiteral("106 \u25B2"));
        QCOMPARE(five->toolTip(), QStringLiteral("above yellow high 100 V"));
        QCOMPARE(five->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Drawn on yellow, the whole text in view.
        const QImage picture = five->grab().toImage();
        // Pixel (1, 1) lies inside the label's filled background.
        QCOMPARE(picture.pixelColor(1, 1), QColor(255, 213, 0));
        QVERIFY(five->contentsRect().width() >= five->fontMetrics().horizontalAdvance(five->text()));

        Click(w, "cmdRev");
        Click(w, "cmdRev"); // record 0: channel 3 within its limits again, as every other value
        QCOMPARE(three->text(), QStringLiteral("3.5"));
        QCOMPARE(three->toolTip(), QString());
        QVERIFY(!three->autoFillBackground());
        // Back within its limits, the label has the plain palette it started with.
        QCOMPARE(three->palette().color(QPalette::WindowText), plain.color(QPalette::WindowText));
        QCOMPARE(three->palette().color(QPalette::Window), plain.color(QPalette::Window));
    }
    QApplication::setPalette(before);
}

void ChannelWindowsTest::badLimitLinesAreNamedInOneMessageAtStart() {
    Program s(true, "A 3 - - 50 100\nA 3 - - 1 2\nA 5 x - - -\n");
    QCOMPARE(int(s.platform.shown.size()), 1);
    const pellwin::Message& m = s.platform.shown[0].message;
    QCOMPARE(QString::fromStdString(m.title), QStringLiteral("Limits File"));
    QVERIFY2(m.text.find("line 2: payload A channel 3 already has its limits on line 1.") != std::string::npos,
             m.text.c_str());
    QVERIFY2(m.text.find("line 3: the red-low limit \"x\" is no number") != std::string::npos, m.text.c_str());
    // The good line is used.
    ChannelWindow* a = Tick(s.readNew(4, {3}), ChannelView::RudakA);
    Click(s.wodWindow(), "cmdFwd10");
    Click(s.wodWindow(), "cmdRev");
    QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("103.5 \u25B2"));
}

namespace {

// Whether a row shows a value of the current record, or one left from an
// earlier record or file: drawn in the disabled text colour without the
// limit colours and symbol, and said to be old.
void CheckOld(const ChannelWindow* c, int row, const QString& text, bool old) {
    const QLabel* label = c->valueLabel(row);
    QCOMPARE(label->text(), text);
    // The colour is read from the group the label is drawn with, so either a disabled label or an
    // enabled one using the disabled text colour passes.
    const QPalette::ColorGroup drawnWith = label->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    if (!old) {
        QVERIFY(drawnWith == QPalette::Active);
        QVERIFY(!label->accessibleName().contains(QStringLiteral("not from the current record")));
        return;
    }
    QCOMPARE(label->palette().color(drawnWith, QPalette::WindowText), disabledText);
    QVERIFY(!label->autoFillBackground());
    QVERIFY2(label->toolTip().startsWith(QStringLiteral("Not from the current record")), qPrintable(label->toolTip()));
    QCOMPARE(label->accessibleName(), text + QStringLiteral(", not from the current record"));
}

} // namespace

void ChannelWindowsTest::valuesNotOfTheCurrentRecordShowAsOld() {
    Program s(true, "A 3 - - 50 100\n");
    frmWODFile* w = s.readNew(4, {3, 5});
    ChannelWindow* a = Tick(w, ChannelView::RudakA);
    Click(w, "cmdFwd10");
    Click(w, "cmdRev"); // record 2: 103.5 above red
    QCOMPARE(a->valueLabel(3)->text(), QStringLiteral("103.5 \u25B2"));

    // Another file without channel 3: its row keeps the old text, as old.
    s.readNew(WodContent{.channels = {5}, .records = 3});
    CheckOld(a, 3, QStringLiteral("103.5"), true);
    Click(w, "cmdFwd"); // record 0 of the new file
    CheckOld(a, 3, QStringLiteral("103.5"), true);
    CheckOld(a, 5, QStringLiteral("5.5"), false); // 0.5 * 1 + 5
    // Row 4 never held a value, so it stays "--", enabled and not marked old.
    QCOMPARE(a->valueLabel(4)->text(), QStringLiteral("--"));
    QVERIFY(a->valueLabel(4)->isEnabled());

    // A window of the payload not selected: old after the next move, current
    // again once refreshed.
    ChoosePayloadB(s);
    CheckOld(a, 5, QStringLiteral("5.5"), false); // still the current record
    Click(w, "cmdFwd");
    CheckOld(a, 5, QStringLiteral("5.5"), true);
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_0"), Qt::LeftButton);
    // Back on payload A, the next move refreshes the window: record 2 gives 201 at position 1, and
    // row 3 stays old.
    Click(w, "cmdFwd");
    CheckOld(a, 5, QStringLiteral("105.5"), false); // 0.5 * 201 + 5
    CheckOld(a, 3, QStringLiteral("103.5"), true);
}

QTEST_MAIN(ChannelWindowsTest)
#include "test_channelwindows.moc"
