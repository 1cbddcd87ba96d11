#include "frmTrend.h"

#include "MenuItems.h"
#include "PictureFile.h"
#include "SafeSave.h"
#include "TableExport.h"
#include "TextForms.h"
#include "TrendPainter.h"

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
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfWriter>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pellwin;

namespace {

// Dates and times in UTC, labelled in whole seconds, minutes, hours or days
// as the tick step calls for.
class TrendTimeTicker : public QCPAxisTickerDateTime {
public:
    TrendTimeTicker() { setDateTimeSpec(Qt::UTC); }

protected:
    double getTickStep(const QCPRange& range) override {
        step_ = QCPAxisTickerDateTime::getTickStep(range);
        return step_;
    }
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override {
        (void)locale;
        (void)formatChar;
        (void)precision;
        return TrendTimeLabel(tick, step_);
    }

private:
    double step_ = 86400.0;
};

QString TimeText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

QString ValueText(float value) {
    return QString::fromStdString(GeneralNumberText(static_cast<double>(value), 7));
}

// A line of the plot, drawn as bars and steps (TrendLineStrokes) as the
// pictures of pellwin-cli are.
class TrendGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        if (painter->pen().style() != Qt::NoPen)
            DrawTrendStrokes(*painter, TrendLineStrokes(lines), painter->pen().color());
    }
};

} // namespace

// ---- TrendPlot ----

TrendPlot::TrendPlot(QWidget* parent) : QCustomPlot(parent) {
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomFactor(0.85);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A replot asks for a paint instead of painting at once, so that a burst
    // of changes (a drag, the wheel, a range and then its axes) is shown by
    // one paint of the newest picture.
    setPlottingHint(QCP::phImmediateRefresh, false);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect&, QMouseEvent*) {
        for (QCPAxis* axis : axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
            emit valueRangeSetByHand(axis);
    });
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    rubberBand_ = event->modifiers() & Qt::ShiftModifier;
    setSelectionRectMode(rubberBand_ ? QCP::srmZoom : QCP::srmNone);
    QCustomPlot::mousePressEvent(event);
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    QCustomPlot::mouseReleaseEvent(event);
    setSelectionRectMode(QCP::srmNone);
    rubberBand_ = false;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    if (axisRect()->rect().contains(event->pos()))
        emit hovered(xAxis->pixelToCoord(event->position().x()));
    else
        emit left();
}

void TrendPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    emit resetRequested();
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
    // Over a value axis the wheel zooms that axis alone, around the cursor.
    if (auto* axis = qobject_cast<QCPAxis*>(layerableAt(event->position(), false));
        axis && axis->orientation() == Qt::Vertical) {
        const double steps = event->angleDelta().y() / 120.0;
        axis->scaleRange(std::pow(0.85, steps), axis->pixelToCoord(event->position().y()));
        emit valueRangeSetByHand(axis);
        replot();
        return;
    }
    QCustomPlot::wheelEvent(event);
}

void TrendPlot::leaveEvent(QEvent* event) {
    QCustomPlot::leaveEvent(event);
    emit left();
}

// ---- envelope points ----

QVector<QCPGraphData> TrendGraphData(const TrendArchive& trend, const TrendEnvelope& envelope) {
    const QVector<QPointF> points = TrendEnvelopePoints(trend, envelope);
    QVector<QCPGraphData> data;
    data.reserve(points.size());
    for (const QPointF& p : points)
        data.append(QCPGraphData(p.x(), p.y()));
    return data;
}

// ---- the window ----

frmTrend::frmTrend(ModGlobal& g, Platform& platform, QWidget* parent)
    : QMainWindow(parent), g_(g), platform_(platform), trend_(g, g.selectedPayload.empty() ? "A" : g.selectedPayload) {
    setWindowTitle(QStringLiteral("Rudak WOD Trend"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    resize(1100, 650);

    auto* splitter = new QSplitter(this);
    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    sideLayout->addWidget(new QLabel(QStringLiteral("Files"), side));
    files_ = new QListWidget(side);
    files_->setObjectName(QStringLiteral("lstFiles"));
    files_->setAccessibleName(QStringLiteral("Files"));
    sideLayout->addWidget(files_, 1);
    sideLayout->addWidget(new QLabel(QStringLiteral("Channels"), side));
    channels_ = new QTreeWidget(side);
    channels_->setObjectName(QStringLiteral("lstChannels"));
    channels_->setAccessibleName(QStringLiteral("Channels"));
    channels_->setHeaderLabels({QStringLiteral("Chan"), QStringLiteral("Description"), QStringLiteral("Units")});
    channels_->setRootIsDecorated(false);
    channels_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    sideLayout->addWidget(channels_, 3);
    connect(channels_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!fillingList_)
            setChannelTicked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    });

    plot_ = new TrendPlot(splitter);
    plot_->setObjectName(QStringLiteral("plotTrend"));
    plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrendTimeTicker));
    plot_->xAxis->setLabel(QStringLiteral("Time (UTC)"));
    plot_->legend->setVisible(true);
    plot_->legend->setFont(QFont(font().family(), 8));
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot_->yAxis->setVisible(false);
    crossHair_ = new QCPItemStraightLine(plot_);
    crossHair_->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    crossHair_->setVisible(false);
    crossHairLabel_ = new QCPItemText(plot_);
    crossHairLabel_->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
    crossHairLabel_->position->setType(QCPItemPosition::ptAxisRectRatio);
    crossHairLabel_->position->setCoords(0.01, 0.01);
    crossHairLabel_->setTextAlignment(Qt::AlignLeft);
    crossHairLabel_->setBrush(QColor(255, 255, 255, 220));
    crossHairLabel_->setPadding(QMargins(4, 2, 4, 2));
    crossHairLabel_->setVisible(false);
    crossHair_->setLayer(QStringLiteral("legend")); // above the lines
    crossHairLabel_->setLayer(QStringLiteral("legend"));
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { refresh(); });
    // The plot's width decides the number of columns: a new layout of another
    // width takes the data anew before it is drawn.
    connect(plot_, &QCustomPlot::afterLayout, this, [this] {
        if (plot_->axisRect()->width() != columns_)
            updateData();
    });
    connect(plot_, &TrendPlot::resetRequested, this, &frmTrend::resetView);
    connect(plot_, &TrendPlot::hovered, this, &frmTrend::showCrossHair);
    connect(plot_, &TrendPlot::left, this, &frmTrend::hideCrossHair);
    connect(plot_, &TrendPlot::valueRangeSetByHand, this, [this](QCPAxis* axis) {
        for (Axis& a : axes_)
            if (a.axis == axis)
                a.manual = true;
    });
    splitter->addWidget(side);
    splitter->addWidget(plot_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 800});
    setCentralWidget(splitter);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblCursor"));
    statusBar()->addWidget(status_, 1);
    buildMenus();
    resetView();
}

frmTrend* frmTrend::showWindow(ModGlobal& g, Platform& platform, QPointer<frmTrend>& slot) {
    if (!slot) {
        slot = new frmTrend(g, platform, nullptr);
        slot->setAttribute(Qt::WA_DeleteOnClose);
        if (g.dataLoaded && !g.inputFileName.empty())
            slot->addFiles({QString::fromStdString(g.inputFileName)});
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

void frmTrend::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    AddMenuItem(file, QStringLiteral("&Add Files…"), QStringLiteral("mnuAddFiles"), this,
                &frmTrend::addFilesFromDialog, QKeySequence::Open);
    AddMenuItem(file, QStringLiteral("Add &Folder…"), QStringLiteral("mnuAddFolder"), this,
                &frmTrend::addFolderFromDialog);
    AddMenuItem(file, QStringLiteral("&Remove All Files"), QStringLiteral("mnuRemoveFiles"), this,
                &frmTrend::removeAllFiles);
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
}

// ---- files ----

void frmTrend::addFiles(const QStringList& paths) {
    syncPayload();
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto problems = trend_.addFiles(list);
    QApplication::restoreOverrideCursor();
    files_->clear();
    for (const TrendFile& f : trend_.files())
        files_->addItem(QFileInfo(QString::fromStdString(f.path)).fileName());
    fillChannelList();
    resetView();
    showProblems(problems);
}

void frmTrend::addFolder(const QString& folder) {
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        paths << info.filePath();
    addFiles(paths);
}

void frmTrend::addFilesFromDialog() {
    QStringList paths;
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
    trend_.clear();
    files_->clear();
    fillChannelList();
    resetView();
}

void frmTrend::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmTrend::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            for (const QFileInfo& f : QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else if (!url.toLocalFile().isEmpty()) {
            files << info.filePath();
        }
    }
    event->acceptProposedAction();
    addFiles(files);
}

void frmTrend::showProblems(const std::vector<TrendProblem>& problems) {
    if (problems.empty())
        return;
    QString text = problems.size() == 1 ? QStringLiteral("This file was left out:\n\n")
                                        : QStringLiteral("These files were left out:\n\n");
    for (const TrendProblem& p : problems)
        text += QString::fromStdString(p.reason) + QLatin1Char('\n');
    showError(text.trimmed(), QStringLiteral("WOD File Read Error"));
}

void frmTrend::showError(const QString& text, const QString& title) {
    platform_.message({text.toStdString(), title.toStdString(), Buttons::Ok, Icon::Warning}, this);
}

// ---- channels ----

QString frmTrend::channelUnits(int channel) const {
    return TrendUnits(g_, trend_.payload(), channel);
}

void frmTrend::fillChannelList() {
    fillingList_ = true;
    channels_->clear();
    const std::vector<int> ticked = trend_.channels();
    for (int channel : trend_.availableChannels()) {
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
        if ((item->checkState(0) == Qt::Checked) != on)
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    fillingList_ = false;
}

void frmTrend::setChannelTicked(int channel, bool ticked) {
    syncPayload();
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
    rebuildLines();
    showProblems(problems);
}

void frmTrend::syncPayload() {
    const std::string payload = g_.selectedPayload.empty() ? "A" : g_.selectedPayload;
    if (payload == trend_.payload())
        return;
    trend_.setPayload(payload);
    std::vector<int> kept;
    const std::vector<int> available = trend_.availableChannels();
    for (int c : trend_.channels())
        if (std::find(available.begin(), available.end(), c) != available.end())
            kept.push_back(c);
    trend_.setChannels(kept);
    fillChannelList();
    rebuildLines();
}

void frmTrend::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        syncPayload();
}

// ---- lines and axes ----

void frmTrend::rebuildLines() {
    plot_->clearGraphs();
    for (Axis& a : axes_)
        a.range = a.axis->range();
    for (std::size_t i = 1; i < axes_.size(); ++i)
        plot_->axisRect()->removeAxis(axes_[i].axis);
    std::vector<Axis> oldAxes = std::move(axes_);
    axes_.clear();
    lines_.clear();
    const std::vector<int>& channels = trend_.channels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const QString units = channelUnits(channels[i]);
        auto found = std::find_if(axes_.begin(), axes_.end(), [&](const Axis& a) { return a.units == units; });
        if (found == axes_.end()) {
            QCPAxis* axis = axes_.empty() ? plot_->yAxis
                                          : plot_->axisRect()->addAxis(axes_.size() % 2 ? QCPAxis::atRight
                                                                                        : QCPAxis::atLeft);
            axis->setVisible(true);
            axis->setLabel(units.isEmpty() ? QStringLiteral("(no units)") : units);
            // An axis whose range the user set keeps it while its units stay.
            const auto kept = std::find_if(oldAxes.begin(), oldAxes.end(), [&](const Axis& a) {
                return a.units == units && a.manual;
            });
            axes_.push_back(Axis{units, axis, kept != oldAxes.end(), {}});
            if (kept != oldAxes.end())
                axis->setRange(kept->range);
            found = axes_.end() - 1;
        }
        const int axisIndex = static_cast<int>(found - axes_.begin());
        QCPGraph* graph = new TrendGraph(plot_->xAxis, found->axis); // the plot owns it
        graph->setName(TrendLineName(g_, trend_.payload(), channels[i]));
        graph->setPen(QPen(TrendLineColor(i), 1.0));
        graph->setAdaptiveSampling(false);
        graph->setAntialiased(false);
        lines_.push_back(Line{channels[i], graph, axisIndex});
    }
    if (axes_.empty())
        plot_->yAxis->setVisible(false);
    refresh();
}

void frmTrend::refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    updateData();
    plot_->replot();
    refreshing_ = false;
}

void frmTrend::updateData() {
    const QCPRange x = plot_->xAxis->range();
    columns_ = std::max(1, plot_->axisRect()->width());
    const TrendView view{x.lower, x.upper, columns_};
    std::vector<std::optional<std::pair<double, double>>> spans(axes_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const TrendEnvelope envelope = trend_.envelope(i, view);
        lines_[i].graph->data()->set(TrendGraphData(trend_, envelope), true);
        auto& span = spans[static_cast<std::size_t>(lines_[i].axis)];
        if (const auto s = TrendValueSpan(envelope))
            span = span ? std::make_pair(std::min(span->first, s->first), std::max(span->second, s->second)) : *s;
    }
    for (std::size_t a = 0; a < axes_.size(); ++a) {
        if (axes_[a].manual || !spans[a])
            continue;
        const auto [lower, upper] = TrendFittedRange(spans[a]->first, spans[a]->second);
        axes_[a].axis->setRange(lower, upper);
    }
}

void frmTrend::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    refresh();
}

// ---- the view ----

void frmTrend::resetView() {
    for (Axis& a : axes_)
        a.manual = false;
    const auto span = trend_.timeSpan();
    if (span && span->second > span->first)
        plot_->xAxis->setRange(static_cast<double>(span->first), static_cast<double>(span->second));
    else if (span)
        plot_->xAxis->setRange(static_cast<double>(span->first) - 60.0, static_cast<double>(span->first) + 60.0);
    else
        plot_->xAxis->setRange(0.0, 86400.0);
    refresh();
}

void frmTrend::setTimeRange(double from, double to) {
    plot_->xAxis->setRange(from, to);
}

QCPRange frmTrend::timeRange() const {
    return plot_->xAxis->range();
}

void frmTrend::panBy(double fraction) {
    const QCPRange r = plot_->xAxis->range();
    plot_->xAxis->setRange(r.lower + r.size() * fraction, r.upper + r.size() * fraction);
}

void frmTrend::zoomBy(double factor) {
    plot_->xAxis->scaleRange(factor, plot_->xAxis->range().center());
}

void frmTrend::fitValueAxes() {
    for (Axis& a : axes_)
        a.manual = false;
    refresh();
}

void frmTrend::setValueAxisRange(int i, double lower, double upper) {
    Axis& a = axes_[static_cast<std::size_t>(i)];
    a.manual = true;
    a.axis->setRange(lower, upper);
    plot_->replot();
}

void frmTrend::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: panBy(-0.1); break;
    case Qt::Key_Right: panBy(0.1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(0.8); break;
    case Qt::Key_Minus: zoomBy(1.25); break;
    case Qt::Key_Home: resetView(); break;
    default: QMainWindow::keyPressEvent(event); return;
    }
    event->accept();
}

// ---- cross-hair ----

QString frmTrend::crossHairText(double seconds) const {
    QString text = TimeText(seconds);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto sample = trend_.valueAt(i, seconds);
        text += QLatin1Char('\n') + lines_[i].graph->name() + QStringLiteral(": ") +
                (sample ? ValueText(sample->value) : QStringLiteral("--"));
    }
    return text;
}

void frmTrend::showCrossHair(double seconds) {
    crossHair_->point1->setCoords(seconds, 0.0);
    crossHair_->point2->setCoords(seconds, 1.0);
    crossHair_->setVisible(true);
    const QString text = crossHairText(seconds);
    crossHairLabel_->setText(text);
    crossHairLabel_->setVisible(true);
    status_->setText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("   ")));
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void frmTrend::hideCrossHair() {
    crossHair_->setVisible(false);
    crossHairLabel_->setVisible(false);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QString frmTrend::statusText() const {
    return status_->text();
}

// ---- output ----

QByteArray frmTrend::pictureBytes(const QString& format) const {
    const int w = plot_->width();
    const int h = plot_->height();
    if (format == QLatin1String("png"))
        return PngBytes(plot_->toPixmap(w, h).toImage());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(windowTitle());
        QCPPainter painter(&svg);
        plot_->toPainter(&painter, w, h);
    } else if (format == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(windowTitle());
        QCPPainter painter(&pdf);
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot_->toPainter(&painter, w, h);
    }
    return bytes;
}

bool frmTrend::savePicture(const QString& path, const QString& format) {
    const QByteArray bytes = pictureBytes(format);
    const SaveResult saved = SavePicture(path.toStdString(), bytes);
    if (!saved.ok)
        showError(QStringLiteral("Unable to save the picture %1: %2. Any earlier file of that name was left as it was.")
                      .arg(path, QString::fromStdString(saved.reason)),
                  QStringLiteral("Save Picture"));
    return saved.ok;
}

void frmTrend::savePictureFromDialog() {
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString svg = QStringLiteral("SVG drawing (*.svg)");
    const QString pdf = QStringLiteral("PDF document (*.pdf)");
    QString path = QStringLiteral("trend.png");
    QString filter = png;
    if (!platform_.saveFile(QStringLiteral("Save Picture"), png + QStringLiteral(";;") + svg + QStringLiteral(";;") + pdf,
                            path, filter, this))
        return;
    QString format = QFileInfo(path).suffix().toLower();
    if (format != QLatin1String("png") && format != QLatin1String("svg") && format != QLatin1String("pdf")) {
        format = filter == svg ? QStringLiteral("svg") : filter == pdf ? QStringLiteral("pdf") : QStringLiteral("png");
        path += QLatin1Char('.') + format;
    }
    savePicture(path, format);
}

void frmTrend::copyPicture() {
    QApplication::clipboard()->setImage(plot_->toPixmap(plot_->width(), plot_->height()).toImage());
}

namespace {

// The table's bytes into one safe save.
class SafeSaveSink : public TableSink {
public:
    explicit SafeSaveSink(SafeSave& save) : save_(save) {}
    bool write(std::string_view bytes) override { return save_.write(bytes); }
    std::string errorText() const override { return save_.errorText(); }

private:
    SafeSave& save_;
};

} // namespace

bool frmTrend::exportVisibleData(const QString& path) {
    const QCPRange x = plot_->xAxis->range();
    TableRequest request;
    for (const TrendFile& f : trend_.files())
        request.inputs.push_back({f.path, nullptr});
    request.payload = trend_.payload();
    request.channels = trend_.channels();
    request.from = static_cast<std::int64_t>(std::ceil(x.lower));
    request.to = static_cast<std::int64_t>(std::floor(x.upper));
    SafeSave save(path.toStdString());
    QString error;
    if (request.channels->empty())
        error = QStringLiteral("Tick at least one channel to export.");
    else if (!save.open())
        error = QString::fromStdString(save.errorText());
    if (error.isEmpty()) {
        SafeSaveSink sink(save);
        const TableReport report = WriteTable(g_, request, sink);
        if (!report.written)
            error = QString::fromStdString(report.error);
        else if (!save.commit())
            error = QString::fromStdString(save.errorText());
    }
    if (!error.isEmpty())
        showError(QStringLiteral("Unable to export the visible data to %1: %2").arg(path, error),
                  QStringLiteral("Export Visible Data"));
    return error.isEmpty();
}

void frmTrend::exportVisibleDataFromDialog() {
    // Nothing ticked is said before the save dialog asks for a name.
    if (trend_.channels().empty()) {
        showError(QStringLiteral("Tick at least one channel to export."), QStringLiteral("Export Visible Data"));
        return;
    }
    QString path = QStringLiteral("trend.csv");
    QString filter = QStringLiteral("CSV table (*.csv)");
    if (platform_.saveFile(QStringLiteral("Export Visible Data"), filter, path, filter, this))
        exportVisibleData(path);
}
