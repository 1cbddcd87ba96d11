// The WOD data file window: what the reader found in the file, the running
// counts of the reader and the export, the time and number of the current
// record with the controls that move through the records, and the check
// boxes that open the four channel windows.
#pragma once

#include "ChannelWindow.h"
#include "Export.h"
#include "Host.h"
#include "Platform.h"
#include "ShowActivation.h"
#include "WodReader.h"
#include "frmGraph.h"
#include "modGlobal.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <array>

class QCheckBox;
class QLabel;
class QLocale;
class QPushButton;
class QScrollBar;
class QWindow;

class frmWODFile;

// The windows of the program that exist at most once, each until it is
// closed. The main window holds the set; the WOD data file window reaches
// the channel windows and the graph through it, since they outlive it.
struct ProgramWindows {
    QPointer<frmWODFile> wod;
    std::array<QPointer<ChannelWindow>, 4> channels;
    QPointer<frmGraph> graph;
    QPointer<QMainWindow> coeffView;
    QPointer<QMainWindow> about;

    QPointer<ChannelWindow>& channel(ChannelView view) { return channels[static_cast<std::size_t>(view)]; }

    // Destroys every window of the set at once, without the closing steps
    // of any of them: the program is ending.
    void destroyAll();
};

// A date-time value in the locale's general form: its short date, a blank
// and its time with seconds, rounded to the second; the date alone at
// exactly midnight, the time alone on day 0 (30 December 1899).
QString GeneralDateText(double days, const QLocale& locale);

class frmWODFile : public QMainWindow, public pellwin::Host {
    Q_OBJECT
public:
    frmWODFile(pellwin::ModGlobal& g, Platform& platform, ProgramWindows& windows, QWidget* parent = nullptr);
    ~frmWODFile() override;

    // The window of the set, created (hidden) when there is none.
    static frmWODFile* ensure(pellwin::ModGlobal& g, Platform& platform, ProgramWindows& windows);

    // Reads a WOD file with this window showing its labels; a graph window
    // that is open takes up the new file when the read completes. The
    // read's messages open over `starter`, the window whose command started
    // it (over this window when none is given).
    pellwin::ReadReport readFile(const std::string& path, QWidget* starter = nullptr);
    // Writes the export, its running count going to lblWriteCount; its
    // messages open over `starter` as the read's do.
    pellwin::ExportReport writeFile(bool rudakA, bool rudakB, QWidget* starter = nullptr);

    enum class Move { Zero, Rev10, Rev, Fwd, Fwd10, End };
    // One of the six buttons: sets currentRecord, then RefreshChannelWindows.
    void move(Move m);
    // The channel windows of the selected payload whose boxes are ticked,
    // then ShowRecordTime.
    void RefreshChannelWindows();
    // Time and number of the current record, and the scroll bar's position.
    void ShowRecordTime();
    // What becoming the program's active window does: "|<", then the refresh.
    void startOfRecords();

    ChannelWindow* channelWindow(ChannelView view) const;
    QCheckBox* viewBox(ChannelView view) const { return boxes_[static_cast<std::size_t>(view)]; }

    // Whether an activation whose previous active window was `before`
    // comes from another window of this program: a main window of ours, not
    // a dialog, and not "no window", which is how a return from another
    // program looks.
    static bool comesFromProgramWindow(const QWindow* before, const QWindow* self);

    // pellwin::Host
    void notify(const pellwin::Message& message) override;
    bool acceptChannelMismatch(const pellwin::ChannelMismatch& question) override;
    bool acceptRecordCount(const pellwin::RecordCountMismatch& question) override;
    void setLabel(pellwin::WodLabel label, const std::string& text) override;
    void setCount(pellwin::WodLabel label, int count) override;
    void showWodWindow() override;
    void hideWodWindow() override;
    void headerShown() override;

    // Count labels are repainted at most this often while a read or an
    // export runs; the final count is always shown.
    static constexpr int kCountRepaintMs = 30;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void scrollChanged(int value);
    void viewToggled(ChannelView view, bool ticked);
    void viewGraph();
    void exitWindows();
    void watchChannelWindow(ChannelWindow* window);
    void flushCounts();
    QLabel* labelOf(pellwin::WodLabel label) const;

    pellwin::ModGlobal& g_;
    Platform& platform_;
    ProgramWindows& windows_;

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

    // The window whose command started the read or export that runs now.
    QPointer<QWidget> actionStarter_;
    // The parent of the messages of that read or export.
    QWidget* messageParent();

    // Running counts: when each label was last repainted, and whether a
    // newer count waits for its repaint.
    QElapsedTimer countPainted_;
    QLabel* countPending_ = nullptr;

    // What an activation does after the reader's shows.
    ShowActivation showActivation_;
    // The program's focus window now and before, to tell where an
    // activation comes from.
    QPointer<QWindow> focusNow_;
    QPointer<QWindow> focusBefore_;
};
