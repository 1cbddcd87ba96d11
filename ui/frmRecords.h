// The Records window: every record of the loaded file as a table, one row
// per record (its number, its time, the value of each channel position),
// moving with the WOD data file window.
//
// The current record is one for the whole program: a move anywhere selects
// and shows its row here, and a row chosen here (click, arrow keys, Page
// Up/Down, Home/End, Go to Time) becomes the current record through the
// file's model, exactly as a move of the WOD data file window does, so the
// WOD window's number and time and the channel windows follow it.
//
// A return to the WOD data file window from here moves to the first record,
// as every return to it does. The window keeps the record last chosen in
// it, and Edit › Back to Record (Alt+Left) makes it the current record
// again.
#pragma once

#include "Session.h"
#include "Platform.h"
#include "RecordsModel.h"
#include "modGlobal.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

class FrozenColumnsTable;
class QAction;
class QMenu;

class frmRecords : public QMainWindow {
    Q_OBJECT
public:
    // Shows the window held in `slot` (the program's one Records window),
    // created there when there is none. With no file loaded the "No Data
    // Available" message opens over `opener` instead, and the result is
    // nullptr.
    static frmRecords* showWindow(Session& session, Platform& platform, QPointer<frmRecords>& slot,
                                  QWidget* opener);

    FrozenColumnsTable* table() const { return table_; }
    RecordsModel* records() const { return records_; }

    // Edit › Copy: the selected cells as tab-separated lines under a header
    // row, with the time of each row even when its column is not selected.
    // Cells of the rows and columns spanned that are not selected stay
    // empty.
    QString selectionText() const;
    void copySelection();
    // Edit › Go to Time…: asks for a date and time and chooses the record at
    // that time or the first one after it.
    void goToTime();
    // Edit › Back to Record: the record last chosen here becomes the
    // current record again.
    void backToChosenRecord();
    // The column menu of the headers (and View › Columns): a tick for each
    // column, and Show All Columns. Filled each time it opens.
    QMenu* columnMenu() const { return columnMenu_; }
    // Whether a column is shown; the choice holds for every Records window
    // of this run of the program, whatever file it shows.
    void setColumnShown(int column, bool shown);

private:
    frmRecords(Session& session, Platform& platform);
    void buildMenus();
    void buildTable();
    void setColumnWidths();
    void applyHiddenColumns();
    void fillColumnMenu();
    QString columnKey(int column) const;

    void fileLoaded();
    void payloadChanged();
    // The program's current record moved: its row is selected and shown.
    void followRecord();
    // The user chose a row here: it becomes the program's current record.
    void send(int row);
    // Selects, shows and sends a row, as a click on it does.
    void choose(int row);
    void updateBackAction();

    Session& session_;
    const pellwin::ModGlobal& g_;
    Platform& platform_;
    RecordsModel* records_ = nullptr;
    FrozenColumnsTable* table_ = nullptr;
    QMenu* columnMenu_ = nullptr;
    QAction* mnuBack_ = nullptr;

    bool following_ = false; // selecting the row of a move made elsewhere
    bool sending_ = false;   // our own move is going round the program
    int lastSent_ = -1;      // the current record, when it was last set from here
    int chosen_ = -1;        // the record last chosen here
};
