/*
 * Presents the shared data as a table without copying records: reload sizes rows and channel
 * columns inside a model reset, resolveColumns fetches each column's calibration and heading for
 * the selected payload, and each data call converts one raw sample on demand. reconvert redoes the
 * calibration after a payload change and only signals headings and cells, since the table's shape
 * stays. Every cell read passes through holds, so a file replaced in the shared data before reload
 * runs gives empty cells rather than reads outside the records.
 */
#include "RecordsModel.h"

#include "ChannelWindow.h"
#include "Conversion.h"
#include "GeneralDateText.h"
#include "SystemLocale.h"
#include "TableText.h"

#include <QBrush>

#include <algorithm>

namespace {

// The text of a cell without a value; data() compares against it to speak "no value".
const QString kNoValue = QStringLiteral("--");

} // namespace

RecordsModel::RecordsModel(const pellwin::ModGlobal& g, QObject* parent)
    : QAbstractTableModel(parent), g_(g), locale_(QLocale::system()), decimalPoint_(SystemSeparators().decimalPoint) {
    reload();
}

void RecordsModel::reload() {
    beginResetModel();
    // Rows are the smaller of the counted records and those actually stored, none while no file is
    // loaded.
    rows_ = g_.dataLoaded ? std::min<int>(g_.recordCount, g_.Records.size()) : 0;
    // Positions are clamped to 0..kMaxChannels; numChannels 3 gives three channel columns and a
    // columnCount of 5.
    const int positions = g_.dataLoaded ? std::clamp<int>(g_.numChannels, 0, pellwin::kMaxChannels) : 0;
    columns_.assign(static_cast<std::size_t>(positions), {});
    // ChanList is indexed from 1, so column entry j-1 takes ChanList[j].
    for (int j = 1; j <= positions; ++j)
        columns_[static_cast<std::size_t>(j - 1)].chanText = g_.ChanList[static_cast<std::size_t>(j)];
    // Resolving inside the reset lets views see the new headings together with the new shape.
    resolveColumns();
    endResetModel();
}

void RecordsModel::reconvert() {
    resolveColumns();
    if (columns_.empty())
        return;
    // The column count does not change here, so headings and channel cells are only announced as
    // changed; the number and time columns stay outside the range.
    const int last = columnCount() - 1;
    emit headerDataChanged(Qt::Horizontal, kFirstChannelColumn, last);
    if (rows_ > 0)
        emit dataChanged(index(0, kFirstChannelColumn), index(rows_ - 1, last));
}

void RecordsModel::resolveColumns() {
    // The payload is looked up once for all columns.
    const std::optional<pellwin::Payload> payload = g_.payload();
    for (Column& c : columns_) {
        c.conv = pellwin::ResolveChannel(g_, payload, c.chanText);
        // A channel the table does not hold is named by its own number.
        c.title = c.conv.coef ? QString::fromStdString(
                                    pellwin::ChannelColumnTitle(g_, payload, pellwin::ChannelNumber(c.chanText)))
                              : QString::fromStdString(c.chanText) + QStringLiteral(" Error []");
    }
}

int RecordsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFirstChannelColumn + static_cast<int>(columns_.size());
}

QString RecordsModel::channelTextOf(int column) const {
    const int j = positionOf(column);
    if (j < 1 || j > static_cast<int>(columns_.size()))
        return {};
    return QString::fromStdString(columns_[static_cast<std::size_t>(j - 1)].chanText);
}

// Whether the shared data holds record `row` and, for a position from 1,
// its bytes. A read that has replaced the file reaches the table a moment
// later (its fileLoaded): until then no cell may read past the new file.
bool RecordsModel::holds(int row, int position) const {
    if (!g_.dataLoaded || row < 0 || row >= g_.recordCount || row >= g_.Records.size())
        return false;
    // Each position takes two bytes, low and high, so with recordBytes 20 positions 1 to 10 are
    // readable, and never more than numChannels; position 0 checks the record alone.
    return position == 0 || (position <= g_.numChannels && 2 * position <= g_.Records.recordBytes());
}

std::optional<float> RecordsModel::value(int row, int column) const {
    const int j = positionOf(column);
    if (j < 1 || j > static_cast<int>(columns_.size()) || !holds(row, j))
        return std::nullopt;
    const Column& c = columns_[static_cast<std::size_t>(j - 1)];
    if (!c.conv.coef)
        return std::nullopt;
    return pellwin::ConvertSample(c.conv, pellwin::RawSample(g_.Records.low(row, j), g_.Records.high(row, j)));
}

std::int64_t RecordsModel::recordSeconds(int row) const {
    return pellwin::UnixSecondsFromDate(pellwin::RecordTime(g_, row));
}

QString RecordsModel::cellText(int row, int column) const {
    // A row the shared data no longer holds shows empty text even in the number column.
    if (!holds(row, 0))
        return {};
    if (column == kRecordColumn)
        return QString::number(row + 1);
    if (column == kTimeColumn)
        return GeneralDateText(pellwin::RecordTime(g_, row), locale_);
    const std::optional<float> v = value(row, column);
    return v ? ChannelValueText(*v, decimalPoint_) : kNoValue;
}

std::optional<LimitLook> RecordsModel::limitLook(int row, int column) const {
    // Without limits no look is possible, so the conversion is skipped.
    if (g_.limits.empty())
        return std::nullopt;
    const std::optional<float> v = value(row, column);
    if (!v)
        return std::nullopt;
    // A value exists only for a channel column inside columns_, so this index is in range.
    const Column& c = columns_[static_cast<std::size_t>(positionOf(column) - 1)];
    return LookOfChannel(g_, g_.payload(), pellwin::ChannelNumber(c.chanText), *v, decimalPoint_);
}

QVariant RecordsModel::valueLook(int row, int column, int role) const {
    const std::optional<LimitLook> look = limitLook(row, column);
    if (!look)
        return {};
    switch (role) {
    case Qt::BackgroundRole: return QBrush(look->background);
    case Qt::ForegroundRole: return QBrush(look->text);
    case Qt::ToolTipRole: return look->toolTip;
    // The shown text gains the look's symbol; the screen-reader text gains its tooltip.
    case Qt::DisplayRole: return WithSymbol(cellText(row, column), *look);
    case Qt::AccessibleTextRole: return cellText(row, column) + QStringLiteral(", ") + look->toolTip;
    default: return {};
    }
}

QVariant RecordsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    // For the three text roles a limit look, when there is one, takes precedence over the plain
    // cell text.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        if (QVariant look = valueLook(row, column, role); look.isValid())
            return look;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::TextAlignmentRole:
        // The number and channel columns align right, the time column left.
        return column == kTimeColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::AccessibleTextRole: {
        // A screen reader says "no value" where the table shows "--".
        const QString text = cellText(row, column);
        return text == kNoValue ? QStringLiteral("no value") : text;
    }
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Record %1, %2").arg(row + 1).arg(headerData(column, Qt::Horizontal).toString());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        // Colours come only from limits; otherwise no brush is returned and the view's own colours
        // apply.
        return valueLook(row, column, role);
    default:
        // A tooltip without a limit look ends here, so plain cells have none.
        return {};
    }
}

QString RecordsModel::copyHeading(int section) const {
    return section == kTimeColumn ? QStringLiteral("Time") : headerData(section, Qt::Horizontal).toString();
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headings answer only the three text roles.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (section == kRecordColumn)
        return QStringLiteral("Record");
    if (section == kTimeColumn)
        return role == Qt::ToolTipRole ? tr("The record's time, in UTC") : tr("Time (UTC)");
    const int j = positionOf(section);
    if (j < 1 || j > static_cast<int>(columns_.size()))
        return {};
    const QString& title = columns_[static_cast<std::size_t>(j - 1)].title;
    // A channel tooltip names the position too, as "Position 3: title".
    if (role == Qt::ToolTipRole)
        return QStringLiteral("Position %1: %2").arg(j).arg(title);
    return title;
}
