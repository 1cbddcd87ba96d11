// The loaded file as a table: one row per record, the record's number and
// time, then one column per channel position with the value of that
// position's channel converted by the selected payload's table.
//
// Nothing is copied: each cell is converted from the shared data's raw
// records when a view asks for it, so a full file costs no more memory than
// the rows on screen.
#pragma once

#include "Conversion.h"
#include "LimitLook.h"
#include "modGlobal.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class RecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRecordColumn = 0;
    static constexpr int kTimeColumn = 1;
    static constexpr int kFirstChannelColumn = 2; // channel position 1

    // The table of `g` as it is now; reload() takes up a new file.
    explicit RecordsModel(const pellwin::ModGlobal& g, QObject* parent = nullptr);

    // A new file was read: rows and columns again from the shared data.
    void reload();
    // The selected payload changed: the headings and values again.
    void reconvert();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The time column's heading says its zone: "Time (UTC)".
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The heading of a column in copied text: the time column's is "Time".
    QString copyHeading(int section) const;

    // The channel position (from 1) that a column shows; 0 for the number
    // and time columns.
    static int positionOf(int column) { return column >= kFirstChannelColumn ? column - kFirstChannelColumn + 1 : 0; }
    // The channel-list text of a column's position ("1F"), empty for the
    // number and time columns.
    QString channelTextOf(int column) const;

    // The engineering value of a cell, or no value: the number and time
    // columns, a position whose channel the selected payload's table does
    // not hold (the invalid channel marker among them), or a record or
    // position the shared data does not hold.
    std::optional<float> value(int row, int column) const;
    // A record's time in seconds since 1 January 1970.
    std::int64_t recordSeconds(int row) const;

    // The cell texts the table shows: the record number counted from 1, the
    // time in the locale's general date form, the value as the channel
    // windows show it, "--" where there is no value.
    QString cellText(int row, int column) const;

private:
    struct Column {
        std::string chanText;          // as ChanList holds it
        pellwin::ResolvedChannel conv; // the selected payload's calibration
        QString title;                 // HEX DESCRIPTION [UNITS]
    };
    void resolveColumns();
    bool holds(int row, int position) const;
    // Colours of a cell beyond the table's own: a value outside its
    // channel's limits takes the channel windows' colours here.
    QVariant valueLook(int row, int column, int role) const;
    std::optional<LimitLook> limitLook(int row, int column) const;

    const pellwin::ModGlobal& g_;
    int rows_ = 0;
    std::vector<Column> columns_;
    QLocale locale_;
    std::string decimalPoint_;
};
