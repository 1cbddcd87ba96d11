/*
 * A Qt main window that plots the channels of one or more WOD files against time and reports on
 * them. Files come in from dialogs, folders, drops or showWindow and are read into trend_, which
 * then refills the file list and the channel list. Ticking a channel changes trend_'s channel set,
 * and rebuildLines makes one graph per ticked channel and one value axis per distinct unit. Any
 * change of the time range, size, zone or limits runs refresh, which builds a TrendScene from
 * trend_ and the axis ranges; the scene draws the frame, overlaps and legend through
 * TrendSceneLayer, and its points feed the graphs. The flags fillingList_, refreshing_,
 * redrawQueued_ and sceneQueued_ keep list fills, nested refreshes and bursts of ticks from
 * redrawing more than once, and pictures, the clipboard and CSV export are built from the same
 * scene and ranges as the screen.
 */
#include "frmTrend.h"

#include "MenuItems.h"
#include "OpenInputs.h"
#include "PictureFile.h"
#include "TableExport.h"
#include "TextForms.h"
#include "Texts.h"
#include "TrendCrossings.h"
#include "TrendFileList.h"
#include "TrendMouse.h"
#include "TrendReadout.h"
#include "TrendPainter.h"
#include "TrendSceneLayer.h"
#include "TrendStatistics.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfWriter>
#include <QSplitter>
#include <QTimer>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace pellwin;

namespace {

// A line of the plot, drawn as bars and steps (TrendLineStrokes) as the
// pictures are.
class TrendGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    // Replaces QCustomPlot's own line drawing: the polyline is turned into strokes by
    // TrendLineStrokes and drawn in the pen's colour, so a graph whose pen is Qt::NoPen draws no
    // line at all.
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        if (painter->pen().style() != Qt::NoPen)
            DrawTrendStrokes(*painter, TrendLineStrokes(lines), painter->pen().color());
    }
};

// The points of a scene's line as QCustomPlot's data.
QVector<QCPGraphData> GraphData(const QVector<QPointF>& points) {
    // Each point keeps its x as the key and its y as the value, in the scene's order. updateScene
    // hands the result over with alreadySorted set, so the scene's points must already run in
    // ascending time.
    QVector<QCPGraphData> data;
    data.reserve(points.size());
    for (const QPointF& p : points)
        data.append(QCPGraphData(p.x(), p.y()));
    return data;
}

} // namespace

// ---- the window ----

// Under the file list: where overlapping files hold different values for the
// same records, and which file's values are used; hidden while none do.
static QLabel* NewDisagreementsLabel(QWidget* parent) {
    // It starts hidden; showDisagreements sets its text and tooltip and shows it only while that
    // text is not empty.
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblDisagreements"));
    label->setAccessibleName(QStringLiteral("Overlapping files that disagree"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setVisible(false);
    return label;
}

namespace {
// The paths of the Trend's files: open inputs, which no save writes over.
std::vector<std::string> PathsOf(const std::vector<TrendFile>& files) {
    // Paths come out in the order of trend_'s files, and refused files are not among them.
    std::vector<std::string> paths;
    for (const TrendFile& f : files)
        paths.push_back(f.path);
    return paths;
}
} // namespace

// trend_ is built from the session's data and current payload; any later payload change comes
// through syncPayload, which reads every file again.
frmTrend::frmTrend(Session& session, Platform& platform, QWidget* parent)
    : QMainWindow(parent), session_(session), g_(session.data()), platform_(platform),
      trend_(g_, session.payload()) {
    connect(&session_, &Session::payloadChanged, this, &frmTrend::syncPayload);
    showPayloadInTitle();
    // The callback reads trend_ each time it runs, so it reports the files listed at that moment,
    // not those present at construction.
    AddOpenInputs(this, [this] { return PathsOf(trend_.files()); });
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    resize(1100, 650);

    auto* splitter = new QSplitter(this);
    mainSplit_ = splitter;
    // buildLists creates sides_, files_ and channels_; it must run before sides_ is added to the
    // splitter and before buildMenus, which uses files_.
    buildLists(splitter);
    auto* side = sides_;

    // The plot, and under it the statistics table while it is shown.
    auto* plotAndTable = new QSplitter(Qt::Vertical, splitter);
    plotAndTable_ = plotAndTable;
    plot_ = new QCustomPlot(plotAndTable);
    plot_->setObjectName(QStringLiteral("plotTrend"));
    // With StrongFocus a click on the plot gives it keyboard focus.
    plot_->setFocusPolicy(Qt::StrongFocus);
    // A replot asks for a paint instead of painting at once, so that a burst
    // of changes (a drag, the wheel, a range and then its axes) is shown by
    // one paint of the newest picture.
    plot_->setPlottingHint(QCP::phImmediateRefresh, false);
    // The scene draws the axes, ticks and legend; the plot's axes only hold
    // the ranges, over the scene's plot area.
    plot_->axisRect()->setAutoMargins(QCP::msNone);
    // Each axis of the rect, the time axis and the first value axis included, is hidden with its
    // grid; the scene draws them instead.
    for (QCPAxis* axis : plot_->axisRect()->axes()) {
        axis->setVisible(false);
        axis->grid()->setVisible(false);
    }
    plot_->legend->setVisible(false);
    // The three layers sit on QCustomPlot's standard layers, which stack as background, grid,
    // main, axes, legend, overlay: the frame is painted under the lines and the legend above them.
    // The pointers are not kept.
    new TrendSceneLayer(plot_, QStringLiteral("grid"), scene_, TrendSceneLayer::Part::Frame);
    new TrendSceneLayer(plot_, QStringLiteral("main"), scene_, TrendSceneLayer::Part::Overlaps);
    new TrendSceneLayer(plot_, QStringLiteral("legend"), scene_, TrendSceneLayer::Part::Legend);
    // Drag and wheel act on the time axis only; value axes change through TrendAxisWheel over an
    // axis or through the box zoom.
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    // Each wheel step scales the time range by 0.85, so a 1000 s view becomes 850 s when zooming
    // in.
    plot_->axisRect()->setRangeZoomFactor(0.85);
    plot_->installEventFilter(this);
    // showCrossHair places its two points at the same time, at 0 and 1 on the value axis, which
    // makes it a vertical line.
    crossHair_ = new QCPItemStraightLine(plot_);
    crossHair_->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    crossHair_->setVisible(false);
    crossHairLabel_ = new QCPItemText(plot_);
    crossHairLabel_->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
    // In axis-rect ratio coordinates, 0.01, 0.01 puts the label's top-left corner 1% in from the
    // top-left of the plot area until placeReadout sets its place.
    crossHairLabel_->position->setType(QCPItemPosition::ptAxisRectRatio);
    crossHairLabel_->position->setCoords(0.01, 0.01);
    crossHairLabel_->setTextAlignment(Qt::AlignLeft);
    crossHairLabel_->setBrush(QColor(255, 255, 255, 220));
    crossHairLabel_->setPadding(QMargins(4, 2, 4, 2));
    crossHairLabel_->setVisible(false);
    // The overlay layer lies above the legend layer in QCustomPlot's stack, so the readout is
    // never hidden by the lines or the legend.
    crossHair_->setLayer(QStringLiteral("overlay")); // above the lines and the legend
    crossHairLabel_->setLayer(QStringLiteral("overlay"));
    // A new time range: the readout of the old one goes.
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        hideCrossHair();
        refresh();
    });
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this] { resetView(); });
    auto* pointer = new TrendPointer(plot_);
    connect(pointer, &TrendPointer::moved, this, &frmTrend::showCrossHair);
    connect(pointer, &TrendPointer::left, this, &frmTrend::hideCrossHair);
    auto* box = new TrendBoxZoom(plot_);
    // Every value axis becomes manual before the box applies its ranges; without this, sceneAt
    // would refit them on the next refresh and undo the zoom.
    connect(box, &TrendBoxZoom::aboutToZoom, this, [this] {
        for (Axis& a : axes_)
            a.manual = true;
    });
    connect(box, &TrendBoxZoom::zoomed, this, &frmTrend::refresh);
    // scene_.axisAt gives an index into the scene's axes. A negative index, or one past
    // valueAxisCount, means no value axis lies under the pointer, and nullptr leaves the wheel to
    // the time axis.
    auto* wheel = new TrendAxisWheel(plot_, [this](QPointF at) -> QCPAxis* {
        const int i = scene_.axisAt(at);
        return i >= 0 && i < valueAxisCount() ? valueAxis(i) : nullptr;
    });
    // Only the axis that was turned becomes manual; the other axes keep fitting their data.
    connect(wheel, &TrendAxisWheel::zoomed, this, [this](QCPAxis* axis) {
        for (Axis& a : axes_)
            if (a.axis == axis)
                a.manual = true;
        refresh();
    });
    // The side lists go in first and the plot second, so stretch factor index 1 and the 800 of the
    // sizes belong to the plot.
    splitter->addWidget(side);
    statistics_ = new TrendStatisticsTable(plotAndTable);
    statistics_->hide();
    // The means and spreads of the samples are worked out only while the
    // statistics are shown: with many channels ticked they are a third of
    // the loading.
    trend_.keepStatistics(false);
    plotAndTable->setStretchFactor(0, 1);
    splitter->addWidget(plotAndTable);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 800});
    setCentralWidget(splitter);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblCursor"));
    statusBar()->addWidget(status_, 1);
    // The crossings dock exists only when limits are defined; otherwise crossings_ stays null, and
    // every later use checks it first.
    if (!g_.limits.empty()) {
        crossings_ = new TrendCrossings(g_, this);
        addDockWidget(Qt::BottomDockWidgetArea, crossings_);
        connect(crossings_, &TrendCrossings::showRange, this, &frmTrend::setTimeRange);
    }
    // buildMenus must come after crossings_ is set, because it adds Show Limits and Limit
    // Crossings only when the dock exists. resetView comes last so that the first scene has the
    // whole range.
    buildMenus();
    layOutPanels();
    resetView();
}

// The file list over the channel list, each with its heading; the border
// between them can be dragged, and either list collapsed.
void frmTrend::buildLists(QSplitter* parent) {
    // Both panes sit in a vertical splitter, so the border between them is the splitter handle.
    sides_ = new QSplitter(Qt::Vertical, parent);
    sides_->setObjectName(QStringLiteral("splitLists"));
    auto* filesPane = new QWidget(sides_);
    auto* sideLayout = new QVBoxLayout(filesPane);
    sideLayout->setContentsMargins(4, 4, 4, 0);
    sideLayout->addWidget(new QLabel(QStringLiteral("Files"), filesPane));
    files_ = new TrendFileList(filesPane);
    sideLayout->addWidget(files_, 1);
    sideLayout->addWidget(disagreements_ = NewDisagreementsLabel(filesPane));
    // Rows from the file list arrive as indices into the drawn files followed by the refused ones;
    // removeFiles sorts them out.
    connect(files_, &TrendFileList::removeRequested, this, &frmTrend::removeFiles);
    auto* channelsPane = new QWidget(sides_);
    sideLayout = new QVBoxLayout(channelsPane);
    sideLayout->setContentsMargins(4, 0, 4, 4);
    sideLayout->addWidget(new QLabel(QStringLiteral("Channels"), channelsPane));
    channels_ = new QTreeWidget(channelsPane);
    channels_->setObjectName(QStringLiteral("lstChannels"));
    channels_->setAccessibleName(QStringLiteral("Channels"));
    channels_->setHeaderLabels({QStringLiteral("Chan"), QStringLiteral("Description"), QStringLiteral("Units")});
    channels_->setRootIsDecorated(false);
    channels_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    sideLayout->addWidget(channels_, 1);
    // Item changes made by fillChannelList or showTicks are ignored while fillingList_ is set;
    // without that guard, every programmatic tick would call setChannelTicked again. The channel
    // number is read from column 0's UserRole.
    connect(channels_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!fillingList_)
            setChannelTicked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    });
}

// One window lives in slot and is built only when slot is empty. WA_DeleteOnClose deletes it on
// close, the QPointer goes null, and the next call builds a new window. For a window that already
// exists, fresh has no effect; it is only shown, raised and activated.
frmTrend* frmTrend::showWindow(Session& session, Platform& platform, QPointer<frmTrend>& slot, bool fresh) {
    const ModGlobal& g = session.data();
    // When fresh is set, the layout is restored and no files are added. Otherwise a file is added
    // only when restoreLast returns false and the program has a loaded file with a name.
    if (!slot) {
        slot = new frmTrend(session, platform, nullptr);
        slot->setAttribute(Qt::WA_DeleteOnClose);
        // The window closed last, as it was; else the loaded file.
        if (fresh)
            slot->restoreLayout();
        else if (!slot->restoreLast() && g.dataLoaded && !g.inputFileName.empty())
            slot->addFiles({QString::fromStdString(g.inputFileName)});
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

// The File menu gets the file actions, views and outputs; the View menu gets ranges, zoom,
// statistics, following, time zone and, when limits exist, their items.
void frmTrend::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    AddMenuItem(file, QStringLiteral("&Add Files…"), QStringLiteral("mnuAddFiles"), this,
                &frmTrend::addFilesFromDialog, QKeySequence::Open);
    AddMenuItem(file, QStringLiteral("Add &Folder…"), QStringLiteral("mnuAddFolder"), this,
                &frmTrend::addFolderFromDialog);
    AddMenuItem(file, QStringLiteral("Re&load"), QStringLiteral("mnuReload"), this, &frmTrend::reload,
                QKeySequence(Qt::Key_F5));
    AddMenuItem(file, QStringLiteral("&Remove All Files"), QStringLiteral("mnuRemoveFiles"), this,
                &frmTrend::removeAllFiles);
    file->addSeparator();
    AddMenuItem(file, QStringLiteral("&Open View…"), QStringLiteral("mnuOpenView"), this,
                &frmTrend::openViewFromDialog);
    AddMenuItem(file, QStringLiteral("Save &View…"), QStringLiteral("mnuSaveView"), this,
                &frmTrend::saveViewFromDialog);
    file->addSeparator();
    AddMenuItem(file, QStringLiteral("&Save Picture…"), QStringLiteral("mnuSavePicture"), this,
                &frmTrend::savePictureFromDialog, QKeySequence::Save);
    AddMenuItem(file, QStringLiteral("&Copy Picture"), QStringLiteral("mnuCopyPicture"), this,
                &frmTrend::copyPicture, QKeySequence::Copy);
    AddMenuItem(file, QStringLiteral("&Export Visible Data…"), QStringLiteral("mnuExportVisible"), this,
                &frmTrend::exportVisibleDataFromDialog);
    file->addSeparator();
    AddMenuItem(file, QStringLiteral("&Close"), QStringLiteral("mnuClose"), this, &QWidget::close);
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddMenuItem(view, QStringLiteral("&Whole Range"), QStringLiteral("mnuResetView"), this, &frmTrend::resetView);
    AddMenuItem(view, QStringLiteral("&Fit Value Axes"), QStringLiteral("mnuFitAxes"), this,
                &frmTrend::fitValueAxes);
    // "+" and "-" as the window's shortcuts, so that they zoom wherever the
    // keyboard focus is (the channel list keeps it after a tick).
    QAction* zoomIn = AddMenuItem(view, QStringLiteral("Zoom &In"), QStringLiteral("mnuZoomIn"), this,
                                  [this] { zoomBy(0.8); });
    zoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    QAction* zoomOut = AddMenuItem(view, QStringLiteral("Zoom &Out"), QStringLiteral("mnuZoomOut"), this,
                                   [this] { zoomBy(1.25); });
    zoomOut->setShortcut(QKeySequence(Qt::Key_Minus));
    view->addSeparator();
    QAction* statistics = AddMenuItem(view, QStringLiteral("&Statistics"), QStringLiteral("mnuStatistics"), this,
                                      &frmTrend::setStatisticsShown);
    statistics->setCheckable(true);
    QAction* follow = AddMenuItem(view, QStringLiteral("Follow &New Files"), QStringLiteral("mnuFollow"), this,
                                  &frmTrend::setFollowing);
    follow->setCheckable(true);
    view->addSeparator();
    auto* zones = new QActionGroup(this);
    // The two zone actions belong to one QActionGroup, which is exclusive by default. Each
    // action's data holds the enum as an int, which setTimeZone uses to tick the right one.
    for (const auto& [zone, text, name] : {std::tuple(TimeZoneChoice::Utc, "&UTC", "mnuUtc"),
                                           std::tuple(TimeZoneChoice::Local, "&Local Time", "mnuLocalTime")}) {
        QAction* a = AddMenuItem(view, QString::fromUtf8(text), QString::fromLatin1(name), this,
                                 [this, zone] { setTimeZone(zone); });
        a->setCheckable(true);
        a->setChecked(zone == zone_);
        a->setData(static_cast<int>(zone));
        zones->addAction(a);
    }
    zoneActions_ = zones;
    if (crossings_) {
        view->addSeparator();
        showLimitsItem_ = AddMenuItem(view, QStringLiteral("Show &Limits"), QStringLiteral("mnuShowLimits"), this,
                                      &frmTrend::setLimitsShown);
        showLimitsItem_->setCheckable(true);
        showLimitsItem_->setChecked(showLimits_);
        QAction* list = crossings_->toggleViewAction();
        list->setText(QStringLiteral("Limit &Crossings"));
        list->setObjectName(QStringLiteral("mnuCrossings"));
        view->addAction(list);
    }
    // At this point File holds Add Files, Add Folder, Reload, Remove All Files and then a
    // separator, so index 4 puts Remove Selected just after Remove All Files. buildMoreItems must
    // run afterwards, or the index would point elsewhere.
    file->insertAction(file->actions().at(4), files_->removeSelectedAction());
    buildMoreItems(file);
}

// ---- files ----

void frmTrend::addFiles(const QStringList& paths) {
    // Paths are read under a wait cursor. The lists are then refilled, the view goes to the whole
    // span, and limits are rechecked before any problems are shown. showProblems may refill the
    // lists again if a file had changed.
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto problems = trend_.addFiles(list);
    QApplication::restoreOverrideCursor();
    files_->showFiles(trend_.files());
    fillChannelList();
    resetView();
    checkLimits();
    showProblems(problems);
}

// The WOD files of a folder: its *.wod files, in any letter case.
static QStringList WodFilesIn(const QString& folder) {
    // Only the top level of the folder is searched, sorted by name. QDir name filters ignore
    // letter case by default, so "*.wod" also finds ".WOD". An empty folder gives an empty list.
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.wod")}, QDir::Files, QDir::Name))
        paths << info.filePath();
    return paths;
}

void frmTrend::addFolder(const QString& folder) {
    // The folder is recorded once by its absolute path, however often it is added, while its files
    // are added on every call.
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!folders_.contains(absolute))
        folders_ << absolute;
    addFiles(WodFilesIn(folder));
}

void frmTrend::addFilesFromDialog() {
    QStringList paths;
    // A cancelled dialog leaves paths unused and adds nothing.
    if (platform_.openFiles(QStringLiteral("Add WOD Files"),
                            QStringLiteral("WOD files (*.wod *.WOD);;All files (*)"), paths, this))
        addFiles(paths);
}

void frmTrend::addFolderFromDialog() {
    QString folder;
    if (platform_.chooseFolder(QStringLiteral("Add a Folder of WOD Files"), folder, this))
        addFolder(folder);
}

void frmTrend::removeAllFiles() {
    // Besides the drawn files, this forgets the refused entries, the folders and the removed_ and
    // refused_ lists, so nothing added earlier is kept for later.
    trend_.clear();
    files_->setRefused({});
    folders_.clear();
    removed_.clear();
    refused_.clear();
    files_->showFiles(trend_.files());
    fillChannelList();
    resetView();
    checkLimits();
}

// forgetRefused must run first, while trend_ still holds the drawn files, because it counts them
// to find the refused rows. Example: with 3 drawn and 2 refused files, rows {1, 4} drop drawn file
// 1 and refused entry 1.
void frmTrend::removeFiles(const QList<int>& rows) {
    forgetRefused(rows);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < trend_.files().size(); ++i) {
        const std::string& path = trend_.files()[i].path;
        if (!rows.contains(static_cast<int>(i)))
            kept.push_back(path);
        else
            removed_ << QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    }
    // The range is taken before trend_.clear, because the files that stay are read again from
    // disk, and the view would otherwise be lost.
    const QCPRange view = timeRange();
    trend_.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto problems = trend_.addFiles(kept);
    QApplication::restoreOverrideCursor();
    files_->showFiles(trend_.files());
    fillChannelList();
    // rebuildLines is needed because the lines' data belong to the files just reloaded.
    rebuildLines();
    // The view stays where it was while files remain.
    if (trend_.files().empty())
        resetView();
    else
        setTimeRange(view.lower, view.upper);
    showProblems(problems);
}

void frmTrend::dragEnterEvent(QDragEnterEvent* event) {
    // Any drop carrying URLs is accepted here; what kind of files they are is sorted out in
    // dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmTrend::dropEvent(QDropEvent* event) {
    // A view replaces what the window shows; it is opened once the drop has
    // finished, so that the program the drag came from is not kept waiting
    // on its messages.
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only the first view file among the URLs is opened, and every other URL in the same drop
        // is ignored.
        const QString path = url.toLocalFile();
        if (path.endsWith(QLatin1String(kViewFileExtension.data()), Qt::CaseInsensitive)) {
            event->acceptProposedAction();
            QTimer::singleShot(0, this, [this, path] { openView(path); });
            return;
        }
    }
    QStringList files;
    // Folders are expanded one level through WodFilesIn, while plain files are added whatever
    // their extension. URLs with no local path give an empty string and are skipped.
    for (const QUrl& url : event->mimeData()->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            if (!folders_.contains(info.absoluteFilePath()))
                folders_ << info.absoluteFilePath();
            files << WodFilesIn(info.filePath());
        } else if (!url.toLocalFile().isEmpty()) {
            files << info.filePath();
        }
    }
    event->acceptProposedAction();
    // addFiles runs even when the list is empty; the view is then reset and limits rechecked.
    addFiles(files);
}

// Problems fall into three groups: files that changed, files read with the first position of each
// channel counting, and files left out. Each group gets its heading and reasons in that order.
void frmTrend::showProblems(const std::vector<TrendProblem>& problems) {
    if (problems.empty())
        return;
    // A file that had changed was read again: the file list and the time
    // axis follow it.
    const auto changed = std::count_if(problems.begin(), problems.end(), [](const TrendProblem& p) { return p.changed; });
    // A changed file has been read again, so the lists, the view and the limits follow it before
    // the message appears.
    if (changed > 0) {
        files_->showFiles(trend_.files());
        fillChannelList();
        resetView();
        checkLimits();
    }
    // The first few reasons in the message, every one in its details, so
    // that a folder of many refused files still gives a box that fits the
    // screen.
    constexpr std::size_t kNamed = 5;
    QString text;
    QString details;
    std::size_t named = 0;
    // named counts across all groups, so the five reasons in the message are the first five in
    // group order. Every reason, whatever its group, goes into details.
    const auto add = [&](const TrendProblem& p) {
        const QString reason = QString::fromStdString(p.reason);
        if (named++ < kNamed)
            text += reason + QLatin1Char('\n');
        details += reason + QLatin1Char('\n');
    };
    if (changed > 0)
        text += changed == 1 ? QStringLiteral("This file has changed since it was added:\n\n")
                             : QStringLiteral("These files have changed since they were added:\n\n");
    for (const TrendProblem& p : problems)
        if (p.changed)
            add(p);
    const auto kept = std::count_if(problems.begin(), problems.end(), [](const TrendProblem& p) { return p.kept; });
    if (kept > 0)
        text += (changed > 0 ? QStringLiteral("\n") : QString()) +
                QStringLiteral("Read, with the first position of each channel counting:\n\n");
    for (const TrendProblem& p : problems)
        if (p.kept)
            add(p);
    // Left-out files are whatever is neither changed nor kept.
    const auto leftOut = static_cast<std::ptrdiff_t>(problems.size()) - changed - kept;
    if (leftOut > 0)
        text += (changed + kept > 0 ? QStringLiteral("\n") : QString()) +
                (leftOut == 1 ? QStringLiteral("This file was left out:\n\n")
                              : QStringLiteral("These files were left out:\n\n"));
    for (const TrendProblem& p : problems)
        if (!p.changed && !p.kept)
            add(p);
    // Example: 7 problems give five reasons in the text, "and 2 more", and all 7 in the details
    // box. Five or fewer give a plain message.
    if (problems.size() > kNamed) {
        text += QStringLiteral("\nand %1 more (see the details).").arg(problems.size() - kNamed);
        platform_.detailedMessage({text.trimmed().toStdString(), "WOD File Read Error", Buttons::Ok, Icon::Warning},
                                  details.trimmed(), this);
        return;
    }
    showError(text.trimmed(), QStringLiteral("WOD File Read Error"));
}

void frmTrend::showError(const QString& text, const QString& title) {
    platform_.message({text.toStdString(), title.toStdString(), Buttons::Ok, Icon::Warning}, this);
}

// ---- channels ----

QString frmTrend::channelUnits(int channel) const {
    // Units depend on the payload as well as the channel, so a payload change can change the axes.
    return TrendUnits(g_, trend_.payload(), channel);
}

void frmTrend::fillChannelList() {
    // fillingList_ stays set for the whole rebuild, so setCheckState on new items does not reach
    // setChannelTicked.
    fillingList_ = true;
    channels_->clear();
    const std::vector<int> ticked = trend_.channels();
    for (int channel : trend_.availableChannels()) {
        // Every channel that trend_ offers as available is expected to have a coefficient for the
        // current payload, since its Desc is read without a check.
        const CoeffRec* c = g_.coefficient(trend_.payload(), channel);
        auto* item = new QTreeWidgetItem(channels_, {QString::fromStdString(ChannelText(channel)),
                                                     QString::fromStdString(c->Desc), channelUnits(channel)});
        item->setData(0, Qt::UserRole, channel);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool on = std::find(ticked.begin(), ticked.end(), channel) != ticked.end();
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    fillingList_ = false;
}

void frmTrend::showTicks() {
    fillingList_ = true;
    const std::vector<int>& ticked = trend_.channels();
    for (int i = 0; i < channels_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = channels_->topLevelItem(i);
        const bool on = std::find(ticked.begin(), ticked.end(), item->data(0, Qt::UserRole).toInt()) != ticked.end();
        // Only items whose state differs are changed, so itemChanged fires for as few items as
        // possible.
        if ((item->checkState(0) == Qt::Checked) != on)
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    fillingList_ = false;
}

// Ticks that already match return at once. A tick appends the channel at the end, which lets
// rebuildLines only add a line; an untick removes the channel from the middle, which forces a full
// rebuild.
void frmTrend::setChannelTicked(int channel, bool ticked) {
    std::vector<int> channels = trend_.channels();
    const auto at = std::find(channels.begin(), channels.end(), channel);
    if (ticked == (at != channels.end()))
        return;
    if (ticked)
        channels.push_back(channel);
    else
        channels.erase(at);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto problems = trend_.setChannels(channels);
    QApplication::restoreOverrideCursor();
    showTicks();
    // The scene for a tick is drawn later, in one queued call, so a burst of ticks shows only one
    // redraw.
    rebuildLines(true);
    showProblems(problems);
}

// The title, lines and readout follow the session's payload, but only when it differs from
// trend_'s, so repeated signals for the same payload cost nothing.
void frmTrend::syncPayload() {
    const Payload payload = session_.payload();
    if (payload == trend_.payload())
        return;
    recheckFiles(payload);
    // The ticks of channels the new payload has stay, also while no drawn
    // file holds them, so that going back to the payload before brings its
    // lines back.
    std::vector<int> kept;
    // Ticks are kept for channels the new payload defines, even if no drawn file holds them.
    for (int c : trend_.channels())
        if (g_.coefficient(payload, c))
            kept.push_back(c);
    // Problems returned by setChannels are not shown here; recheckFiles has already reported the
    // files as refused.
    trend_.setChannels(kept);
    fillChannelList();
    rebuildLines();
    hideCrossHair();
    showPayloadInTitle();
}

void frmTrend::recheckFiles(Payload payload) {
    // Every listed file, drawn or refused before, is read again for the new
    // payload as an added file is: those it refuses stay in the list as
    // refused, with their reason, and none of their data is drawn.
    std::vector<std::string> paths;
    // Drawn paths come first and refused ones after them, so the list keeps its order across the
    // recheck.
    for (const TrendFile& f : trend_.files())
        paths.push_back(f.path);
    for (const TrendFileList::Refused& r : files_->refused())
        paths.push_back(r.path.toStdString());
    trend_.clear();
    trend_.setPayload(payload);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<TrendProblem> problems = trend_.addFiles(paths);
    QApplication::restoreOverrideCursor();
    std::vector<TrendFileList::Refused> refused;
    // Every problem returned becomes a refused entry with its reason, whatever kind of problem it
    // is.
    for (const TrendProblem& p : problems)
        refused.push_back({QString::fromStdString(p.path), QString::fromStdString(p.reason)});
    files_->showFiles(trend_.files());
    files_->setRefused(std::move(refused));
    resetView();
}

void frmTrend::forgetRefused(const QList<int>& rows) {
    // In the file list, refused entries follow the drawn ones, so refused entry i is row drawn +
    // i.
    const int drawn = static_cast<int>(trend_.files().size());
    const std::vector<TrendFileList::Refused>& refused = files_->refused();
    std::vector<TrendFileList::Refused> kept;
    for (std::size_t i = 0; i < refused.size(); ++i)
        if (!rows.contains(drawn + static_cast<int>(i)))
            kept.push_back(refused[i]);
    // setRefused is called only when an entry was actually dropped.
    if (kept.size() != refused.size())
        files_->setRefused(std::move(kept));
}

void frmTrend::showPayloadInTitle() {
    setWindowTitle(tr("Rudak WOD Trend - Rudak %1").arg(QLatin1String(PayloadText(trend_.payload()).data())));
}

// ---- lines and axes ----

void frmTrend::rebuildLines(bool later) {
    // Example: lines for channels {3, 7} and channels now {3, 7, 12} count as appended, so only
    // channel 12 gets a new line. Channels {3, 12}, or an unchanged {3, 7}, rebuild everything,
    // because the test needs strictly more channels.
    const std::vector<int>& channels = trend_.channels();
    // Channels ticked after those drawn (a tick, or a burst of them) add
    // their lines to the ones there; anything else builds them all anew.
    // Rebuilding every line for each of 63 ticks took a quarter of the ticks.
    const bool appended = lines_.size() < channels.size() &&
                          std::equal(lines_.begin(), lines_.end(), channels.begin(),
                                     [](const Line& line, int channel) { return line.channel == channel; });
    std::vector<Axis> oldAxes;
    // Each axis's current range is saved before the axes go. Every axis but the first is removed
    // from the rect; the first is the plot's own yAxis and is used again.
    if (!appended) {
        plot_->clearGraphs();
        for (Axis& a : axes_)
            a.range = a.axis->range();
        for (std::size_t i = 1; i < axes_.size(); ++i)
            plot_->axisRect()->removeAxis(axes_[i].axis);
        oldAxes = std::move(axes_);
        axes_.clear();
        lines_.clear();
    }
    for (std::size_t i = lines_.size(); i < channels.size(); ++i) {
        const QString units = channelUnits(channels[i]);
        auto found = std::find_if(axes_.begin(), axes_.end(), [&](const Axis& a) { return a.units == units; });
        if (found == axes_.end()) {
            // The first unit uses yAxis, and later ones alternate sides: the second goes right,
            // the third left, the fourth right.
            QCPAxis* axis = axes_.empty() ? plot_->yAxis
                                          : plot_->axisRect()->addAxis(axes_.size() % 2 ? QCPAxis::atRight
                                                                                        : QCPAxis::atLeft);
            axis->setVisible(false);
            axis->grid()->setVisible(false);
            // An axis whose range the user set keeps it while its units stay.
            const auto kept = std::find_if(oldAxes.begin(), oldAxes.end(), [&](const Axis& a) {
                return a.units == units && a.manual;
            });
            // Only a manual axis of the same units carries its range over; axes that were fitted
            // are fitted again.
            axes_.push_back(Axis{units, axis, kept != oldAxes.end(), {}});
            if (kept != oldAxes.end())
                axis->setRange(kept->range);
            found = axes_.end() - 1;
        }
        const int axisIndex = static_cast<int>(found - axes_.begin());
        QCPGraph* graph = new TrendGraph(plot_->xAxis, found->axis); // the plot owns it
        graph->setName(TrendLineName(g_, trend_.payload(), channels[i]));
        // The colour follows the line's position in the ticked list, so after a rebuild a channel
        // may take a different colour.
        graph->setPen(QPen(TrendLineColor(i), 1.0));
        graph->setAdaptiveSampling(false);
        graph->setAntialiased(false);
        lines_.push_back(Line{channels[i], graph, axisIndex});
    }
    // The queued call is posted only once per burst. sceneQueued_ tells redrawQueued that a scene
    // is still owed unless a refresh runs first.
    if (later) {
        if (!redrawQueued_)
            QMetaObject::invokeMethod(this, &frmTrend::redrawQueued, Qt::QueuedConnection);
        redrawQueued_ = true;
        sceneQueued_ = true;
        return;
    }
    redrawQueued_ = false;
    refresh();
    checkLimits();
}

void frmTrend::redrawQueued() {
    // A later call after the queue was already handled, for instance from setStatisticsShown, does
    // nothing.
    if (!redrawQueued_)
        return;
    redrawQueued_ = false;
    // A scene drawn since the ticks (files added, a new size) already shows
    // them: with many channels a scene takes a tenth of a second.
    if (sceneQueued_)
        refresh();
    checkLimits();
}

void frmTrend::checkLimits() {
    // The crossing check runs only when limits exist, while disagreements are shown in every case.
    if (crossings_)
        crossings_->check(trend_.files(), trend_.payload(), trend_.channels());
    showDisagreements();
}

void frmTrend::showDisagreements() {
    QString text;
    // Disagreements are joined one per line; with none, the label is hidden.
    for (const Disagreement& d : trend_.disagreements())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(DisagreementText(d));
    disagreements_->setText(text);
    disagreements_->setToolTip(text);
    disagreements_->setVisible(!text.isEmpty());
}

void frmTrend::setLimitsShown(bool shown) {
    showLimits_ = shown;
    // The menu tick is set here as well, for calls that do not come from the menu.
    if (showLimitsItem_)
        showLimitsItem_->setChecked(shown);
    refresh();
}

void frmTrend::refresh() {
    // A refresh asked for while one is running, for example through a signal fired by replot or by
    // the axis ranges being set, is dropped rather than nested.
    if (refreshing_)
        return;
    refreshing_ = true;
    sceneQueued_ = false;
    updateScene();
    plot_->replot();
    // Statistics are worked out only while the table is visible, over the scene's time span.
    if (statistics_ && !statistics_->isHidden())
        statistics_->showRange(trend_, lineNames(), scene_.from, scene_.to, zone_);
    refreshing_ = false;
}

TrendScene frmTrend::sceneAt(QSize size) const {
    TrendSceneRequest request;
    // Manual axes send their current range; the others send nullopt, which leaves BuildTrendScene
    // to choose their range. Limits are passed only while shown and defined.
    const QCPRange x = plot_->xAxis->range();
    request.from = x.lower;
    request.to = x.upper;
    request.size = size;
    request.zone = zone_;
    for (const Axis& a : axes_)
        request.ranges.push_back(a.manual ? std::optional(std::make_pair(a.axis->range().lower, a.axis->range().upper))
                                          : std::nullopt);
    if (showLimits_ && !g_.limits.empty())
        request.limits = &g_.limits;
    return BuildTrendScene(trend_, g_, request);
}

void frmTrend::updateScene() {
    // The scene's plot rectangle becomes the axis rect's margins, so QCustomPlot maps coordinates
    // onto the same area the scene drew. Example: in a 1040-wide scene with the plot from x = 60
    // to 1000, the left margin is 60 and the right is 40.
    scene_ = sceneAt(plot_->size());
    const QRectF& area = scene_.plot;
    plot_->axisRect()->setMargins(QMargins(static_cast<int>(area.left()), static_cast<int>(area.top()),
                                           static_cast<int>(scene_.size.width() - area.right()),
                                           static_cast<int>(scene_.size.height() - area.bottom())));
    // Both loops stop at the shorter of the window's list and the scene's list.
    for (std::size_t a = 0; a < axes_.size() && a < scene_.axes.size(); ++a)
        axes_[a].axis->setRange(scene_.axes[a].lower, scene_.axes[a].upper);
    for (std::size_t i = 0; i < lines_.size() && i < scene_.lines.size(); ++i)
        lines_[i].graph->data()->set(GraphData(scene_.lines[i].points), true);
}

// The plot's resize is watched here and not consumed; the base class still receives the event.
bool frmTrend::eventFilter(QObject* watched, QEvent* event) {
    // A new size of the plot is a new scene.
    if (watched == plot_ && event->type() == QEvent::Resize)
        refresh();
    return QMainWindow::eventFilter(watched, event);
}

// ---- the view ----

void frmTrend::resetView() {
    // Every value axis goes back to fitting its data.
    for (Axis& a : axes_)
        a.manual = false;
    // A new range draws the scene through rangeChanged; drawing it here as
    // well cost a second scene and replot (a tenth of a second with many
    // channels) after every addition.
    const QCPRange before = plot_->xAxis->range();
    plot_->xAxis->setRange(wholeTimeRange());
    // QCPAxis::setRange emits no rangeChanged when the range is unchanged, so in that case the
    // scene is drawn here directly.
    if (plot_->xAxis->range() == before)
        refresh();
}

QCPRange frmTrend::wholeTimeRange() const {
    // Example: a span from 1000 to 1000 gives 940 to 1060. No files at all give 0 to 86400, one
    // day in seconds.
    const auto span = trend_.timeSpan();
    if (span && span->second > span->first)
        return {static_cast<double>(span->first), static_cast<double>(span->second)};
    if (span)
        return {static_cast<double>(span->first) - 60.0, static_cast<double>(span->first) + 60.0};
    return {0.0, 86400.0};
}

void frmTrend::setTimeRange(double from, double to) {
    plot_->xAxis->setRange(from, to);
}

QCPRange frmTrend::timeRange() const {
    return plot_->xAxis->range();
}

void frmTrend::panBy(double fraction) {
    const QCPRange r = plot_->xAxis->range();
    // Example: a 600 s view moved by 0.1 shifts both ends 60 s later.
    plot_->xAxis->setRange(r.lower + r.size() * fraction, r.upper + r.size() * fraction);
}

void frmTrend::zoomBy(double factor) {
    // The range is scaled about its centre, so 0.8 on 100 to 1100 gives 200 to 1000.
    plot_->xAxis->scaleRange(factor, plot_->xAxis->range().center());
}

void frmTrend::fitValueAxes() {
    for (Axis& a : axes_)
        a.manual = false;
    refresh();
}

void frmTrend::setValueAxisRange(int i, double lower, double upper) {
    // i must be a valid axis index; it is not checked. Only a replot follows, not a new scene, so
    // the graphs keep their data and are redrawn on the new range.
    Axis& a = axes_[static_cast<std::size_t>(i)];
    a.manual = true;
    a.axis->setRange(lower, upper);
    plot_->replot();
}

void frmTrend::keyPressEvent(QKeyEvent* event) {
    // Left and Right pan by a tenth of the view. Keys not listed go to QMainWindow and stay
    // unaccepted there.
    switch (event->key()) {
    case Qt::Key_Left: panBy(-0.1); break;
    case Qt::Key_Right: panBy(0.1); break;
    case Qt::Key_Plus: // the menu's shortcuts, where the window is not active
    case Qt::Key_Equal: zoomBy(0.8); break;
    case Qt::Key_Minus: zoomBy(1.25); break;
    case Qt::Key_Home: resetView(); break;
    default: QMainWindow::keyPressEvent(event); return;
    }
    event->accept();
}

// ---- cross-hair ----

QStringList frmTrend::lineNames() const {
    // Names come from the last scene built, in the order of its lines, which is the order the
    // readout and statistics use.
    QStringList names;
    for (const TrendSceneLine& line : scene_.lines)
        names << line.name;
    return names;
}

QString frmTrend::crossHairText(double seconds) const {
    return TrendReadoutText(trend_, ReadTrendAt(trend_, lineNames(), seconds), zone_);
}

void frmTrend::showCrossHair(double seconds) {
    // The readout may have no time; then the line is hidden but the label still shows its text,
    // placed at the pointer's time instead of a record's.
    const TrendReadout readout = ReadTrendAt(trend_, lineNames(), seconds);
    // The line stands at the record whose values are shown.
    crossHair_->setVisible(readout.seconds.has_value());
    if (readout.seconds) {
        crossHair_->point1->setCoords(static_cast<double>(*readout.seconds), 0.0);
        crossHair_->point2->setCoords(static_cast<double>(*readout.seconds), 1.0);
    }
    const QString text = TrendReadoutText(trend_, readout, zone_);
    crossHairLabel_->setText(text);
    placeReadout(readout.seconds ? static_cast<double>(*readout.seconds) : seconds);
    crossHairLabel_->setVisible(true);
    // The status bar shows the same readout on one line, with line breaks turned into spaces.
    status_->setText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("   ")));
    // A queued replot merges with other replots from the same burst of pointer moves.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void frmTrend::hideCrossHair() {
    // The status text is cleared in every case, but a replot happens only when the line or the
    // label was visible.
    status_->clear();
    if (!crossHair_->visible() && !crossHairLabel_->visible())
        return;
    crossHair_->setVisible(false);
    crossHairLabel_->setVisible(false);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QString frmTrend::statusText() const {
    return status_->text();
}

void frmTrend::setTimeZone(TimeZoneChoice zone) {
    // The ticks are set before the early return, so a click on the zone that is already chosen
    // still leaves exactly one action ticked.
    for (QAction* a : zoneActions_->actions())
        a->setChecked(a->data().toInt() == static_cast<int>(zone));
    if (zone == zone_)
        return;
    zone_ = zone;
    if (crossings_)
        crossings_->setZone(zone);
    hideCrossHair();
    refresh();
}

void frmTrend::setStatisticsShown(bool shown) {
    // The action is found by its object name, so the menu item and the table stay in step however
    // this is called.
    findChild<QAction*>(QStringLiteral("mnuStatistics"))->setChecked(shown);
    statistics_->setVisible(shown);
    trend_.keepStatistics(shown);
    if (!shown)
        return;
    // When ticks are still waiting for their scene, drawing it now also fills the statistics
    // through refresh.
    if (redrawQueued_)
        redrawQueued(); // the scene of the ticks just made, and the statistics with it
    else
        statistics_->showRange(trend_, lineNames(), scene_.from, scene_.to, zone_);
}

// ---- output ----

QByteArray frmTrend::pictureBytes(const QString& format) const {
    // The picture comes from a new scene at the plot's size, built with the same ranges as the
    // screen but drawn apart from it.
    return TrendSceneBytes(sceneAt(plot_->size()), format);
}

bool frmTrend::savePicture(const QString& path, const QString& format) {
    const QByteArray bytes = pictureBytes(format);
    const SaveResult saved = SavePicture(path.toStdString(), bytes);
    // On failure the user sees the reason, and the result is also returned to the caller.
    if (!saved.ok)
        showError(QString::fromStdString(SaveFailureText("picture", path.toStdString(), saved.reason)),
                  QStringLiteral("Save Picture"));
    return saved.ok;
}

void frmTrend::savePictureFromDialog() {
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString svg = QStringLiteral("SVG drawing (*.svg)");
    const QString pdf = QStringLiteral("PDF document (*.pdf)");
    // Beside the first file, where the user keeps these.
    QString path = QStringLiteral("trend.png");
    if (!trend_.files().empty())
        path = QFileInfo(QString::fromStdString(trend_.files().front().path)).absoluteDir().filePath(path);
    QString filter = png;
#ifdef PELLWIN_SVG_PICTURES
    const QString filters = png + QStringLiteral(";;") + svg + QStringLiteral(";;") + pdf;
#else
    const QString filters = png + QStringLiteral(";;") + pdf;
#endif
    if (!platform_.saveFile(QStringLiteral("Save Picture"), filters, path, filter, this))
        return;
    // The suffix decides the format. A name without png, svg or pdf gets the chosen filter's
    // suffix appended: "trend" with the PDF filter becomes "trend.pdf", and "trend.jpg" with the
    // PNG filter becomes "trend.jpg.png".
    QString format = QFileInfo(path).suffix().toLower();
#ifndef PELLWIN_SVG_PICTURES
    if (format == QLatin1String("svg")) {
        showError(QStringLiteral("This build of Pellwin saves no SVG pictures (it has no Qt SVG). "
                                 "Save the picture as PNG or PDF."),
                  QStringLiteral("Save Picture"));
        return;
    }
#endif
    if (format != QLatin1String("png") && format != QLatin1String("svg") && format != QLatin1String("pdf")) {
        format = filter == svg ? QStringLiteral("svg") : filter == pdf ? QStringLiteral("pdf") : QStringLiteral("png");
        path += QLatin1Char('.') + format;
    }
    savePicture(path, format);
}

void frmTrend::copyPicture() {
    // The clipboard gets a raster image of a new scene at the plot's current size.
    QApplication::clipboard()->setImage(RenderTrendScene(sceneAt(plot_->size())));
}

bool frmTrend::exportVisibleData(const QString& path) {
    const QCPRange x = plot_->xAxis->range();
    TableRequest request;
    for (const TrendFile& f : trend_.files())
        request.inputs.push_back({f.path, nullptr});
    request.payload = trend_.payload();
    request.channels = trend_.channels();
    // Only whole seconds inside the view are exported: a view from 100.4 to 199.7 gives 101 to
    // 199.
    request.from = static_cast<std::int64_t>(std::ceil(x.lower));
    request.to = static_cast<std::int64_t>(std::floor(x.upper));
    request.zone = zone_;
    QString error;
    // With nothing ticked, no file is written, and the same text as the dialog path is shown.
    if (request.channels->empty()) {
        error = QString::fromUtf8(kNoChannelTickedText.data(), static_cast<qsizetype>(kNoChannelTickedText.size()));
    } else {
        const TableReport report = WriteTableFile(g_, request, path.toStdString());
        if (!report.written)
            error = QString::fromStdString(report.error);
    }
    if (!error.isEmpty())
        showError(QStringLiteral("Unable to export the visible data to %1: %2").arg(path, error),
                  QStringLiteral("Export Visible Data"));
    // True only when the file was written.
    return error.isEmpty();
}

void frmTrend::exportVisibleDataFromDialog() {
    // Nothing ticked is said before the save dialog asks for a name.
    if (trend_.channels().empty()) {
        showError(QString::fromUtf8(kNoChannelTickedText.data(), static_cast<qsizetype>(kNoChannelTickedText.size())), QStringLiteral("Export Visible Data"));
        return;
    }
    QString path = QStringLiteral("trend.csv");
    QString filter = QStringLiteral("CSV table (*.csv)");
    // The same CSV filter serves as the list and as the one chosen; the dialog may change path
    // before export.
    if (platform_.saveFile(QStringLiteral("Export Visible Data"), filter, path, filter, this))
        exportVisibleData(path);
}
