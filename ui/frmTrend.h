// The Trend window: many WOD files on one zoomable time axis. Each ticked
// channel is one line, drawn from the trend's per-pixel-column minima and
// maxima; lines of the same units share a value axis.
#pragma once

#include "Platform.h"
#include "Session.h"
#include "TimeZone.h"
#include "Trend.h"
#include "TrendScene.h"
#include "ViewFile.h"
#include "modGlobal.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcustomplot.h>

#include <vector>

class QActionGroup;
class QMenu;
class QSplitter;
class QLabel;
class TrendCrossings;
class TrendFileList;
class TrendStatisticsTable;
class TrendFollower;
class QTreeWidget;
class QTreeWidgetItem;

class frmTrend : public QMainWindow {
    Q_OBJECT
public:
    // Follows the session's payload: another payload's table relabels the
    // channels at once. Opening a view of another payload chooses that
    // payload for the program.
    frmTrend(Session& session, Platform& platform, QWidget* parent = nullptr);

    // Shows the one Trend window of `slot`, creating it (as the last one
    // was closed, else with the file loaded in the WOD window) when there
    // is none; destroyed on close. `fresh`: a new window starts empty, for
    // files or a view that take its place.
    static frmTrend* showWindow(Session& session, Platform& platform, QPointer<frmTrend>& slot, bool fresh = false);

    // Files: each one read, the refused ones named in one message.
    void addFiles(const QStringList& paths);
    void addFolder(const QString& folder);
    void addFilesFromDialog();
    void addFolderFromDialog();
    void removeAllFiles();
    // Removes the files at these rows of the list (time order).
    void removeFiles(const QList<int>& rows);
    TrendFileList* fileList() const { return files_; }
    // The folders added as folders (absolute), whose new WOD files a reload
    // adds.
    const QStringList& folders() const { return folders_; }

    // Saved views (TrendViews.cpp). What the window shows now, as a view.
    pellwin::SavedView currentView() const;
    bool saveView(const QString& path);
    // Opens a view in place of what the window shows. A file that is no
    // view, or a view of a newer version, is refused with a message naming
    // it, and nothing changes; files and folders of the view that are gone
    // are named in one message and the rest opened.
    bool openView(const QString& path);
    void saveViewFromDialog();
    void openViewFromDialog();

    // Channels: ticking and unticking by channel number.
    void setChannelTicked(int channel, bool ticked);
    std::vector<int> tickedChannels() const { return trend_.channels(); }
    QTreeWidget* channelList() const { return channels_; }

    // The view.
    void resetView();                          // whole time range, value axes fitted
    QCPRange wholeTimeRange() const;           // the files' first to last record
    void setTimeRange(double from, double to); // seconds since 1970, UTC
    QCPRange timeRange() const;
    void panBy(double fraction);               // of the visible range; negative: earlier
    void zoomBy(double factor);                // < 1 zooms in, around the middle
    void fitValueAxes();                       // every value axis back to fitting the data
    int valueAxisCount() const { return static_cast<int>(axes_.size()); }
    QCPAxis* valueAxis(int i) const { return axes_[static_cast<std::size_t>(i)].axis; }
    QString valueAxisUnits(int i) const { return axes_[static_cast<std::size_t>(i)].units; }
    bool valueAxisManual(int i) const { return axes_[static_cast<std::size_t>(i)].manual; }
    void setValueAxisRange(int i, double lower, double upper); // manual range
    QCPGraph* lineGraph(int line) const { return lines_[static_cast<std::size_t>(line)].graph; }
    int lineAxis(int line) const { return lines_[static_cast<std::size_t>(line)].axis; }

    // The cross-hair at a time: the text it shows (the time of the nearest
    // record, then each line's value there; TrendReadout), also shown under
    // the plot until the pointer leaves, the time range changes or the
    // payload does.
    QString crossHairText(double seconds) const;
    void showCrossHair(double seconds);
    void hideCrossHair();
    QString statusText() const;

    // The zone the time axis, the cross-hair and the statistics show times in.
    pellwin::TimeZoneChoice timeZone() const { return zone_; }
    void setTimeZone(pellwin::TimeZoneChoice zone);

    // The statistics table under the plot (View > Statistics).
    TrendStatisticsTable* statisticsPane() const { return statistics_; }
    void setStatisticsShown(bool shown);

    // Re-reads the files that changed since they were read and adds the new
    // WOD files of the added folders; the ticked channels and the zoom stay,
    // except that a visible range that ended at the end of the data moves
    // on with it. True when anything changed.
    bool reload();
    // Reloads by itself when the files or folders change (View > Follow New
    // Files).
    void setFollowing(bool follow);
    bool following() const;

    // Output.
    void savePictureFromDialog();
    bool savePicture(const QString& path, const QString& format); // "png", "svg", "pdf"
    void copyPicture();
    void exportVisibleDataFromDialog();
    bool exportVisibleData(const QString& path);
    // The picture of the plot as saved, at the plot's size.
    QByteArray pictureBytes(const QString& format) const;

    // Limits (only with a limits file): View > Show Limits draws each ticked
    // channel's limits on its axis, in the window and the saved pictures;
    // the "Limit crossings" list (none without a limits file) shows when
    // the ticked channels left them. Whether limit lines are shown is kept
    // by a view, also without a limits file.
    bool limitsShown() const { return showLimits_; }
    void setLimitsShown(bool shown);
    TrendCrossings* crossings() const { return crossings_; }

    // The crossings as a file (TrendCrossingsExport.cpp): the CSV that
    // pellwin-cli check writes for the files, the ticked channels with
    // limits and the visible time range, its times in the window's zone.
    bool exportCrossings(const QString& path);
    void exportCrossingsFromDialog();

    // Help (TrendKeys.cpp): the guide's section of the part of the window
    // that has the keyboard focus, and the guide opened there (F1).
    QString helpSection() const;
    void showHelp();

    // The last Trend window (TrendKeep.cpp). A window closed while it shows
    // files is kept, as a view and its panels' layout, in the platform's
    // settings folder; the next Trend window opened by showWindow() shows it
    // again. Without a settings folder nothing is kept.
    static QString lastViewPath(Platform& platform);
    // Shows the kept window; false when there is none.
    bool restoreLast();
    void keepLast();

    QCustomPlot* plot() const { return plot_; }
    // What the plot shows now, and the same at another size (the saved and
    // copied pictures).
    const TrendScene& scene() const { return scene_; }
    TrendScene sceneAt(QSize size) const;
    const pellwin::TrendArchive& trend() const { return trend_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Axis {
        QString units;
        QCPAxis* axis = nullptr;
        bool manual = false;
        QCPRange range;  // kept while the axes are rebuilt
    };
    // The plot's value axes as the scene orders them, and the ranges that
    // the user set by hand.
    struct Line {
        int channel = 0;
        QCPGraph* graph = nullptr;
        int axis = 0;
    };

    void buildMenus();
    void buildLists(QSplitter* parent);
    // The items of the crossings export, Help and the keys that work
    // wherever the focus is (TrendKeys.cpp).
    void buildMoreItems(QMenu* file);
    // The panels' sizes at the default size, and as they were kept
    // (TrendKeep.cpp).
    void layOutPanels();
    void saveLayout() const;
    void restoreLayout();
    void fillChannelList();
    void showTicks(); // the ticks of the list as the chosen channels
    // The value axes and graphs for the ticked channels; then the scene and
    // the limit crossings at once, or with `later` once the events queued
    // now have been handled, so that a burst of ticks (a view opened, many
    // channels ticked in a row) is drawn and checked once.
    void rebuildLines(bool later = false);
    void redrawQueued(); // the scene and crossings of a rebuildLines(true), unless done since
    void refresh();     // the scene for the visible range, then a replot
    void updateScene(); // the scene at the plot's size, handed to the plot's axes and lines
    void syncPayload();
    // The listed files checked again for `payload`; the refused ones listed
    // as refused.
    void recheckFiles(pellwin::Payload payload);
    // The window's title names the payload the Trend draws.
    void showPayloadInTitle();
    // Refused files at these rows of the list (after the drawn ones) leave it.
    void forgetRefused(const QList<int>& rows);
    void checkLimits(); // the crossings list for the files and ticked channels
    void showDisagreements(); // where overlapping files hold different values
    void showProblems(const std::vector<pellwin::TrendProblem>& problems);
    void showError(const QString& text, const QString& title);
    void applyView(const pellwin::SavedView& view, const QString& path);
    void applyViewChoices(const pellwin::SavedView& view); // Statistics, Follow New Files
    // The cross-hair's readout box beside its line at `seconds`, on the
    // side with room, so that the values read stay in sight
    // (frmTrendReadout.cpp).
    void placeReadout(double seconds);
    void readFiles(const QStringList& paths, std::vector<pellwin::TrendProblem>& problems);
    QString channelUnits(int channel) const;
    QStringList lineNames() const;

    Session& session_;
    const pellwin::ModGlobal& g_;
    Platform& platform_;
    pellwin::TrendArchive trend_;
    QCustomPlot* plot_ = nullptr;
    TrendScene scene_;
    TrendFileList* files_ = nullptr;
    QTreeWidget* channels_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* disagreements_ = nullptr; // overlapping files that hold different values
    TrendCrossings* crossings_ = nullptr;
    QAction* showLimitsItem_ = nullptr;
    QCPItemStraightLine* crossHair_ = nullptr;
    QCPItemText* crossHairLabel_ = nullptr;
    std::vector<Axis> axes_;
    std::vector<Line> lines_;
    bool refreshing_ = false;
    bool redrawQueued_ = false; // a rebuildLines(true) waits for its scene and crossings
    bool sceneQueued_ = false;  // and no refresh() has drawn the scene since
    bool fillingList_ = false;
    QStringList folders_;
    QStringList removed_; // files of added folders that the user removed: a reload leaves them out
    QHash<QString, QString> refused_; // files of added folders a reload refused: their size and time then
    pellwin::TimeZoneChoice zone_ = pellwin::TimeZoneChoice::Utc;
    bool showLimits_ = true;
    TrendStatisticsTable* statistics_ = nullptr;
    TrendFollower* follower_ = nullptr;
    QActionGroup* zoneActions_ = nullptr;
    QSplitter* sides_ = nullptr;        // the file list over the channel list
    QSplitter* mainSplit_ = nullptr;    // the side lists beside the plot
    QSplitter* plotAndTable_ = nullptr; // the plot over the statistics
};
