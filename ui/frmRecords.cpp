/*
 * Shows every record of the loaded file as a table row (its number, its time and each channel
 * position's value) and keeps the table's current row in step with the session's current record in
 * both directions. A FrozenColumnsTable holds RecordsModel with the number and time columns
 * frozen, and one light delegate draws the cells of both views. Two flags prevent echoes:
 * following_ mutes the table's row handlers while the window moves itself, and sending_ makes
 * followRecord ignore the session signal that this window's own send caused. chosen_ remembers the
 * last row picked here for Back to Record, and lastSent_ decides whether a click on the current
 * row must still be sent. Hidden columns are kept by key in a process-wide set and reapplied
 * whenever a file loads.
 */
#include "frmRecords.h"

#include "Texts.h"
#include "FrozenColumnsTable.h"
#include "GeneralDateText.h"
#include "MenuItems.h"
#include "SystemLocale.h"
#include "TextFit.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimeZone>

#include <algorithm>
#include <set>

namespace {

// The table's keys move as the WOD data file window's do: Home and End go to
// the first and the last record (in the column of the current cell), not
// to the ends of the row.
class RecordsTable : public FrozenColumnsTable {
public:
    using FrozenColumnsTable::FrozenColumnsTable;

protected:
    // Home and End jump rows rather than columns. With no current cell, they land in the first
    // channel column; every other key, and an empty model, fall back to the frozen-column table's
    // own moves.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
            const QModelIndex current = currentIndex();
            const int column = current.isValid() ? current.column() : RecordsModel::kFirstChannelColumn;
            return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
        }
        return FrozenColumnsTable::moveCursor(action, modifiers);
    }
};

// Draws a cell as one line of text in its rectangle. The style's own item
// drawing lays out and elides each cell's text, which costs several times
// more per cell, and the columns are made wide enough for their texts.
// Colours a cell's BackgroundRole and ForegroundRole give take the place of
// the table's own, except in a selected cell.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The highlight replaces any BackgroundRole brush in a selected cell. The colour group follows
    // the widget's state, so a selected cell in an inactive window uses the inactive highlight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        const QVariant background = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected                             ? option.palette.color(group, QPalette::HighlightedText)
                        : foreground.canConvert<QBrush>() ? qvariant_cast<QBrush>(foreground).color()
                                                          : option.palette.color(group, QPalette::Text));
        // Alignment comes from the model's TextAlignmentRole for each cell. The text is inset by
        // kTextMargin pixels on both sides and never wraps.
        const auto align = static_cast<Qt::Alignment>(index.data(Qt::TextAlignmentRole).toInt());
        painter->drawText(option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0), static_cast<int>(align) | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        // The focus frame is drawn with the style of the view that owns the cell, or the
        // application style when the option names no widget.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            const QWidget* view = option.widget;
            (view ? view->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

private:
    static constexpr int kTextMargin = 4;
};

// The columns the user has hidden, by their key, for the rest of the run.
QSet<QString>& HiddenColumns() {
    // A function-local static shared by every Records window for the whole run. A window closed
    // and reopened therefore hides the same columns.
    static QSet<QString> hidden;
    return hidden;
}

// A cell or heading text as one field of a tab-separated line.
QString Field(QString text) {
    // Tabs and line breaks become spaces, so one cell can never split into two fields or two
    // lines; "a\tb" is copied as "a b".
    for (QChar& ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return text;
}

// A heading as a menu item's text: an ampersand shows as itself.
QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// kPadding is added once to a value's width and twice to a heading's width. A heading 100 pixels
// wide therefore needs a column of at least 128.
constexpr int kPadding = 14;   // beside a cell's text
// Caps channel columns: a heading wider than this is cut, unless the widest value is itself wider.
constexpr int kMaxValueWidth = 260; // a longer heading is cut, its tool tip whole

} // namespace

frmRecords* frmRecords::showWindow(Session& session, Platform& platform, QPointer<frmRecords>& slot,
                                   QWidget* opener) {
    // slot is a QPointer, so it becomes null when a closed window deletes itself, and the next
    // call creates a new window. An existing window is returned without looking at dataLoaded.
    if (!slot) {
        if (!session.data().dataLoaded) {
            platform.message(pellwin::NoDataLoadedMessage(), opener);
            return nullptr;
        }
        slot = new frmRecords(session, platform);
    }
    frmRecords* w = slot;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

frmRecords::frmRecords(Session& session, Platform& platform)
    : QMainWindow(nullptr), session_(session), g_(session.data()), platform_(platform) {
    // Each close deletes the window, which clears the caller's QPointer slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmRecords"));
    setWindowTitle(QStringLiteral("Records"));
    // A sizable window with minimise and maximise buttons.
    setWindowFlags(Qt::Window);
    // The model reads the session's data directly; its rows are what followRecord and send index
    // by.
    records_ = new RecordsModel(g_, this);
    buildTable();
    // buildMenus comes after buildTable because Select All connects to table_, and its closing
    // updateBackAction reads records_ and mnuBack_.
    buildMenus();
    // Hidden columns are applied before widths are set, and the widths are still set for hidden
    // columns too.
    applyHiddenColumns();
    setColumnWidths();
    resize(980, 560);

    // Each new file, payload change or move of the current record elsewhere in the program updates
    // this window.
    connect(&session_, &Session::fileLoaded, this, &frmRecords::fileLoaded);
    connect(&session_, &Session::payloadChanged, this, &frmRecords::payloadChanged);
    connect(&session_, &Session::currentRecordChanged, this, &frmRecords::followRecord);
    // The row of the program's current record, without moving it.
    followRecord();
}

void frmRecords::buildTable() {
    // Every column before the first channel column, which means the record number and the time,
    // stays frozen at the left.
    auto* table = new RecordsTable(RecordsModel::kFirstChannelColumn, this);
    table_ = table;
    table_->setObjectName(QStringLiteral("tblRecords"));
    table_->setAccessibleName(QStringLiteral("Records"));
    table_->setAccessibleDescription(
        QStringLiteral("One row per record: its number, its time and the value of each channel position"));
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of the font height plus 6 pixels; no row is sized to its content.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setAccessibleName(QStringLiteral("Column headings"));
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setModel(records_);
    // The same delegate draws both the scrolling and the frozen view, so the two halves of a row
    // match.
    auto* cells = new CellDelegate(table_);
    table_->setItemDelegate(cells);

    // The number and time columns: a click there chooses the whole row.
    QTableView* frozen = table_->frozenView();
    frozen->setAccessibleName(QStringLiteral("Record numbers and times"));
    frozen->horizontalHeader()->setAccessibleName(QStringLiteral("Record and time headings"));
    frozen->horizontalHeader()->setHighlightSections(false);
    frozen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The frozen view selects whole rows, while the main view selects single cells.
    frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen->setItemDelegate(cells);

    for (QHeaderView* header : {table_->horizontalHeader(), frozen->horizontalHeader()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        // columnMenu_ is created later, in buildMenus. The lambda reads it only when a header is
        // right-clicked, by which time construction has finished.
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, header](const QPoint& at) { columnMenu_->popup(header->mapToGlobal(at)); });
    }

    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only a user move reaches the session. Moves the window makes itself run with
                // following_ set and are skipped.
                if (!following_ && current.isValid())
                    send(current.row());
            });
    // A click on the row that is already current still makes it the current
    // record: after a new file, or after a move elsewhere put it there.
    const auto pressed = [this](const QModelIndex& index) {
        // A press on the row that is already current does not change the current row, so
        // currentRowChanged does not fire for it. This handler sends such a row, unless it is the
        // row last sent.
        if (!following_ && index.isValid() && index.row() != lastSent_)
            send(index.row());
    };
    connect(table_, &QAbstractItemView::pressed, this, pressed);
    connect(frozen, &QAbstractItemView::pressed, this, pressed);
    setCentralWidget(table_);
}

void frmRecords::buildMenus() {
    QMenu* file = AddMenu(menuBar(), QStringLiteral("&File"), QStringLiteral("File"));
    // Exit closes only this window, which then deletes itself.
    AddMenuItem(file, QStringLiteral("&Exit"), QStringLiteral("Exit"), this, &QWidget::close);
    QMenu* edit = AddMenu(menuBar(), QStringLiteral("&Edit"), QStringLiteral("Edit"));
    AddMenuItem(edit, QStringLiteral("&Copy"), QStringLiteral("mnuCopy"), this, &frmRecords::copySelection,
                QKeySequence::Copy);
    AddMenuItem(edit, QStringLiteral("Select &All"), QStringLiteral("mnuSelectAll"), table_,
                &QAbstractItemView::selectAll, QKeySequence::SelectAll);
    edit->addSeparator();
    AddMenuItem(edit, QStringLiteral("&Go to Time…"), QStringLiteral("mnuGoToTime"), this, &frmRecords::goToTime,
                QKeySequence(Qt::CTRL | Qt::Key_G));
    // Kept so updateBackAction can enable the item and put the record number in its text.
    mnuBack_ = AddMenuItem(edit, QStringLiteral("&Back to Record"), QStringLiteral("mnuBack"), this,
                           &frmRecords::backToChosenRecord, QKeySequence(Qt::ALT | Qt::Key_Left));
    QMenu* view = AddMenu(menuBar(), QStringLiteral("&View"), QStringLiteral("View"));
    columnMenu_ = view->addMenu(QStringLiteral("&Columns"));
    columnMenu_->setObjectName(QStringLiteral("mnuColumns"));
    // The menu is rebuilt each time it opens, so its check marks match the columns hidden at that
    // moment.
    connect(columnMenu_, &QMenu::aboutToShow, this, &frmRecords::fillColumnMenu);
    // This needs mnuBack_, so it runs only after the item above exists.
    updateBackAction();
}

// ---- Columns ----

QString frmRecords::columnKey(int column) const {
    // The key depends on the channel's text, not on the column index. Hiding a channel therefore
    // still applies when a later file puts it in another column.
    if (column == RecordsModel::kRecordColumn)
        return QStringLiteral("record");
    if (column == RecordsModel::kTimeColumn)
        return QStringLiteral("time");
    // A channel's columns go together, in this file and the next.
    return QStringLiteral("channel ") + records_->channelTextOf(column);
}

void frmRecords::setColumnShown(int column, bool shown) {
    // Changing the key shows or hides every column that shares it. The whole table is then
    // reapplied, not just this column.
    if (shown)
        HiddenColumns().remove(columnKey(column));
    else
        HiddenColumns().insert(columnKey(column));
    applyHiddenColumns();
}

void frmRecords::applyHiddenColumns() {
    const QSet<QString>& hidden = HiddenColumns();
    // Every column is set, shown as well as hidden, so columns of a new file start in the state
    // their keys call for.
    for (int c = 0; c < records_->columnCount(); ++c)
        table_->setColumnShown(c, !hidden.contains(columnKey(c)));
}

void frmRecords::fillColumnMenu() {
    columnMenu_->clear();
    // Show All empties the shared set, so it also affects Records windows opened later.
    QAction* all = columnMenu_->addAction(QStringLiteral("Show &All Columns"));
    all->setObjectName(QStringLiteral("mnuShowAllColumns"));
    connect(all, &QAction::triggered, this, [this] {
        HiddenColumns().clear();
        applyHiddenColumns();
    });
    columnMenu_->addSeparator();
    for (int c = 0; c < records_->columnCount(); ++c) {
        QAction* item = columnMenu_->addAction(MenuText(records_->headerData(c, Qt::Horizontal).toString()));
        item->setObjectName(QStringLiteral("column_%1").arg(c));
        item->setCheckable(true);
        // The check mark is set before the connect, so building the menu never calls
        // setColumnShown.
        item->setChecked(!table_->isColumnHidden(c));
        connect(item, &QAction::toggled, this, [this, c](bool shown) { setColumnShown(c, shown); });
    }
}

void frmRecords::setColumnWidths() {
    const QFontMetrics cells = table_->fontMetrics();
    const QFontMetrics headings = table_->horizontalHeader()->fontMetrics();
    // Widens a column to its heading plus kPadding on each side when the heading is wider than the
    // value.
    const auto atLeastHeading = [&](int column, int width) {
        const int heading = headings.horizontalAdvance(records_->headerData(column, Qt::Horizontal).toString());
        return std::max(width, heading + 2 * kPadding);
    };
    table_->setColumnWidth(RecordsModel::kRecordColumn,
                           atLeastHeading(RecordsModel::kRecordColumn, WidestDigitsWidth(cells, QStringLiteral("00000")) + kPadding));
    // A time whose every field has two digits: 28 December 2000 22:58:58.
    const double wideTime = pellwin::DateFromUnixSeconds(978044338);
    table_->setColumnWidth(RecordsModel::kTimeColumn,
                           atLeastHeading(RecordsModel::kTimeColumn,
                                          cells.horizontalAdvance(GeneralDateText(wideTime, QLocale::system())) +
                                              kPadding));
    // The widest general number in the system's decimal point, plus padding.
    const int number = WidestGeneralNumberWidth(cells, QString::fromStdString(SystemSeparators().decimalPoint)) + kPadding;
    for (int c = RecordsModel::kFirstChannelColumn; c < records_->columnCount(); ++c)
        table_->setColumnWidth(c, std::min(atLeastHeading(c, number), std::max(number, kMaxValueWidth)));
}

// ---- The file's model ----

void frmRecords::fileLoaded() {
    {
        // following_ holds for the reload only, so the table's row changes caused by the model
        // reset are not sent to the session.
        const QScopedValueRollback quiet(following_, true);
        records_->reload();
    }
    // The new file may hold other channels, so hidden columns and widths are worked out again for
    // its columns.
    applyHiddenColumns();
    setColumnWidths();
    // Like the WOD data file window after a read, no record is chosen yet.
    lastSent_ = -1;
    chosen_ = -1;
    table_->scrollToTop();
    table_->horizontalScrollBar()->setValue(0);
    updateBackAction();
}

void frmRecords::payloadChanged() {
    // Values are converted again for the new payload, and their texts can change width.
    records_->reconvert();
    setColumnWidths();
}

void frmRecords::followRecord() {
    // The signal caused by this window's own send is ignored; the table already shows that row.
    if (sending_)
        return; // our own move: its row is already here
    // Another window moved the record. Clearing lastSent_ makes a later click on this row send it
    // again, as the pressed handler expects.
    lastSent_ = -1;
    updateBackAction();
    const int k = g_.currentRecord;
    // A record of -1 or one past the rows leaves the table where it is.
    if (k < 0 || k >= records_->rowCount())
        return;
    const QModelIndex current = table_->currentIndex();
    if (current.row() != k) {
        // The column of the current cell is kept, so only the row changes. following_ keeps this
        // move from being sent back.
        const int column = current.isValid() ? current.column() : RecordsModel::kFirstChannelColumn;
        const QScopedValueRollback quiet(following_, true);
        table_->selectionModel()->setCurrentIndex(records_->index(k, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    table_->scrollTo(table_->currentIndex());
}

void frmRecords::send(int row) {
    // chosen_ changes only here, that is, for moves that started in this window.
    chosen_ = row;
    {
        // sending_ makes followRecord return when the session announces the change this call
        // caused.
        const QScopedValueRollback going(sending_, true);
        session_.setCurrentRecord(row);
    }
    lastSent_ = row;
    updateBackAction();
}

void frmRecords::choose(int row) {
    const QModelIndex current = table_->currentIndex();
    // The table moves first with following_ set, so its handler stays quiet. The row is centred,
    // and then it is sent once explicitly.
    const int column = current.isValid() ? current.column() : RecordsModel::kFirstChannelColumn;
    {
        const QScopedValueRollback quiet(following_, true);
        table_->selectionModel()->setCurrentIndex(records_->index(row, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    table_->scrollTo(table_->currentIndex(), QAbstractItemView::PositionAtCenter);
    send(row);
}

void frmRecords::updateBackAction() {
    // Back is usable only when a remembered row exists and the current record has since moved
    // elsewhere. For example, chosen_ = 4 and current record 9 give "Back to Record 5", numbered
    // from one; a chosen_ equal to the current record disables it.
    const bool usable = chosen_ >= 0 && chosen_ < records_->rowCount() && chosen_ != g_.currentRecord;
    mnuBack_->setEnabled(usable);
    mnuBack_->setText(usable ? QStringLiteral("&Back to Record %1").arg(chosen_ + 1) : QStringLiteral("&Back to Record"));
}

void frmRecords::backToChosenRecord() {
    // A chosen_ beyond a shorter file's rows is ignored.
    if (chosen_ >= 0 && chosen_ < records_->rowCount())
        choose(chosen_);
}

// ---- Copy and Go to Time ----

QString frmRecords::selectionText() const {
    const QItemSelection selection = table_->selectionModel()->selection();
    std::set<int> rows;
    std::set<int> columns;
    // Rows and visible columns are collected over every range, so the copy is a grid covering
    // their union. Columns hidden inside a range are left out.
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.insert(r);
        for (int c = range.left(); c <= range.right(); ++c)
            if (!table_->isColumnHidden(c))
                columns.insert(c);
    }
    if (rows.empty() || columns.empty())
        return {};
    // The time column is always copied, even when hidden or unselected, so each line carries its
    // record's time.
    columns.insert(RecordsModel::kTimeColumn);

    QString text;
    // Each line is built with a tab after every field, and the last tab is replaced by a newline.
    // The grid is never empty here, so there is always a tab to replace.
    const auto endLine = [&text] { text.back() = QLatin1Char('\n'); };
    for (int c : columns)
        text += Field(records_->copyHeading(c)) + QLatin1Char('\t');
    endLine();
    const QItemSelectionModel* chosen = table_->selectionModel();
    for (int r : rows) {
        for (int c : columns) {
            // Inside the grid only selected cells get their text. Selecting column 5 in row 3 and
            // column 8 in row 7 gives two lines, each with its time and one blank field.
            if (c == RecordsModel::kTimeColumn || chosen->isSelected(records_->index(r, c)))
                text += Field(records_->cellText(r, c));
            text += QLatin1Char('\t');
        }
        endLine();
    }
    return text;
}

void frmRecords::copySelection() {
    const QString text = selectionText();
    // An empty selection leaves the clipboard unchanged.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void frmRecords::goToTime() {
    const int rows = records_->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = table_->currentIndex();
    // The dialog starts at the current row's time, or at the first record's when no cell is
    // current, and is read as UTC.
    QDateTime when = QDateTime::fromSecsSinceEpoch(records_->recordSeconds(current.isValid() ? current.row() : 0),
                                                   QTimeZone::utc());
    // If the dialog is cancelled, the table stays where it was.
    if (!platform_.askDateTime(QStringLiteral("Go to Time"), tr("Go to the record at or just after (UTC):"),
                               when, this))
        return;
    const std::int64_t wanted = when.toSecsSinceEpoch();
    // The earliest record at or after the time; of records at the same
    // time, the first.
    int found = -1;
    std::int64_t foundAt = 0;
    int latest = 0;
    // Records need not be in time order, so every one is checked. With times 10, 30, 20, 30 and a
    // wanted time of 15, the result is index 2 (time 20). For equal times the strict < keeps the
    // first.
    for (int k = 0; k < rows; ++k) {
        const std::int64_t at = records_->recordSeconds(k);
        if (at >= wanted && (found < 0 || at < foundAt)) {
            found = k;
            foundAt = at;
        }
        // latest is the first record with the largest time. It is only used for the message when
        // no record is late enough.
        if (at > records_->recordSeconds(latest))
            latest = k;
    }
    // Every record is earlier than the time asked for; the message gives that time and the file's
    // last one.
    if (found < 0) {
        const auto text = [](std::int64_t seconds) {
            return GeneralDateText(pellwin::DateFromUnixSeconds(seconds), QLocale::system()).toStdString();
        };
        platform_.message({"No record of this file is at or after " + text(wanted) + ".  Its last record is at " +
                               text(records_->recordSeconds(latest)) + ".",
                           "Go to Time", pellwin::Buttons::Ok, pellwin::Icon::None},
                          this);
        return;
    }
    // choose centres the row and sends it, which also makes it the row Back returns to.
    choose(found);
}
