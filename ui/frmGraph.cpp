/*
 * Builds a fixed-size window in which up to kGraphSlots channels, each picked from its own list,
 * are plotted together over the loaded WOD data. create refuses to open without loaded data, and
 * it refills the lists whenever the session loads a file. buildGraph turns the list choices into
 * an index array and passes it to BuildGraph. It then shows either the error or the slot, value
 * and time texts, moves the plot to fit the value labels, and hands the model to GraphBox for
 * painting. GraphSurface draws the tick marks from the box's current geometry, so every move of
 * the box goes through placePlot, which also repositions the labels. The save and copy actions
 * render the box's model again into a separate image.
 */
#include "frmGraph.h"

#include "CaptionColour.h"
#include "Texts.h"
#include "GraphPainter.h"
#include "MenuItems.h"
#include "PictureFile.h"
#include "SafeSave.h"
#include "SystemLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using pellwin::kGraphSlots;

namespace {

// Window layout, in pixels. The window has a fixed size, so every control
// has a fixed place, as on the original form.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 530;
constexpr int kListLeft = 100;   // left edge of cmbLine(0)
constexpr int kListStep = 114;   // from one list to the next
constexpr int kListWidth = 106;
// With the usual value-label width the left edge is 2 + 72 + kTick 6 + 4 = 84, and placePlot
// computes this same edge. The right edge is 84 + 640 - 1 = 723.
const QRect kPlotBox(84, 126, 640, 364); // picGraphBox with value labels of the usual width
constexpr int kTick = 6;          // tick marks outside the plot
constexpr int kValueLabelWidth = 72; // the usual width of the value labels

QColor ToQColor(const pellwin::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Both text roles get the colour, whatever role the widget uses to draw its text.
void SetTextColor(QWidget* w, const QColor& color) {
    SetCaptionColour(w, color, {QPalette::WindowText, QPalette::Text});
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

// For example, Indexed("lblY", 3) gives "lblY_3".
QString Indexed(const char* base, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i);
}

// The window's surface: holds every control and draws the tick marks
// beside and below the plot area.
class GraphSurface : public QWidget {
public:
    explicit GraphSurface(QWidget* parent) : QWidget(parent) {}
    // This stays null until buildControls creates the plot, and paintEvent draws no ticks until
    // then.
    GraphBox* box = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!box)
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        // plotRect is in the box's coordinates, and adding the box's position moves it onto this
        // surface. Value ticks end one pixel left of the frame, and time ticks start one pixel
        // below it; each is kTick pixels long.
        const QRectF plot = box->plotRect().translated(box->pos());
        const QRect frame = box->geometry();
        for (int m = 0; m < 5; ++m) {
            const double y = GraphValueLabelY(plot, m);
            p.drawLine(QLineF(frame.left() - kTick, y, frame.left() - 1, y));
            const double x = GraphTimeLabelX(plot, m);
            p.drawLine(QLineF(x, frame.bottom() + 1, x, frame.bottom() + kTick));
        }
    }
};

} // namespace

// ---- GraphBox ----

GraphBox::GraphBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picGraphBox"));
    // paintEvent fills the whole rectangle white first, so Qt need not erase the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphBox::setGraph(const pellwin::GraphModel& model) {
    model_ = model;
    update();
}

void GraphBox::clearGraph() {
    model_ = pellwin::GraphModel{};
    update();
}

void GraphBox::setVerticalLinesVisible(bool shown) {
    showX_ = shown;
    update();
}

void GraphBox::setHorizontalLinesVisible(bool shown) {
    showY_ = shown;
    update();
}

// For the 640 by 364 box this gives a plot from x 1.5 to 638.5 and from y 1.5 to 362.5.
QRectF GraphBox::plotRect() const {
    // Inside the one-pixel frame, on pixel centres, so the edges of the
    // plot fall on the first and last inner pixel rows and columns.
    return QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
}

void GraphBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The frame is drawn one pixel short on the right and bottom: a one-pixel pen drawing the full
    // rectangle would fall just outside the widget.
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRectF plot = plotRect();
    // No toolkit colour stands for inactive title bars; the palette's Mid
    // shade is the nearest quiet grey. The horizontal lines take the
    // window background colour.
    PaintGraphGrid(p, plot, showX_, showY_, palette().color(QPalette::Mid), palette().color(QPalette::Window));
    // The clip stops at the frame's inner edge, so plotted lines cannot paint over the frame.
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    PaintGraphLines(p, model_, plot);
}

// ---- frmGraph ----

frmGraph::frmGraph(const pellwin::ModGlobal& g, Platform& platform) : g_(g), platform_(platform) {
    setObjectName(QStringLiteral("frmGraph"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rudak WOD Graph"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    // Every control is placed with absolute geometry, so a fixed size keeps them all where they
    // were put.
    setFixedSize(kWindowWidth, kWindowHeight);
}

void frmGraph::buildControls() {
    auto* surface = new GraphSurface(this);
    surface->setObjectName(QStringLiteral("graphSurface"));
    setCentralWidget(surface);

    chkY_ = new QCheckBox(QStringLiteral("Show Y Lines"), surface);
    chkY_->setObjectName(QStringLiteral("chkY"));
    chkY_->setToolTip(QStringLiteral("Toggle Y Axis Lines"));
    chkY_->setGeometry(8, 4, 110, 20);
    // Both boxes are ticked before the toggled signals are connected further down, so this initial
    // state sends nothing to the plot.
    chkY_->setChecked(true);

    chkX_ = new QCheckBox(QStringLiteral("Show X Lines"), surface);
    chkX_->setObjectName(QStringLiteral("chkX"));
    chkX_->setToolTip(QStringLiteral("Toggle X Axis Lines"));
    chkX_->setGeometry(8, 26, 110, 20);
    chkX_->setChecked(true);

    // The width is 5 × 114 − (114 − 106) = 562, which runs from the left edge of the first list to
    // the right edge of the fifth.
    MakeLabel(surface, "lblSel", QStringLiteral("Select the Channels to be Charted from Lists"),
              QRect(kListLeft, 6, 5 * kListStep - (kListStep - kListWidth), 18), Qt::AlignCenter);

    buildSlots(surface);

    auto* cmdView = new QPushButton(QStringLiteral("Build Graph"), surface);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setToolTip(QStringLiteral("Graph the selected Channels"));
    // x = 100 + 570 + 4 = 674, just to the right of the lists.
    cmdView->setGeometry(kListLeft + 5 * kListStep + 4, 34, 100, 28);
    connect(cmdView, &QPushButton::clicked, this, &frmGraph::buildGraph);

    auto* cmdClear = new QPushButton(QStringLiteral("Clear Graph"), surface);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setToolTip(QStringLiteral("Clear the Graph Setup"));
    cmdClear->setGeometry(kListLeft + 5 * kListStep + 4, 68, 100, 28);
    connect(cmdClear, &QPushButton::clicked, this, &frmGraph::clearGraph);

    // These row headings end 12 px left of the first list, beside the parameter and units label
    // rows at y 78 and 98.
    QLabel* lblB = MakeLabel(surface, "lblB", QStringLiteral("Parameter"), QRect(4, 78, kListLeft - 12, 18),
                             Qt::AlignRight | Qt::AlignVCenter);
    lblB->setToolTip(QStringLiteral("Parameter Name associated with Channel Selected"));
    QLabel* lblC = MakeLabel(surface, "lblC", QStringLiteral("Units"), QRect(4, 98, kListLeft - 12, 18),
                             Qt::AlignRight | Qt::AlignVCenter);
    lblC->setToolTip(QStringLiteral("Parameter Units associated with Channel Selected"));

    picGraphBox_ = new GraphBox(surface);
    // The surface needs the box to place its tick marks.
    surface->box = picGraphBox_;
    connect(chkX_, &QCheckBox::toggled, picGraphBox_, &GraphBox::setVerticalLinesVisible);
    connect(chkY_, &QCheckBox::toggled, picGraphBox_, &GraphBox::setHorizontalLinesVisible);
    plotMenu_ = new QMenu(this);
    AddMenuItem(plotMenu_, QStringLiteral("&Save Picture…"), QStringLiteral("mnuSavePicture"), this,
                &frmGraph::saveGraphPicture);
    AddMenuItem(plotMenu_, QStringLiteral("&Copy Picture"), QStringLiteral("mnuCopyPicture"), this,
                &frmGraph::copyGraphPicture);
    // A right-click on the plot opens the Save and Copy Picture menu where the mouse is; the
    // position is mapped from the box to global coordinates.
    picGraphBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picGraphBox_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { plotMenu_->popup(picGraphBox_->mapToGlobal(at)); });

    for (int m = 0; m < 5; ++m) {
        const auto i = static_cast<std::size_t>(m);
        // The labels start with no name, text or geometry; the next line names them, and placePlot
        // sets their geometry.
        lblY_[i] = MakeLabel(surface, "", QString(), QRect(), Qt::AlignRight | Qt::AlignVCenter);
        lblY_[i]->setObjectName(Indexed("lblY", m));
        lblX_[i] = MakeLabel(surface, "", QString(), QRect(), Qt::AlignHCenter | Qt::AlignTop);
        lblX_[i]->setObjectName(Indexed("lblX", m));
    }
    // This has to come after the loop, since placePlot positions every lblY_ and lblX_ label and
    // the plot box.
    placePlot(kValueLabelWidth);
    lblX_[0]->setToolTip(QStringLiteral("Start Time of WOD Data File"));
    lblX_[4]->setToolTip(QStringLiteral("End Time of WOD Data"));
}

void frmGraph::buildSlots(QWidget* surface) {
    for (int i = 0; i < kGraphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // For example, slot i = 2 sits at x = 100 + 2 × 114 = 328.
        const int x = kListLeft + i * kListStep;

        QLabel* caption = MakeLabel(surface, "", QStringLiteral("Line %1").arg(i + 1), QRect(x, 28, kListWidth, 18),
                                    Qt::AlignCenter);
        caption->setObjectName(Indexed("lblGph1", i));
        SetTextColor(caption, ToQColor(pellwin::kGraphCaptionColors[slot]));

        auto* list = new QComboBox(surface);
        list->setObjectName(Indexed("cmbLine", i));
        list->setEditable(false); // only listed entries
        list->setToolTip(QStringLiteral("Select Channel for Line %1").arg(i + 1));
        list->setAccessibleName(QStringLiteral("Line %1").arg(i + 1));
        list->setGeometry(x, 48, kListWidth, 24);
        list->setMaxVisibleItems(20);
        cmbLine_[slot] = list;

        // The labels of the two rows are a little wider than their lists,
        // so longer descriptions still fit.
        const QRect cell(x - 4, 78, kListWidth + 8, 18);
        // The parameter label sits at y 78, and the units label 20 px below it.
        lblCnl_[slot] = MakeLabel(surface, "", QString(), cell, Qt::AlignCenter);
        lblCnl_[slot]->setObjectName(Indexed("lblCnl", i));
        lblUnits_[slot] = MakeLabel(surface, "", QString(), cell.translated(0, 20), Qt::AlignCenter);
        lblUnits_[slot]->setObjectName(Indexed("lblUnits", i));
        if (i != kGraphSlots - 1) { // slot 5 keeps the default text colour
            SetTextColor(lblCnl_[slot], ToQColor(pellwin::kGraphLabelColors[slot]));
            SetTextColor(lblUnits_[slot], ToQColor(pellwin::kGraphLabelColors[slot]));
        }
    }
}

void frmGraph::placePlot(int valueLabelWidth) {
    // The plot keeps its right edge; wider value labels push its left edge
    // to the right.
    const int left = std::max(kPlotBox.left(), 2 + valueLabelWidth + kTick + 4);
    const QRect box(left, kPlotBox.top(), kPlotBox.right() - left + 1, kPlotBox.height());
    picGraphBox_->setGeometry(box);
    centralWidget()->update();

    // Value labels level with the bottom edge, the three horizontal lines
    // and the top edge; time labels under the left edge, the three vertical
    // lines and the right edge. The outer time labels carry a date and are
    // wider.
    const QRectF plot = picGraphBox_->plotRect().translated(box.topLeft());
    constexpr int kLabelHeight = 18;
    for (int m = 0; m < 5; ++m) {
        const auto i = static_cast<std::size_t>(m);
        // Half the label height is taken off, and adding 0.5 rounds, so each label is centred on
        // its grid line.
        const int y = static_cast<int>(GraphValueLabelY(plot, m) - kLabelHeight / 2.0 + 0.5);
        // Each value label runs from x = 2 to 4 px before its tick. With left = 84 that is 84 − 6
        // − 4 − 2 = 72 px, the usual width.
        lblY_[i]->setGeometry(2, y, box.left() - kTick - 4 - 2, kLabelHeight);
        // Each time label is centred on its tick: the two outer labels are 120 wide, the inner
        // three are 64.
        const int width = (m == 0 || m == 4) ? 120 : 64;
        const int x = static_cast<int>(GraphTimeLabelX(plot, m) - width / 2.0 + 0.5);
        lblX_[i]->setGeometry(x, box.bottom() + kTick + 4, width, kLabelHeight);
    }
}

// The result is never below 72. Each label measures its own text in its own font, with 2 px to
// spare.
int frmGraph::valueLabelWidthNeeded() const {
    int width = kValueLabelWidth;
    for (const QLabel* label : lblY_)
        width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    return width;
}

frmGraph* frmGraph::create(const Session& session, Platform& platform, QWidget* opener) {
    // Without loaded data the opener gets the no-data message, and no window is made.
    if (!session.data().dataLoaded) {
        platform.message(pellwin::NoDataLoadedMessage(), opener);
        return nullptr;
    }
    auto* window = new frmGraph(session.data(), platform);
    window->fillLists();
    // Because the window is the context object, Qt drops this connection when the window is
    // deleted on close.
    connect(&session, &Session::fileLoaded, window, &frmGraph::refillLists);
    return window;
}

void frmGraph::fillLists() {
    // Entry m stands for channel position m + 1; the channel list holds at
    // most 100 positions.
    QStringList entries;
    // ChanList is read from index 1, so list entry m shows position m + 1. At most kMaxChannels
    // entries are listed, even when numChannels is larger.
    const int count = std::min<int>(g_.numChannels, pellwin::kMaxChannels);
    for (int j = 1; j <= count; ++j)
        entries << QString::fromStdString(g_.ChanList[static_cast<std::size_t>(j)]);
    for (QComboBox* list : cmbLine_) {
        list->clear();
        list->addItems(entries);
        // Each list is left with no selection, so its currentText is empty and buildGraph leaves
        // that slot out.
        list->setCurrentIndex(-1);
    }
}

void frmGraph::refillLists() {
    fillLists();
    // Clearing after the refill removes the plot and labels that described the previous file.
    clearGraph();
}

void frmGraph::buildGraph() {
    // The plot is emptied first, so after an error it shows nothing.
    picGraphBox_->clearGraph();

    std::array<int, kGraphSlots> selection{};
    for (int i = 0; i < kGraphSlots; ++i) {
        const QComboBox* list = cmbLine_[static_cast<std::size_t>(i)];
        // A slot takes part when its list shows a selected entry.
        selection[static_cast<std::size_t>(i)] = list->currentText().isEmpty() ? -1 : list->currentIndex();
    }

    // The system's decimal point is passed on to be used in the texts that BuildGraph produces.
    const pellwin::GraphModel model = pellwin::BuildGraph(g_, selection, SystemSeparators().decimalPoint);
    if (model.error) {
        platform_.message(*model.error, this);
        return;
    }

    for (int i = 0; i < kGraphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const pellwin::GraphSlotTexts& texts = model.slotTexts[slot];
        // Only slots that take part get new parameter and units texts; this loop leaves the
        // others' labels as they are.
        if (!texts.takesPart)
            continue;
        lblUnits_[slot]->setText(QString::fromStdString(texts.units));
        lblCnl_[slot]->setText(QString::fromStdString(texts.parameter));
    }
    for (std::size_t m = 0; m < 5; ++m) {
        lblX_[m]->setText(QString::fromStdString(model.timeLabels[m]));
        lblY_[m]->setText(QString::fromStdString(model.valueLabels[m]));
    }
    // Every value text shows whole: long ones widen the label column and
    // narrow the plot.
    placePlot(valueLabelWidthNeeded());
    picGraphBox_->setGraph(model);
}

void frmGraph::clearGraph() {
    picGraphBox_->clearGraph();
    for (std::size_t i = 0; i < cmbLine_.size(); ++i) {
        cmbLine_[i]->setCurrentIndex(-1);
        lblCnl_[i]->clear();
        lblUnits_[i]->clear();
    }
    for (QLabel* label : lblY_)
        label->clear();
    for (QLabel* label : lblX_)
        label->clear();
    // The usual label width puts the plot back at its default left edge of 84.
    placePlot(kValueLabelWidth);
}

QImage frmGraph::graphPicture() const {
    // The image is rendered from the box's model at 800 by 500, whatever size the box has on
    // screen.
    return RenderGraphImage(picGraphBox_->model(), QSize(800, 500), true, true);
}

void frmGraph::saveGraphPicture() {
    QString path = QStringLiteral("graph.png");
    QString filter = QStringLiteral("PNG image (*.png)");
    // When saveFile returns false, nothing is written. Otherwise path holds the chosen name.
    if (!platform_.saveFile(QStringLiteral("Save Picture"), filter, path, filter, this))
        return;
    // A name with no suffix gets .png, so "graph" becomes "graph.png". A name with any other
    // suffix is kept, and PNG bytes are still written to it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    const pellwin::SaveResult saved = SavePicture(path.toStdString(), PngBytes(graphPicture()));
    // On failure a warning names the path and the reason SavePicture gave.
    if (!saved.ok)
        platform_.message({pellwin::SaveFailureText("picture", path.toStdString(), saved.reason),
                           "Save Picture", pellwin::Buttons::Ok, pellwin::Icon::Warning},
                          this);
}

void frmGraph::copyGraphPicture() {
    // The clipboard receives the same 800 by 500 rendering that Save Picture writes.
    QApplication::clipboard()->setImage(graphPicture());
}
