// The main window: start-up states, the file commands from buttons and
// menus, the single instances of the report and About windows, help, and
// ending the program.
#include "Coefficients.h"
#include "Export.h"
#include "QtPlatform.h"
#include "Texts.h"
#include "UiFixtures.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using pellwin::Answer;
// Registering these enum types lets them serve as test-data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(pellwin::Buttons)
Q_DECLARE_METATYPE(pellwin::Icon)
Q_DECLARE_METATYPE(pellwin::Answer)

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsReadyWithCoefficients();
    void startsWithoutCoefficientsAfterTheMessage();
    void payloadFollowsTheOptionButtons();
    // Each _data slot adds rows, and QTestLib runs the matching test slot once per row.
    void payloadFollowsEveryWayOfSelecting_data();
    void payloadFollowsEveryWayOfSelecting();
    void readMessagesOpenOverTheMainWindow();
    void openFileUsesTheSharedDialog();
    void repeatedChannelIsNamedWithoutHoldingUpTheRead();
    void writeFileBeforeAnyReadOnlyReports();
    void writeFileFromButtonAndMenu_data();
    void writeFileFromButtonAndMenu();
    void coefficientsAndAboutAreSingleWindows();
    void helpFallsBackToTheGuideWindowThenReports();
    void exitEndsEveryWindowWithoutItsClosingSteps();
    void qtMessageBoxes_data();
    void qtMessageBoxes();
    void qtOpenDialog();
    void channelQuestionNamesThePositionInItsDetails();
    void qtGoToTimeTakesTheTextAsTyped_data();
    void qtGoToTimeTakesTheTextAsTyped();
};

void MainWindowTest::startsReadyWithCoefficients() {
    // With the default start, no message appears, coefficients are loaded and payload A is chosen;
    // of the mode options only optMode_2 is usable and checked.
    Program s;
    frmPellwin* w = s.main.get();
    QVERIFY(s.platform.shown.empty());
    QCOMPARE(w->windowTitle(), QStringLiteral("Pellwin - ver 1.00"));
    QVERIFY(s.g->coeffLoaded);
    QVERIFY(!s.g->dataLoaded);
    QCOMPARE(s.g->selectedPayload, std::string("A"));
    QVERIFY(Child<QRadioButton>(w, "optRudak_0")->isChecked());
    QVERIFY(!Child<QRadioButton>(w, "optRudak_1")->isChecked());
    QVERIFY(Child<QRadioButton>(w, "optMode_2")->isChecked());
    for (const char* name : {"optMode_0", "optMode_1"}) {
        QVERIFY(!Child<QRadioButton>(w, name)->isEnabled());
        QVERIFY(!Child<QRadioButton>(w, name)->isChecked());
    }
    // Every file command and payload option is enabled, both as buttons and as menu actions.
    for (const char* name : {"optMode_2", "optRudak_0", "optRudak_1", "cmdOpenFile", "cmdWriteFile"})
        QVERIFY2(Child<QWidget>(w, name)->isEnabled(), name);
    for (const char* name : {"mnuOpenFile", "mnucommadelim", "mnuCoeff", "mnuHelp", "mnuAbout", "mnuExit"})
        QVERIFY2(Child<QAction>(w, name)->isEnabled(), name);
    // The help path is the program's directory joined with Pellwin.hlp.
    QCOMPARE(s.g->helpFilePath, s.path(QStringLiteral("Pellwin.hlp")).toStdString());
    // A fixed frame: minimise, no maximise, no resizing.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void MainWindowTest::startsWithoutCoefficientsAfterTheMessage() {
    // The message comes while the main window is being built, before it shows.
    Program s(false);
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    const ScriptedPlatform::Shown& first = s.platform.shown[0];
    QCOMPARE(first.message, (pellwin::Message{"RUDCOEFX file is not located in the Program Directory.  This file "
                                               "must be added for Data to be analyzed",
                                               "Coefficient File Read Error", pellwin::Buttons::Ok,
                                               pellwin::Icon::Error}));
    // visibleWindows counts the windows on screen when the message was shown; 0 confirms it came
    // before the main window appeared.
    QCOMPARE(first.visibleWindows, 0);

    frmPellwin* w = s.main.get();
    // Without coefficients the payload stays unset and every payload and mode option is disabled
    // and unchecked.
    QVERIFY(!w->commandsAvailable());
    QVERIFY(s.g->selectedPayload.empty());
    QVERIFY(!s.g->dataLoaded);
    for (const char* name : {"optRudak_0", "optRudak_1", "optMode_2"}) {
        QVERIFY2(!Child<QRadioButton>(w, name)->isEnabled(), name);
        QVERIFY2(!Child<QRadioButton>(w, name)->isChecked(), name);
    }
    for (const char* name : {"cmdOpenFile", "cmdWriteFile"})
        QVERIFY2(!Child<QPushButton>(w, name)->isEnabled(), name);
    for (const char* name : {"mnuOpenFile", "mnucommadelim", "mnuCoeff"})
        QVERIFY2(!Child<QAction>(w, name)->isEnabled(), name);

    // Neither file command starts, from a button or a menu.
    Click(w, "cmdOpenFile");
    Trigger(w, "mnuOpenFile");
    Click(w, "cmdWriteFile");
    Trigger(w, "mnucommadelim");
    Trigger(w, "mnuCoeff");
    // None of the five attempts opens a file dialog or adds a message, and no coefficient window
    // opens.
    QVERIFY(s.platform.dialogs.empty());
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    QVERIFY(!w->windows().coeffView);

    // Help and About still work.
    s.platform.openable.insert(QString::fromStdString(s.g->helpFilePath));
    Trigger(w, "mnuHelp");
    QCOMPARE(s.platform.documentsTried, QStringList{QString::fromStdString(s.g->helpFilePath)});
    Trigger(w, "mnuAbout");
    QVERIFY(w->windows().about);
    QVERIFY(w->windows().about->isVisible());
}

void MainWindowTest::payloadFollowsTheOptionButtons() {
    Program s;
    frmPellwin* w = s.main.get();
    auto* a = Child<QRadioButton>(w, "optRudak_0");
    auto* b = Child<QRadioButton>(w, "optRudak_1");
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(s.g->selectedPayload, std::string("B"));
    // Clicking the already checked B keeps it checked and the payload at B.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(s.g->selectedPayload, std::string("B"));
    QVERIFY(!a->isChecked());
    QTest::mouseClick(a, Qt::LeftButton);
    // Switching back to A changes the payload again.
    QCOMPARE(s.g->selectedPayload, std::string("A"));
}

void MainWindowTest::payloadFollowsEveryWayOfSelecting_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("keyboard") << QStringLiteral("keyboard");
    QTest::newRow("accessibility toggle") << QAccessibleActionInterface::toggleAction();
    QTest::newRow("accessibility press") << QAccessibleActionInterface::pressAction();
}

void MainWindowTest::payloadFollowsEveryWayOfSelecting() {
    // Whatever selects an option, the payload follows what the option
    // buttons show.
    QFETCH(QString, way);
    Program s;
    auto* b = Child<QRadioButton>(s.main.get(), "optRudak_1");
    // The keyboard row presses Space on the focused option; the other rows run the named
    // accessibility action through the option's interface.
    if (way == QLatin1String("keyboard")) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    } else {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(way);
    }
    // QTRY_VERIFY processes events until the option is checked or the timeout passes; only then
    // must the payload match.
    QTRY_VERIFY(b->isChecked());
    QCOMPARE(s.g->selectedPayload, std::string("B"));
}

void MainWindowTest::readMessagesOpenOverTheMainWindow() {
    // The messages of a read started in the main window open over it, also
    // once the WOD data file window is on screen.
    Program s;
    s.platform.answers = {pellwin::Answer::Yes};
    s.readNew(2, {3, 200});
    s.read(s.path(QStringLiteral("missing.wod")));
    // The first read and the read of a file that does not exist give two messages, and each has
    // the main window as its parent.
    QCOMPARE(s.platform.shown.size(), std::size_t(2));
    for (const ScriptedPlatform::Shown& shown : s.platform.shown)
        QCOMPARE(shown.parent, s.main.get());
}

void MainWindowTest::openFileUsesTheSharedDialog() {
    Program s;
    frmPellwin* w = s.main.get();
    // A name from an earlier read stays in cdDataFile, and the dialog must be given that name, not
    // a blank one.
    s.g->cdDataFile.fileName = "earlier.wod";

    // Cancel: nothing read, no window.
    s.platform.nextFile.reset();
    Click(w, "cmdOpenFile");
    QCOMPARE(s.platform.dialogs.size(), std::size_t(1));
    const pellwin::FileDialogSettings& shown = s.platform.dialogs[0];
    // The dialog gets the all-files filter in its pipe-separated form, starts in the program's
    // directory, and has cancelError set.
    QCOMPARE(shown.filter, std::string("All Files (*.*)|*.*"));
    QCOMPARE(shown.initDir, s.dir.path().toStdString());
    QVERIFY(shown.cancelError);
    QCOMPARE(shown.fileName, std::string("earlier.wod")); // the name is left as it was
    QVERIFY(!s.wodWindow());
    QVERIFY(!s.g->dataLoaded);
    QVERIFY(s.platform.shown.empty());

    // The menu item runs the same read as the button.
    WodContent content;
    content.channels = {3, 5};
    content.records = 4;
    const QString file = s.wod(QStringLiteral("pass.wod"), content);
    s.platform.nextFile = file.toStdString();
    Trigger(w, "mnuOpenFile");
    // The read started from the menu opens the WOD window, counts the four records, and stores the
    // chosen path both as the input name and as the dialog's file name.
    QVERIFY(s.wodWindow());
    QVERIFY(s.wodWindow()->isVisible());
    QVERIFY(s.g->dataLoaded);
    QCOMPARE(s.g->recordCount, std::int16_t(4));
    QCOMPARE(s.g->inputFileName, file.toStdString());
    QCOMPARE(s.g->cdDataFile.fileName, file.toStdString());
}

// A channel at two positions is named in the status bar; no message box
// stops the read on its way.
void MainWindowTest::repeatedChannelIsNamedWithoutHoldingUpTheRead() {
    Program s;
    // Positions 1 and 3 both hold channel 3; the read still completes without a message, and the
    // status bar names the channel and both positions.
    s.readNew(3, {3, 5, 3});
    QVERIFY(s.g->dataLoaded);
    QVERIFY(s.platform.shown.empty());
    auto* status = s.main->findChild<QStatusBar*>();
    QVERIFY(status);
    QVERIFY2(status->currentMessage().contains(QStringLiteral("channel 3 at positions 1 and 3")),
             qPrintable(status->currentMessage()));
}

void MainWindowTest::writeFileBeforeAnyReadOnlyReports() {
    Program s;
    for (bool menu : {false, true}) {
        // shown is cleared each round so each way is checked on its own.
        s.platform.shown.clear();
        if (menu)
            Trigger(s.main.get(), "mnucommadelim");
        else
            Click(s.main.get(), "cmdWriteFile");
        // The button and the menu give the same single No Data Available message, with OK only.
        QCOMPARE(s.platform.texts(), QStringList{QStringLiteral("No Telemetry Data File had been loaded.")});
        QCOMPARE(s.platform.shown[0].message.title, std::string("No Data Available"));
        QCOMPARE(s.platform.shown[0].message.buttons, pellwin::Buttons::Ok);
    }
    QVERIFY(!s.wodWindow());
    // The program's directory still holds only the coefficient file, so nothing was written.
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rudcoefx")});
}

void MainWindowTest::writeFileFromButtonAndMenu_data() {
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("answerOk");
    QTest::newRow("button, OK") << false << true;
    QTest::newRow("menu, OK") << true << true;
    QTest::newRow("button, Cancel") << false << false;
    QTest::newRow("menu, Cancel") << true << false;
}

void MainWindowTest::writeFileFromButtonAndMenu() {
    QFETCH(bool, menu);
    QFETCH(bool, answerOk);
    Program s;
    WodContent content;
    content.channels = {3};
    content.records = 7;
    content.stop = kMay24_2001 + 10 * 60; // the times promise 10 records
    s.read(s.wod(QStringLiteral("pass1.wod"), content));
    // Rudak B chosen in the main window after the read: the export takes it.
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_1"), Qt::LeftButton);
    s.platform.shown.clear();
    // The one queued answer settles the Record Count Error question: OK goes on to write, Cancel
    // stops.
    s.platform.answers = {answerOk ? Answer::Ok : Answer::Cancel};
    if (menu)
        Trigger(s.main.get(), "mnucommadelim");
    else
        Click(s.main.get(), "cmdWriteFile");

    // 7 actual records against the 10 the times promise raise exactly one OK/Cancel question whose
    // text ends with both counts.
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    const pellwin::Message& q = s.platform.shown[0].message;
    QCOMPARE(q.title, std::string("Record Count Error"));
    QCOMPARE(q.buttons, pellwin::Buttons::OkCancel);
    QVERIFY(QString::fromStdString(q.text).endsWith(
        QStringLiteral("\r\n\r\n   Actual Records = 7\r\nTime Base Records = 10"))); // the times promise 10

    // The export is written next to the input, named after it with _ss.txt in place of the
    // extension (pass1.wod gives pass1_ss.txt); it exists only after OK.
    QFile out(s.path(QStringLiteral("pass1_ss.txt")));
    QCOMPARE(out.exists(), answerOk);
    // The status bar says where the file went.
    auto* status = s.main->findChild<QStatusBar*>();
    QVERIFY(status && status->isVisible());
    // After OK the status bar shows the output path with native separators; after Cancel it stays
    // empty.
    QCOMPARE(status->currentMessage(),
             answerOk ? QStringLiteral("Written to ") + QDir::toNativeSeparators(out.fileName()) : QString());
    if (!answerOk) {
        QCOMPARE(LabelText(s.wodWindow(), "lblWriteCount"), QString());
        return;
    }
    // lblWriteCount in the WOD window shows the 7 records written.
    QCOMPARE(LabelText(s.wodWindow(), "lblWriteCount"), QStringLiteral("7"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = out.readAll().split('\n');
    // Header of 14 lines, 7 records, one empty line; channel 3 from CoefB.
    QCOMPARE(lines.value(12), QByteArray(" ,B Chan 3\r"));
    QCOMPARE(lines.value(14), QByteArray("5/24/2001 0:00:00,-1\r")); // 2 * 1 - 3
}

void MainWindowTest::coefficientsAndAboutAreSingleWindows() {
    Program s;
    frmPellwin* w = s.main.get();
    // The lambda tallies top-level widgets whose class name matches, so a duplicate window would
    // show as 2.
    const auto count = [](const char* className) {
        int n = 0;
        for (const QWidget* t : QApplication::topLevelWidgets())
            n += std::string_view(t->metaObject()->className()) == className ? 1 : 0;
        return n;
    };
    // slot is a reference to the main window's own QPointer, so it follows that window as it is
    // created and deleted.
    struct Item {
        const char* action;
        const char* className;
        QPointer<QMainWindow>& slot;
    };
    for (const Item& item : {Item{"mnuCoeff", "frmCoeffView", w->windows().coeffView},
                             Item{"mnuAbout", "frmAbout", w->windows().about}}) {
        Trigger(w, item.action);
        QPointer<QMainWindow> first = item.slot;
        QVERIFY(first);
        QVERIFY(first->isVisible());
        // A second trigger keeps the same window instead of making another.
        Trigger(w, item.action);
        QCOMPARE(item.slot.data(), first.data());
        QCOMPARE(count(item.className), 1);
        // Closed, it is gone; the next choice makes a new one.
        first->close();
        // Closing deletes the window later; QTRY_VERIFY runs events until the QPointer reads null.
        QTRY_VERIFY(!first);
        Trigger(w, item.action);
        QVERIFY(item.slot);
        QCOMPARE(count(item.className), 1);
    }
}

void MainWindowTest::helpFallsBackToTheGuideWindowThenReports() {
    Program s;
    const QString hlp = s.path(QStringLiteral("Pellwin.hlp"));
    const QString guide = s.path(QStringLiteral("PellwinGuide.html"));

    // With both files openable, the help file opens and the guide is never tried.
    s.platform.openable = {hlp, guide};
    Trigger(s.main.get(), "mnuHelp");
    QCOMPARE(s.platform.documentsTried, QStringList{hlp});
    QVERIFY(s.platform.guidesTried.isEmpty());

    // Without a viewer for the help file the guide comes up in the program's
    // own window, not through the desktop's handler.
    s.platform.documentsTried.clear();
    s.platform.openable = {guide};
    Trigger(s.main.get(), "mnuHelp");
    QCOMPARE(s.platform.documentsTried, QStringList{hlp});
    QCOMPARE(s.platform.guidesTried, QStringList{guide});
    QVERIFY(s.platform.shown.empty());

    // With neither file openable, one message names both paths.
    s.platform.openable.clear();
    Trigger(s.main.get(), "mnuHelp");
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    const QString text = QString::fromStdString(s.platform.shown[0].message.text);
    QVERIFY2(text.contains(hlp) && text.contains(guide), qPrintable(text));
}

void MainWindowTest::exitEndsEveryWindowWithoutItsClosingSteps() {
    // Each way of ending, the Exit item or the main window's close box, runs on a fresh Program.
    for (bool byCloseBox : {false, true}) {
        Program s;
        frmWODFile* wod = s.readNew(3, {3, 50});
        Child<QCheckBox>(wod, "chkViewRudakA")->setChecked(true);
        Child<QCheckBox>(wod, "chkViewRudakACanLan")->setChecked(true);
        Trigger(wod, "View");
        Trigger(s.main.get(), "mnuAbout");
        ProgramWindows& windows = s.main->windows();
        // By this point the graph window, the About window and both channel windows are open.
        QVERIFY(windows.graph && windows.about && windows.channels[0] && windows.channels[1]);
        // The spies are attached before exiting, so a closing signal sent during shutdown would be
        // counted.
        QSignalSpy closingA(windows.channels[0].data(), &ChannelWindow::closing);
        QSignalSpy closingCanLan(windows.channels[1].data(), &ChannelWindow::closing);

        if (byCloseBox)
            s.main->close();
        else
            Trigger(s.main.get(), "mnuExit");

        // Every window slot is empty afterwards, and neither channel window sent closing.
        QVERIFY(!windows.wod && !windows.graph && !windows.about);
        QVERIFY(!windows.channels[0] && !windows.channels[1]);
        QCOMPARE(closingA.count(), 0);
        QCOMPARE(closingCanLan.count(), 0);
        QVERIFY(!s.main->isVisible());
    }
}

// The real dialogs, answered from a timer while they run.
void MainWindowTest::qtMessageBoxes_data() {
    QTest::addColumn<pellwin::Buttons>("buttons");
    QTest::addColumn<pellwin::Icon>("icon");
    QTest::addColumn<bool>("pressFirst");
    QTest::addColumn<pellwin::Answer>("answer");
    QTest::addColumn<int>("expectedIcon");
    // Each row gives the buttons and icon, which button to press, the answer expected back and the
    // QMessageBox icon expected; Icon::None shows as NoIcon, Error as Critical and Warning as
    // Warning.
    QTest::newRow("OK") << pellwin::Buttons::Ok << pellwin::Icon::None << true << Answer::Ok
                        << int(QMessageBox::NoIcon);
    QTest::newRow("OK of OK/Cancel") << pellwin::Buttons::OkCancel << pellwin::Icon::None << true << Answer::Ok
                                     << int(QMessageBox::NoIcon);
    QTest::newRow("Cancel") << pellwin::Buttons::OkCancel << pellwin::Icon::Error << false << Answer::Cancel
                            << int(QMessageBox::Critical);
    QTest::newRow("Yes") << pellwin::Buttons::YesNo << pellwin::Icon::Error << true << Answer::Yes
                         << int(QMessageBox::Critical);
    QTest::newRow("No") << pellwin::Buttons::YesNo << pellwin::Icon::Warning << false << Answer::No
                        << int(QMessageBox::Warning);
}

void MainWindowTest::qtMessageBoxes() {
    QFETCH(pellwin::Buttons, buttons);
    QFETCH(pellwin::Icon, icon);
    QFETCH(bool, pressFirst);
    QFETCH(pellwin::Answer, answer);
    QFETCH(int, expectedIcon);
    QtPlatform platform;
    QString seenText, seenTitle;
    int seenIcon = -1;
    bool firstIsDefault = false;
    // A zero-delay timer fires once the message box's own event loop is running, so it can read
    // the active modal box, note what it shows and press a button.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = int(box->icon());
        // The first button is Yes for YesNo and Ok otherwise; the second is No or Cancel.
        QAbstractButton* first = box->button(buttons == pellwin::Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
        QAbstractButton* second = box->button(buttons == pellwin::Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel);
        firstIsDefault = box->defaultButton() == first;
        (pressFirst ? first : second)->click();
    });
    const Answer got = platform.message({"Some text", "Some title", buttons, icon}, nullptr);
    QCOMPARE(got, answer);
    QCOMPARE(seenText, QStringLiteral("Some text"));
    QCOMPARE(seenTitle, QStringLiteral("Some title"));
    QCOMPARE(seenIcon, expectedIcon);
    // Every row expects the first button to be the default.
    QVERIFY(firstIsDefault);
}

void MainWindowTest::qtOpenDialog() {
    QTemporaryDir dir;
    // An empty pass.wod exists so the dialog can select a real file.
    QFile(dir.filePath(QStringLiteral("pass.wod"))).open(QIODevice::WriteOnly);
    QtPlatform platform;
    pellwin::FileDialogSettings settings;
    settings.filter = "All Files (*.*)|*.*";
    settings.initDir = dir.path().toStdString();
    settings.cancelError = true;
    QStringList filters;
    QString folder;
    bool accept = false;
    // The lambda reads accept by reference, so its second run sees the value set to true.
    const auto answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        if (accept) {
            dialog->selectFile(dir.filePath(QStringLiteral("pass.wod")));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    };
    QTimer::singleShot(0, answer);
    QVERIFY(!platform.openFile(settings, nullptr));
    // Cancel returns false and leaves fileName empty; the dialog is given the pipe-form filter as
    // "All Files (*)".
    QCOMPARE(filters, QStringList{QStringLiteral("All Files (*)")});
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QVERIFY(settings.fileName.empty());

    accept = true;
    QTimer::singleShot(0, answer);
    QVERIFY(platform.openFile(settings, nullptr));
    QCOMPARE(QString::fromStdString(settings.fileName), dir.filePath(QStringLiteral("pass.wod")));

    // openDocument returns false for a file that does not exist.
    QVERIFY(!platform.openDocument(dir.filePath(QStringLiteral("missing.hlp"))));
}

void MainWindowTest::channelQuestionNamesThePositionInItsDetails() {
    Program s;
    // B is chosen before the read, so the channel check is made against Rudak B.
    QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_1"), Qt::LeftButton);
    // No is queued as the answer to the channel question.
    s.platform.answers = {pellwin::Answer::No};
    s.readNew(2, {3, 0x2F});
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    // The message text matches ChannelMismatchMessage(), and the separate details name position 2
    // and Rudak B's channel range.
    QCOMPARE(s.platform.shown[0].message, pellwin::ChannelMismatchMessage()); // its text as before
    QCOMPARE(s.platform.shown[0].details,
             QStringLiteral("Channel position 2 holds channel 2F, which Rudak B does not have (its channels are 0 to 29)."));
}

void MainWindowTest::qtGoToTimeTakesTheTextAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("got"); // ISO 8601 in UTC
    QTest::newRow("as shown") << QStringLiteral("2001-06-12 07:03:00") << QStringLiteral("2001-06-12T07:03:00Z");
    QTest::newRow("with its zone") << QStringLiteral("2001-06-12 07:03:00 UTC") << QStringLiteral("2001-06-12T07:03:00Z");
    QTest::newRow("ISO 8601") << QStringLiteral("2001-06-12T07:03Z") << QStringLiteral("2001-06-12T07:03:00Z");
    QTest::newRow("an offset") << QStringLiteral("2001-06-12T09:03:00+02:00") << QStringLiteral("2001-06-12T07:03:00Z");
    QTest::newRow("a date") << QStringLiteral("2001-06-13") << QStringLiteral("2001-06-13T00:00:00Z");
}

void MainWindowTest::qtGoToTimeTakesTheTextAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, got);
    QtPlatform platform;
    // The field starts at 07:00 UTC, and its text must show the zone.
    QDateTime value = QDateTime::fromString(QStringLiteral("2001-06-12T07:00:00Z"), Qt::ISODate);
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* field = dialog ? dialog->findChild<QWidget*>(QStringLiteral("dtValue")) : nullptr;
        if (!field)
            return;
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            shown = edit->text();
        // Ctrl+A selects the field's text so the typed text replaces it, and Return accepts the
        // dialog.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    });
    // askDateTime returns true on accept and writes the parsed time into value.
    QVERIFY(platform.askDateTime(QStringLiteral("Go to Time"), QStringLiteral("Go to:"), value, nullptr));
    QCOMPARE(shown, QStringLiteral("2001-06-12 07:00:00 UTC")); // the field says its zone
    // The comparison is made in UTC: an offset of +02:00 moves the time back two hours, and a bare
    // date becomes midnight UTC.
    QCOMPARE(value.toUTC().toString(Qt::ISODate), got);
}

// QTEST_MAIN supplies main and runs every private slot, once per data row where a _data slot
// exists.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
