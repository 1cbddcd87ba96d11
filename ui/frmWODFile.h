// The WOD data file window: what the reader found in the file, the running
// counts of the reader and the export, the time and number of the current
// record with the controls that move through the records, and the check
// boxes that open the four channel windows.
#pragma once

#include "ChannelWindow.h"
#include "CountRepaints.h"
#include "DesktopHost.h"
#include "GeneralDateText.h"
#include "ProgramWindows.h"
#include "Export.h"
#include "Platform.h"
#include "ShowActivation.h"
#include "WodNavigation.h"
#include "Session.h"
#include "WodReader.h"
#include "frmGraph.h"
#include "modGlobal.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLocale;
class QPushButton;
class QScrollBar;
class QWindow;

// The window shows what the reader found as the read goes on: it is the
// read's progress.
class frmWODFile : public QMainWindow, private pellwin::ReadProgress {
    Q_OBJECT
public:
    frmWODFile(Session& session, Platform& platform, ProgramWindows& windows, QWidget* parent = nullptr);
    ~frmWODFile() override;

    // The window of the set, created (hidden) when there is none.
    static frmWODFile* ensure(Session& session, Platform& platform, ProgramWindows& windows);

    // Reads a WOD file with this window showing its labels; a graph window
    // that is open takes up the new file when the read completes. The
    // read's messages open over `starter`, the window whose command started
    // it (over this window when none is given).
    pellwin::ReadReport readFile(const std::string& path, QWidget* starter = nullptr);
    // Writes the export, its running count going to lblWriteCount; its
    // messages open over `starter` as the read's do.
    pellwin::ExportReport writeFile(bool rudakA, bool rudakB, QWidget* starter = nullptr);

    using Move = WodMove;
    // One of the six buttons: sets currentRecord, then RefreshChannelWindows.
    void move(Move m);
    // The channel windows of the selected payload whose boxes are ticked,
    // then ShowRecordTime.
    void RefreshChannelWindows();
    // Time and number of the current record, and the scroll bar's position.
    void ShowRecordTime();
    // After a completed read: the time label reads "Time Value" and the
    // export's count is empty again, since neither belongs to the new file.
    void showNoRecord();
    // What becoming the program's active window does: "|<", then the refresh.
    void startOfRecords();

    ChannelWindow* channelWindow(ChannelView view) const;
    QCheckBox* viewBox(ChannelView view) const { return boxes_[static_cast<std::size_t>(view)]; }

    // Whether an activation whose previous active window was `before`
    // comes from another window of this program: a main window of ours, not
    // a dialog, and not "no window", which is how a return from another
    // program looks.
    static bool comesFromProgramWindow(const QWindow* before, const QWindow* self);

    // Count labels are repainted at most this often while a read or an
    // export runs; the final count is always shown.
    static constexpr int kCountRepaintMs = CountRepaints::kRepaintMs;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QGridLayout* buildHeader(QWidget* central);
    QWidget* buildChannelList(QWidget* central);
    QWidget* buildNavigation(QWidget* central);
    QWidget* buildViewBox(QWidget* central);
    void scrollChanged(int value);
    void viewToggled(ChannelView view, bool ticked);
    void viewGraph();
    void exitWindows();
    void watchChannelWindow(ChannelWindow* window);

    // The read's progress: the window shows itself when the header is read
    // (the header's labels, then a repaint of the whole window), then the
    // channel list and the running count, and shows itself again with no
    // record shown when the read has finished; a read that stops hides it.
    void headerRead(const pellwin::WodFileInfo& info) override;
    void channelsRead(const pellwin::WodFileInfo& info) override;
    void recordsRead(int count) override;
    void stopped() override;
    void finished(const pellwin::WodFileInfo& info) override;
    void showForReader();
    void hideForReader();

    Session& session_;
    pellwin::ModGlobal& g_;
    Platform& platform_;
    ProgramWindows& windows_;
    DesktopHost host_;
    CountRepaints counts_;

    QLabel* lblInputFileName_ = nullptr;
    QLabel* lblStart_ = nullptr;
    QLabel* lblStop_ = nullptr;
    QLabel* lblCollInterval_ = nullptr;
    QLabel* lblNumChan_ = nullptr;
    QLabel* lblEstRec_ = nullptr;
    QLabel* lblReadCount_ = nullptr;
    QLabel* lblWriteCount_ = nullptr;
    QLabel* lblChannelList_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblPos_ = nullptr;
    QScrollBar* hscroll_ = nullptr;
    std::array<QCheckBox*, 4> boxes_{};

    // What an activation does after the reader's shows.
    ShowActivation showActivation_;
    // The program's focus window now and before, to tell where an
    // activation comes from.
    QPointer<QWindow> focusNow_;
    QPointer<QWindow> focusBefore_;
};
