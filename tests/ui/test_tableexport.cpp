// Export › Export Table…: the menu item, the dialog's channels and time
// range, the save dialog's default name, and the table it writes.
#include "TableExport.h"
#include "UiFixtures.h"
#include "DateTimeField.h"
#include "dlgTableExport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

// The menu text, with its & mnemonic and a single ellipsis character, exactly as the action's text
// is compared.
const QString kItemText = QStringLiteral("Export &Table\u2026");

// The expected table comes from the core writer into a string, so each test compares the dialog's
// file with what the core makes for the same request. If the core itself fails, the run stops,
// since no comparison would mean anything.
std::string CoreTable(const pellwin::ModGlobal& g, const pellwin::TableRequest& r) {
    pellwin::StringSink sink;
    const pellwin::TableReport report = pellwin::WriteTable(g, r, sink);
    if (!report.written)
        qFatal("the core could not write the table: %s", report.error.c_str());
    return sink.text;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("<none>");
}

// Setup that cannot write its file stops the whole run rather than letting later checks fail for
// the wrong reason.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Triggers the menu item, then looks for the dialog by object name under the main window. The
// result is null when the item refused to open it, as it does with no file loaded.
dlgTableExport* OpenDialog(Program& s) {
    Trigger(s.main.get(), "mnuTableExport");
    return s.main->findChild<dlgTableExport*>(QStringLiteral("dlgTableExport"));
}

// The fields hold UTC times, so expected values are built in UTC as well, keeping the comparisons
// independent of the machine's zone.
QDateTime Utc(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace

class TableExportTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemFollowsTheExportAndNeedsAFile();
    void everyChannelAndTheWholeFileByDefault();
    void chosenChannelsAndTimes_data();
    void chosenChannelsAndTimes();
    void typedTimes_data();
    void typedTimes();
    void arrowsStepThePartUnderTheCursor();
    void cancelWritesNothing();
    void selectAllAndNoneAndNothingToWrite();
    void failuresKeepTheEarlierFileAndSayWhy_data();
    void failuresKeepTheEarlierFileAndSayWhy();
};

void TableExportTest::menuItemFollowsTheExportAndNeedsAFile() {
    Program s;
    const QList<QAction*> items = Child<QMenu>(s.main.get(), "Export")->actions();
    // The Export menu holds exactly these two items, in this order.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("&Write Comma Delimited File"));
    QCOMPARE(items[1]->text(), kItemText);
    QCOMPARE(items[1]->objectName(), QStringLiteral("mnuTableExport"));

    // No file loaded: the export's message, and no dialog.
    QVERIFY(!OpenDialog(s));
    // Exactly one message is raised, the one the comma-delimited export also gives.
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    QCOMPARE(s.platform.shown[0].message.text, std::string("No Telemetry Data File had been loaded."));
    QCOMPARE(s.platform.shown[0].message.title, std::string("No Data Available"));

    // No coefficient file: not available, like the export.
    Program without(false);
    QVERIFY(!Child<QAction>(without.main.get(), "mnuTableExport")->isEnabled());
}

void TableExportTest::everyChannelAndTheWholeFileByDefault() {
    Program s;
    s.readNew(5, {3, 200, 0x30}); // 200: kept as the marker after the question
    const std::size_t messagesBefore = s.platform.shown.size();
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    auto* list = Child<QListWidget>(dlg, "lstChannels");
    QCOMPARE(list->count(), 3);
    // Each row reads "row: channel description [units]". The second row has neither description
    // nor units.
    QCOMPARE(list->item(0)->text(), QStringLiteral("1: 3 A Chan 3 [V]"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("2: 63"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("3: 30 A Chan 48 [mA]"));
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    // By default From and To are the first and last records. With 5 records a minute apart, the
    // last is 4 * 60 seconds after the first.
    QCOMPARE(Child<DateTimeField>(dlg, "dtFrom")->dateTime(), Utc(kMay24_2001));
    QCOMPARE(Child<DateTimeField>(dlg, "dtTo")->dateTime(), Utc(kMay24_2001 + 4 * 60));

    const QString wodPath = QString::fromStdString(s.g->inputFileName);
    // The save dialog is offered the WOD file's complete base name with .csv, placed in the
    // session folder.
    const QString csv = QDir(s.dir.path()).filePath(QFileInfo(wodPath).completeBaseName() + QStringLiteral(".csv"));
    s.platform.nextSavePath = csv;
    Click(dlg, "cmdOK");
    QCOMPARE(s.platform.dialogTitles, QStringList{QStringLiteral("Export Table")});
    QCOMPARE(s.platform.savePathsOffered, QStringList{csv});
    // A request naming only the input, with no time range, is what the defaults must amount to.
    pellwin::TableRequest whole;
    whole.inputs.push_back({s.g->inputFileName, nullptr});
    whole.foreignChannelsKept = true; // 200 was kept as the marker after the question
    QCOMPARE(FileBytes(csv).toStdString(), CoreTable(*s.g, whole));
    // Success adds no message and closes the dialog.
    QCOMPARE(s.platform.shown.size(), messagesBefore);
    QVERIFY(!dlg->isVisible());
}

void TableExportTest::chosenChannelsAndTimes_data() {
    QTest::addColumn<QList<int>>("unticked"); // rows of the list
    QTest::addColumn<bool>("payloadB");
    QTest::addColumn<int>("fromRecord");      // -1: the times stay as they are
    QTest::addColumn<int>("toRecord");
    QTest::addColumn<QByteArray>("table");
    // Unticking row 1 leaves the first and third positions. Records 2 and 3 give the two lines at
    // 00:02 and 00:03. Lines end in CRLF.
    QTest::newRow("two channels, two records")
        << QList<int>{1} << false << 2 << 3
        << QByteArrayLiteral("time,3 A Chan 3 [V],10 A Chan 16 [V]\r\n"
                             "2001-05-24T00:02:00Z,103.5,117.5\r\n"
                             "2001-05-24T00:03:00Z,153.5,167.5\r\n");
    QTest::newRow("one channel, whole file")
        << QList<int>{0, 2} << false << -1 << -1
        << QByteArrayLiteral("time,5 A Chan 5 [V]\r\n"
                             "2001-05-24T00:00:00Z,6\r\n"
                             "2001-05-24T00:01:00Z,56\r\n"
                             "2001-05-24T00:02:00Z,106\r\n"
                             "2001-05-24T00:03:00Z,156\r\n");
    QTest::newRow("payload B, one record")
        << QList<int>{0} << true << 1 << 1
        << QByteArrayLiteral("time,5 B Chan 5 [W],10 B Chan 16 [W]\r\n"
                             "2001-05-24T00:01:00Z,199,190\r\n");
}

void TableExportTest::chosenChannelsAndTimes() {
    QFETCH(QList<int>, unticked);
    QFETCH(bool, payloadB);
    QFETCH(int, fromRecord);
    QFETCH(int, toRecord);
    QFETCH(QByteArray, table);
    Program s;
    s.readNew(4, {3, 5, 0x10});
    // The payload is switched before the dialog opens, so its list and headers follow payload B.
    if (payloadB)
        QTest::mouseClick(Child<QRadioButton>(s.main.get(), "optRudak_1"), Qt::LeftButton);
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    auto* list = Child<QListWidget>(dlg, "lstChannels");
    for (int row : unticked)
        list->item(row)->setCheckState(Qt::Unchecked);
    // A record number becomes a time 60 * record seconds after the first; -1 keeps the whole-file
    // defaults.
    if (fromRecord >= 0) {
        Child<DateTimeField>(dlg, "dtFrom")->setDateTime(Utc(kMay24_2001 + 60 * fromRecord));
        Child<DateTimeField>(dlg, "dtTo")->setDateTime(Utc(kMay24_2001 + 60 * toRecord));
    }
    s.platform.nextSavePath = s.path(QStringLiteral("chosen.csv"));
    Click(dlg, "cmdOK");
    QCOMPARE(FileBytes(s.path(QStringLiteral("chosen.csv"))), table);
}

// A whole time typed into From and To, as the fields show it or in ISO
// 8601, is shown back in the fields' form and chooses the records; a time
// outside the file gives the file's first or last; a text that is no time
// is marked, and OK names the field instead of asking for a name.
void TableExportTest::typedTimes_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("fromShown");
    QTest::addColumn<QString>("toShown");
    QTest::addColumn<QString>("refused"); // the message's start, or empty
    // A time of the file as the fields show it: 2001-05-24 00:MM:00 UTC.
    const auto shown = [](int minute) { return u"2001-05-24 00:%1:00 UTC"_s.arg(minute, 2, 10, QLatin1Char('0')); };
    const auto row = [](const char* name, const QString& from, const QString& to, const QString& fromShown,
                        const QString& toShown, const QString& refused = {}) {
        QTest::newRow(name) << from << to << fromShown << toShown << refused;
    };
    row("the fields' form", shown(2), shown(3), shown(2), shown(3));
    row("ISO 8601 in UTC, one record", u"2001-05-24T00:01:00Z"_s, u"2001-05-24t00:01:00z"_s, shown(1), shown(1));
    // 02:01 at +02:00 is 00:01 UTC, hence record 1. The To text is trimmed, read without seconds
    // or zone as UTC, and gives 00:02.
    row("zone offset, no seconds, no zone", u"2001-05-24T02:01+02:00"_s, u" 2001-05-24 00:02 "_s, shown(1), shown(2));
    // With four records, a time before the file gives 00:00 and one after it gives 00:03.
    row("outside the file: its first and last", u"2001-05-23"_s, u"2030-01-01T00:00:00Z"_s, shown(0), shown(3));
    // Text that is no time stays as typed rather than being replaced.
    row("From no time", u"yesterday"_s, shown(3), u"yesterday"_s, shown(3),
        u"From is not a date and time: \u201cyesterday\u201d"_s);
    row("To no time", shown(0), u"2001-05-24 00:61:00"_s, shown(0), u"2001-05-24 00:61:00"_s,
        u"To is not a date and time: \u201c2001-05-24 00:61:00\u201d"_s);
}

void TableExportTest::typedTimes() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, fromShown);
    QFETCH(QString, toShown);
    QFETCH(QString, refused);
    Program s;
    s.readNew(4, {3, 5});
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    auto* fromField = Child<DateTimeField>(dlg, "dtFrom");
    auto* toField = Child<DateTimeField>(dlg, "dtTo");
    // Ctrl+A selects the field's text so typing replaces it; Tab moves the focus away, which ends
    // the edit and triggers parsing.
    for (auto [field, typed] : {std::pair{fromField, from}, std::pair{toField, to}}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab); // typing done
    }
    QCOMPARE(fromField->text(), fromShown);
    QCOMPARE(toField->text(), toShown);
    // The not-a-time marker shows only on the refused field; with no refusal both are hidden.
    QCOMPARE(Child<QAction>(fromField, "actNotATime")->isVisible(), refused.startsWith(u"From"_s));
    QCOMPARE(Child<QAction>(toField, "actNotATime")->isVisible(), refused.startsWith(u"To"_s));

    s.platform.nextSavePath = s.path(u"typed.csv"_s);
    Click(dlg, "cmdOK");
    // A refused time stops OK before any save dialog: one message, the dialog still open, and no
    // file.
    if (!refused.isEmpty()) {
        QVERIFY(s.platform.dialogTitles.isEmpty());
        QCOMPARE(s.platform.shown.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(s.platform.shown[0].message.text).startsWith(refused),
                 s.platform.shown[0].message.text.c_str());
        QVERIFY(dlg->isVisible());
        QVERIFY(!QFile::exists(s.path(u"typed.csv"_s)));
        return;
    }
    pellwin::TableRequest r;
    r.inputs.push_back({s.g->inputFileName, nullptr});
    // The format's 'UTC' is only literal text, so fromString yields local time. setTimeZone then
    // reads the same wall-clock time as UTC.
    const auto seconds = [](const QString& shown) {
        QDateTime t = QDateTime::fromString(shown, u"yyyy-MM-dd HH:mm:ss 'UTC'"_s);
        t.setTimeZone(QTimeZone::utc());
        return t.toSecsSinceEpoch();
    };
    r.from = seconds(fromShown);
    r.to = seconds(toShown);
    QVERIFY(s.platform.shown.empty());
    QCOMPARE(FileBytes(s.path(u"typed.csv"_s)).toStdString(), CoreTable(*s.g, r));
}

// Up and Down still step the part under the cursor, within the file.
void TableExportTest::arrowsStepThePartUnderTheCursor() {
    Program s;
    s.readNew(4, {3});
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    auto* field = Child<DateTimeField>(dlg, "dtFrom");
    field->setFocus();
    // In "2001-05-24 00:00:00 UTC", index 15 lies in the minutes. Two Ups give 00:02, and the
    // cursor stays put.
    field->setCursorPosition(15); // the minutes
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->text(), u"2001-05-24 00:02:00 UTC"_s);
    QCOMPARE(field->cursorPosition(), 15);
    // An hour up from 00:02 passes the last record, so the field stops at 00:03.
    field->setCursorPosition(12); // the hours: past the file's last record
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->dateTime(), Utc(kMay24_2001 + 3 * 60));
    // A year down goes before the first record, so the field stops at 00:00.
    field->setCursorPosition(2); // the year: before its first
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->dateTime(), Utc(kMay24_2001));
}

void TableExportTest::cancelWritesNothing() {
    Program s;
    s.readNew(3, {3});
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    Click(dlg, "cmdOK"); // the save dialog is cancelled
    // One save dialog was asked for; cancelling it leaves the dialog open for another try, raises
    // no message and writes no csv.
    QCOMPARE(s.platform.dialogTitles.size(), 1);
    QVERIFY(dlg->isVisible());
    QVERIFY(s.platform.shown.empty());
    QCOMPARE(QDir(s.dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files | QDir::Hidden), QStringList());

    // Cancel closes the dialog without asking for a file again.
    Click(dlg, "cmdCancel");
    QVERIFY(!dlg->isVisible());
    QCOMPARE(s.platform.dialogTitles.size(), 1);
}

// Select All and Select None tick and untick every position; with nothing
// to write (no position, or only a position without a channel of the
// payload) OK says so before any save dialog.
void TableExportTest::selectAllAndNoneAndNothingToWrite() {
    Program s;
    s.readNew(3, {3, 200, 5}); // 200: kept as the marker after the question
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    auto* list = Child<QListWidget>(dlg, "lstChannels");
    const auto ticks = [list] {
        QList<Qt::CheckState> states;
        for (int i = 0; i < list->count(); ++i)
            states << list->item(i)->checkState();
        return states;
    };
    const std::size_t before = s.platform.shown.size();
    // The first pass ticks nothing; the second ticks only the marker row. Each pass adds one
    // message, so the count is before + 1, then before + 2.
    for (int onlyRow : {-1, 1}) { // none ticked; only the marker ticked
        Click(dlg, "cmdSelectNone");
        QCOMPARE(ticks(), QList<Qt::CheckState>(3, Qt::Unchecked));
        if (onlyRow >= 0)
            list->item(onlyRow)->setCheckState(Qt::Checked);
        s.platform.nextSavePath = s.path(QStringLiteral("none.csv"));
        Click(dlg, "cmdOK");
        QVERIFY(s.platform.dialogTitles.isEmpty());
        QCOMPARE(s.platform.shown.size(), before + (onlyRow < 0 ? 1 : 2));
        QCOMPARE(s.platform.shown.back().message.text, std::string("Tick at least one channel to export."));
        QCOMPARE(s.platform.shown.back().message.icon, pellwin::Icon::Warning);
        QVERIFY(dlg->isVisible());
    }
    // Row 0 is unticked by hand first, to show that Select All ticks it again.
    list->item(0)->setCheckState(Qt::Unchecked);
    Click(dlg, "cmdSelectAll");
    QCOMPARE(ticks(), QList<Qt::CheckState>(3, Qt::Checked));
    // The save path is still none.csv from the loop, and this time the file is written.
    Click(dlg, "cmdOK");
    QCOMPARE(s.platform.dialogTitles, QStringList{QStringLiteral("Export Table")});
    QVERIFY(QFile::exists(s.path(QStringLiteral("none.csv"))));
}

void TableExportTest::failuresKeepTheEarlierFileAndSayWhy_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("says");
    // Each row names a kind of failure and a piece of text the message must contain.
    QTest::newRow("WOD file gone") << QStringLiteral("gone") << QStringLiteral("file-1.wod");
    QTest::newRow("WOD file no longer a WOD file") << QStringLiteral("cut") << QStringLiteral("file-1.wod");
    QTest::newRow("folder missing") << QStringLiteral("folder") << QStringLiteral("no/such/folder/out.csv");
    QTest::newRow("From after To") << QStringLiteral("times") << QStringLiteral("From is after");
}

void TableExportTest::failuresKeepTheEarlierFileAndSayWhy() {
    QFETCH(QString, failure);
    QFETCH(QString, says);
    Program s;
    s.readNew(3, {3});
    dlgTableExport* dlg = OpenDialog(s);
    QVERIFY(dlg);
    const QString wodPath = QString::fromStdString(s.g->inputFileName);
    const QString earlier = s.path(QStringLiteral("out.csv"));
    // An earlier file sits at the target so the test can show a failed export leaves it byte for
    // byte.
    WriteBytes(earlier, QByteArrayLiteral("earlier table\r\n"));
    s.platform.nextSavePath = earlier;
    if (failure == QStringLiteral("gone"))
        QFile::remove(wodPath);
    else if (failure == QStringLiteral("cut"))
        WriteBytes(wodPath, QByteArrayLiteral("12345"));
    else if (failure == QStringLiteral("folder"))
        s.platform.nextSavePath = s.path(QStringLiteral("no/such/folder/out.csv"));
    else { // From after To
        // From at 00:02 is after To at 00:01.
        Child<DateTimeField>(dlg, "dtFrom")->setDateTime(Utc(kMay24_2001 + 120));
        Child<DateTimeField>(dlg, "dtTo")->setDateTime(Utc(kMay24_2001 + 60));
    }

    Click(dlg, "cmdOK");
    QCOMPARE(s.platform.shown.size(), std::size_t(1));
    const pellwin::Message& m = s.platform.shown[0].message;
    QVERIFY2(QString::fromStdString(m.text).contains(says), m.text.c_str());
    // From after To is a warning; the other failures are errors.
    QCOMPARE(m.icon, failure == QStringLiteral("times") ? pellwin::Icon::Warning : pellwin::Icon::Error);
    QVERIFY(dlg->isVisible());
    QCOMPARE(FileBytes(earlier), QByteArrayLiteral("earlier table\r\n"));
    // The pattern *.csv* also matches names that only begin with out.csv. Only out.csv itself must
    // remain.
    QCOMPARE(QDir(s.dir.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.csv")});
}

QTEST_MAIN(TableExportTest)
#include "test_tableexport.moc"
