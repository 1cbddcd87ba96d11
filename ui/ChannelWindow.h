// The four channel windows: one row per channel of one channel group of one
// payload, showing the converted values of the current record. The windows
// differ only in the entries of ChannelWindowTable.
#pragma once

#include "ChannelView.h"
#include "LimitLook.h"
#include "Session.h"
#include "modGlobal.h"

#include <QMainWindow>

#include <optional>

#include <array>
#include <string>
#include <vector>

class QLabel;

struct ChannelWindowKind {
    ChannelView view;
    const char* windowName;      // object name of the window: frmRudakA ...
    const char* caption;         // "Rudak A WOD"
    const char* heading;         // "Rudak A"
    int lo, hi;                  // channel group: row r is channel lo + r
    pellwin::Payload payload;    // its table and its conversion
    const char* updateName;      // ShowRudakAData ...
    bool minimiseButton;
    int firstColumnRows;         // rows in the left column; the rest go right
};

inline constexpr std::array<ChannelWindowKind, 4> ChannelWindowTable{{
    {ChannelView::RudakA, "frmRudakA", "Rudak A WOD", "Rudak A", 0, 46, pellwin::Payload::A, "ShowRudakAData", true, 24},
    {ChannelView::RudakACanLan, "frmRudakACanLan", "Rudak A Can/Lan WOD", "Rudak A Can/Lan", 47, 62, pellwin::Payload::A,
     "ShowRudakACanLanData", true, 16},
    {ChannelView::RudakB, "frmRudakB", "Rudak B WOD", "Rudak B", 0, 25, pellwin::Payload::B, "ShowRudakBData", false, 26},
    {ChannelView::RudakBCanLan, "frmRudakBCanLan", "Rudak B Can/Lan WOD", "Rudak B Can/Lan", 26, 41, pellwin::Payload::B,
     "ShowRudakBCanLanData", false, 16},
}};

inline const ChannelWindowKind& KindOf(ChannelView view) {
    return ChannelWindowTable[static_cast<std::size_t>(view)];
}

// A converted value as the channel windows show it: the general number text
// of the single-precision value, with `decimalPoint` (the locale's).
QString ChannelValueText(float value, const std::string& decimalPoint);

class ChannelWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window with its rows filled from the payload's table and
    // every value "--"; it shows the current record whenever the session
    // names its view. The window deletes itself when closed.
    ChannelWindow(const ChannelWindowKind& kind, const Session& session, QWidget* parent = nullptr);

    const ChannelWindowKind& kind() const { return kind_; }
    int rows() const { return kind_.hi - kind_.lo + 1; }

    // The update procedure (ShowRudakAData and its siblings): converts the
    // window's channels of the current record and writes their value texts.
    // Does nothing before a file has been read, or when the current record
    // is not one that was read.
    void showData();

    QLabel* valueLabel(int row) const { return data_[static_cast<std::size_t>(row)]; }

signals:
    // The window is being closed (its "&Exit", its close box, or the WOD
    // data file window's "&Exit"); not sent when the program ends.
    void closing(ChannelView view);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class RowState { Empty, Current, Stale };
    struct Row {
        RowState state = RowState::Empty;
        bool marked = false; // drawn outside its limits
        QString text;        // the value text, without a limit symbol
        int read = 0;        // the read and the record the value came from
        int record = -1;
    };

    // Shows the current record when the session names this window's view,
    // and marks what a refresh or a read left as old.
    void follow(const Session& session);
    // Writes a row's value text, drawn with `look` when it lies outside the
    // channel's limits.
    void showValue(int row, const QString& text, const std::optional<LimitLook>& look);
    // Every row whose value is not of the current record of the current
    // file: its text kept, in the disabled text colour, without the limit
    // look, and said to be old in its tool tip and accessible name.
    void markStaleRows();
    void showStale(int row);
    // The look of every other value.
    void showPlain(QLabel* label);

private:
    const ChannelWindowKind& kind_;
    const pellwin::ModGlobal& g_;
    std::vector<QLabel*> data_;
    std::vector<Row> rows_;
    int reads_ = 0; // files read since the window was created
};
