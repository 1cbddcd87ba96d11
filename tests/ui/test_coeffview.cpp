// The coefficient report window: the report text, switching payloads with
// the buttons and the menu, the text box and closing.
#include "CoeffReport.h"
#include "UiFixtures.h"
#include "frmCoeffView.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace pellwin;

namespace {

// Tables whose two payloads differ in every line.
std::unique_ptr<ModGlobal> MakeTables() {
    auto g = std::make_unique<ModGlobal>();
    g->coeffLoaded = true;
    g->selectedPayload = "B"; // the window opens on A whatever is selected
    for (int n = 0; n < kCoefACount; ++n) {
        CoeffRec& r = g->CoefA[static_cast<std::size_t>(n)];
        r.Chan = n < 16 ? " " + ChannelText(n) : ChannelText(n);
        r.Desc = "A CHANNEL " + ChannelText(n);
        r.Units = "VOLTS";
        r.a = 0.0001 * n;
        r.b = 0.5;
        r.c = -12.25 - n;
        r.f = n >= kFirstCanLanA ? 1.0 / 3.0 : 0.0;
    }
    for (int n = 0; n < kCoefBCount; ++n) {
        CoeffRec& r = g->CoefB[static_cast<std::size_t>(n)];
        r.Chan = n < 16 ? " " + ChannelText(n) : ChannelText(n);
        r.Desc = "B CHANNEL " + ChannelText(n);
        r.Units = "DEG C";
        r.b = 0.25;
        r.c = n;
        r.e = n >= kFirstCanLanB ? 1.5e-05 : 0.0;
    }
    return g;
}

// The report window over tables of its own, shown, and its text box.
struct ShownReport {
    // The members are built in declaration order, so the tables exist before the Session that
    // refers to them, and the Session exists before the window that takes it. They are destroyed
    // in reverse order, so the window goes first and the tables last.
    std::unique_ptr<ModGlobal> g = MakeTables();
    const Session session{*g};
    frmCoeffView w{session};
    // The lookup runs after the window is built, so it finds the text box the window made for
    // itself.
    QPlainTextEdit* txt = Child<QPlainTextEdit>(&w, QStringLiteral("txtCoeff"));

    // Shows the window and waits until it is really on screen. Scroll bar visibility, fonts and
    // sizes are only settled once the window has been laid out and exposed.
    bool exposed() {
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
};

// The expected text box contents for a payload. The report text's CR LF breaks become LF, so
// "X\r\nY" turns into "X\nY", which is what toPlainText returns.
QString Shown(const ModGlobal& g, Payload payload) {
    return QString::fromStdString(CoefficientReportText(g, payload)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

class CoeffViewTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnPayloadA() {
        auto g = MakeTables();
        const Session session(*g);
        frmCoeffView w(session);
        QCOMPARE(w.windowTitle(), QStringLiteral("Rudak Coefficients"));
        QCOMPARE(Child<QLabel>(&w, QStringLiteral("lblRudakCoeff"))->text(), QStringLiteral("Rudak A"));
        auto* txt = Child<QPlainTextEdit>(&w, QStringLiteral("txtCoeff"));
        QCOMPARE(txt->toPlainText(), Shown(*g, Payload::A));
        QVERIFY(!txt->toPlainText().contains(QLatin1Char('\r')));
        // The report for payload A has 70 line breaks, one at the end of each line.
        QCOMPARE(txt->toPlainText().count(QLatin1Char('\n')), 70);
        QCOMPARE(txt->document()->blockCount(), 71); // 70 lines and the empty one after the last break
    }

    void buttonsAndMenuSwitchBetweenThePayloads() {
        auto g = MakeTables();
        const Session session(*g);
        frmCoeffView w(session);
        auto* txt = Child<QPlainTextEdit>(&w, QStringLiteral("txtCoeff"));
        auto* label = Child<QLabel>(&w, QStringLiteral("lblRudakCoeff"));
        const QString a = Shown(*g, Payload::A);
        const QString b = Shown(*g, Payload::B);
        // If both payloads gave the same text, none of the comparisons below could tell which
        // payload is shown.
        QVERIFY(a != b);

        // B is clicked first because the window opens on A, so each click is a real change.
        QTest::mouseClick(Child<QPushButton>(&w, QStringLiteral("cmdRudakB")), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Rudak B"));
        QCOMPARE(txt->toPlainText(), b);
        QTest::mouseClick(Child<QPushButton>(&w, QStringLiteral("cmdRudakA")), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Rudak A"));
        QCOMPARE(txt->toPlainText(), a);

        // The menu actions are checked on their own, starting again from A, after the buttons have
        // switched back.
        Child<QAction>(&w, QStringLiteral("mnuRudakBView"))->trigger();
        QCOMPARE(label->text(), QStringLiteral("Rudak B"));
        QCOMPARE(txt->toPlainText(), b);
        Child<QAction>(&w, QStringLiteral("mnuRudakAView"))->trigger();
        QCOMPARE(label->text(), QStringLiteral("Rudak A"));
        QCOMPARE(txt->toPlainText(), a);
    }

    void menusAndButtonsCarryTheirTexts() {
        auto g = MakeTables();
        const Session session(*g);
        frmCoeffView w(session);
        QCOMPARE(Child<QPushButton>(&w, QStringLiteral("cmdRudakA"))->text(), QStringLiteral("Rudak A"));
        QCOMPARE(Child<QPushButton>(&w, QStringLiteral("cmdRudakB"))->text(), QStringLiteral("Rudak B"));
        QCOMPARE(Child<QPushButton>(&w, QStringLiteral("cmdExit"))->text(), QStringLiteral("Exit"));
        QCOMPARE(Child<QAction>(&w, QStringLiteral("mnuCloseForm"))->text(), QStringLiteral("&Exit"));
        QCOMPARE(Child<QAction>(&w, QStringLiteral("mnuRudakAView"))->text(), QStringLiteral("Rudak&A"));
        QCOMPARE(Child<QAction>(&w, QStringLiteral("mnuRudakBView"))->text(), QStringLiteral("Rudak&B"));
    }

    void textBoxIsReadOnlyUnwrappedAndFixedPitch() {
        ShownReport report;
        QVERIFY(report.exposed());
        frmCoeffView& w = report.w;
        QPlainTextEdit* txt = report.txt;
        QVERIFY(txt->isReadOnly());
        QCOMPARE(txt->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(QFontInfo(txt->font()).fixedPitch());
        QVERIFY(txt->horizontalScrollBar()->isVisible());
        QVERIFY(txt->verticalScrollBar()->isVisible());
        // The text area takes the button colour as its base, matching the palette the window sets
        // for a box that cannot be edited.
        QCOMPARE(txt->palette().color(QPalette::Base), txt->palette().color(QPalette::Button));

        // Typing changes nothing.
        const QString before = txt->toPlainText();
        txt->setFocus();
        QTest::keyClicks(txt, QStringLiteral("xyz"));
        QCOMPARE(txt->toPlainText(), before);

        // The text box follows the window.
        const QSize small = txt->size();
        // The width and height grow by different amounts, so a box that followed only one
        // direction would fail. QTRY_COMPARE waits for the layout, which resizes through events.
        w.resize(w.width() + 120, w.height() + 80);
        QTRY_COMPARE(txt->size(), small + QSize(120, 80));
    }

    // The columns line up only in a fixed pitch: the report takes the
    // desktop's fixed-pitch font also when the desktop sets a proportional
    // one for text boxes, and the window opens wide enough for the whole of
    // every line, Units included.
    void reportIsWholeAndFixedPitchWhateverTheDesktopFont() {
        const QFont before = QApplication::font();
        const QFont proportional(QStringLiteral("DejaVu Sans"), 12);
        // This guard checks that the font is proportional on this machine. Otherwise the test
        // could pass without the window ever replacing the desktop font.
        QVERIFY(!QFontInfo(proportional).fixedPitch());
        QApplication::setFont(proportional);
        // The class-named setFont sets the font for every QPlainTextEdit, which is how a desktop
        // can give text boxes a font of their own.
        QApplication::setFont(proportional, "QPlainTextEdit");
        ShownReport report;
        QVERIFY(report.exposed());
        frmCoeffView& w = report.w;
        QPlainTextEdit* txt = report.txt;
        const QFontInfo shown(txt->font());
        QVERIFY(shown.fixedPitch());
        QCOMPARE(shown.family(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
        // This is a direct test of fixed pitch: four narrow and four wide letters take the same
        // width only when every character has the same advance.
        QCOMPARE(txt->fontMetrics().horizontalAdvance(QStringLiteral("iiii")),
                 txt->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
        // Every line shows whole, unless the screen is narrower than the
        // report (the display test sees it whole on a wider screen).
        const bool screenWide = w.width() < w.screen()->availableGeometry().width();
        // Each payload is shown in turn, because the two reports have different texts and widths.
        for (const char* button : {"cmdRudakA", "cmdRudakB"}) {
            QTest::mouseClick(Child<QPushButton>(&w, QString::fromLatin1(button)), Qt::LeftButton);
            // Processing events lets the text box redo its layout and scroll range for the new
            // text before the range is read.
            QCoreApplication::processEvents();
            // A horizontal range maximum of 0 means there is nothing to scroll, so the longest
            // line fits. The check is waived when the window already fills the screen width.
            QVERIFY2(!screenWide || txt->horizontalScrollBar()->maximum() == 0, button);
        }
        QApplication::setFont(before, "QPlainTextEdit");
        QApplication::setFont(before);
    }

    void exitButtonAndMenuCloseTheWindow() {
        auto g = MakeTables();
        // A fresh window is made for each way of closing, over the same tables.
        for (const char* how : {"cmdExit", "mnuCloseForm"}) {
            const Session session(*g);
            // The QPointer becomes null once the window object is deleted, so the check at the end
            // passes only if closing deletes the window, not just hides it.
            QPointer<frmCoeffView> w = new frmCoeffView(session);
            w->show();
            if (QString::fromLatin1(how) == QStringLiteral("cmdExit"))
                QTest::mouseClick(Child<QPushButton>(w, QStringLiteral("cmdExit")), Qt::LeftButton);
            else
                Child<QAction>(w, QStringLiteral("mnuCloseForm"))->trigger();
            // QTRY_VERIFY2 keeps running the event loop, so a deletion that happens after the
            // click returns is still seen. The name of the way of closing is reported if it fails.
            QTRY_VERIFY2(w.isNull(), how);
        }
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot of the class as
// a test.
QTEST_MAIN(CoeffViewTest)
#include "test_coeffview.moc"
