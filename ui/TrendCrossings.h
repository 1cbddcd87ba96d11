// The Trend window's "Limit crossings" list: for the window's files and
// ticked channels, the crossings of the channels' limits that pellwin-cli
// check gives (the same core function, CheckLimits, the same columns and
// texts as its CSV), in its order: by start time, then channel number.
// Double-clicking a row asks for the plot to show that run; Ctrl+C copies
// the selected rows as text; the times follow the window's zone.
#pragma once

#include "Limits.h"
#include "TimeZone.h"

#include <QDockWidget>

#include <string>
#include <vector>

class QLabel;
class QTreeWidget;

namespace pellwin {
struct ModGlobal;
struct TrendFile;
}

// The time range that shows a run from `start` to `end` (seconds since
// 1970) with a margin each side: a tenth of its length, at least three
// collection intervals of its files (`interval` seconds).
std::pair<double, double> CrossingViewRange(std::int64_t start, std::int64_t end, int interval);

class TrendCrossings : public QDockWidget {
    Q_OBJECT
public:
    TrendCrossings(const pellwin::ModGlobal& g, QWidget* parent = nullptr);

    // Checks the files for the crossings of the channels' limits (those of
    // the channels that have limits) and lists them.
    void check(const std::vector<pellwin::TrendFile>& files, pellwin::Payload payload, const std::vector<int>& channels);
    const std::vector<pellwin::Crossing>& crossings() const { return crossings_; }
    QTreeWidget* list() const { return list_; }
    // The texts of row `row`, one per column.
    QStringList rowTexts(int row) const;

    // The zone of the start and end times shown and copied.
    void setZone(pellwin::TimeZoneChoice zone);
    pellwin::TimeZoneChoice zone() const { return zone_; }
    // The selected rows, in the list's order, as tab-separated lines after
    // a line of the column headings; empty when no row is selected.
    QString selectedRowsText() const;
    void copySelectedRows() const;
    // The request that gave the list, with the time range `from` to `to`
    // (seconds since 1970, both included): what "Export Crossings" checks.
    pellwin::CheckRequest request(std::int64_t from, std::int64_t to) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A double-click on a crossing: the time range to show (seconds since 1970).
    void showRange(double from, double to);

private:
    void showRows();

    const pellwin::ModGlobal& g_;
    pellwin::CheckRequest request_; // the files, payload and channels of the list
    pellwin::TimeZoneChoice zone_ = pellwin::TimeZoneChoice::Utc;
    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    std::vector<pellwin::Crossing> crossings_;
    int interval_ = 1; // the longest collection interval of the files checked
};
