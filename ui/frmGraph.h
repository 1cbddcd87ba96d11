// The graph window: up to five channel positions drawn across all records.
#pragma once

#include "Graph.h"
#include "Platform.h"
#include "Session.h"
#include "modGlobal.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

// The plot area (picGraphBox): a white surface with a thin frame, its six
// fixed grid lines (linex1..3 vertical, liney1..3 horizontal) and the lines
// of the last graph built. Everything is drawn in paintEvent from what the
// box keeps, so the picture survives any repaint.
class GraphBox : public QWidget {
    Q_OBJECT
public:
    explicit GraphBox(QWidget* parent = nullptr);

    void setGraph(const pellwin::GraphModel& model);
    void clearGraph(); // drawn lines only; the grid lines stay
    int segmentCount() const { return static_cast<int>(model_.segments.size()); }
    const pellwin::GraphModel& model() const { return model_; }

    void setVerticalLinesVisible(bool shown);   // linex1..3
    void setHorizontalLinesVisible(bool shown); // liney1..3
    bool verticalLinesVisible() const { return showX_; }
    bool horizontalLinesVisible() const { return showY_; }

    // The area the plot coordinates map onto, in this widget's pixels.
    QRectF plotRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    pellwin::GraphModel model_;
    bool showX_ = true;
    bool showY_ = true;
};

class frmGraph : public QMainWindow {
    Q_OBJECT
public:
    // Creates the (top-level) window and runs its load step; the caller
    // shows it. When no file has been read the "No Data Available" message
    // is shown over `opener`, the window that asked for the graph, and the
    // result is nullptr: the window never appears. The window refills its
    // lists whenever the session loads another file.
    static frmGraph* create(const Session& session, Platform& platform, QWidget* opener = nullptr);

    // A new file was read while the window is open: the lists are filled
    // again from it and the graph is cleared, since its choices and lines
    // belong to the earlier file.
    void refillLists();

    // The two buttons' actions.
    void buildGraph();
    void clearGraph();

    // The plot's context menu: the picture that pellwin-cli graph --png
    // draws (800x500), saved as PNG or put on the clipboard.
    QMenu* plotMenu() const { return plotMenu_; }
    QImage graphPicture() const;
    void saveGraphPicture();
    void copyGraphPicture();

private:
    frmGraph(const pellwin::ModGlobal& g, Platform& platform);
    void buildControls();
    // The caption, list, parameter and units labels of the five line slots.
    void buildSlots(QWidget* surface);
    // Places the plot, its value labels (each `valueLabelWidth` wide, to its
    // left) and its time labels (below it).
    void placePlot(int valueLabelWidth);
    // The value-label width that shows the labels' texts whole.
    int valueLabelWidthNeeded() const;
    void fillLists();

    const pellwin::ModGlobal& g_;
    Platform& platform_;

    QCheckBox* chkY_ = nullptr;
    QCheckBox* chkX_ = nullptr;
    std::array<QComboBox*, pellwin::kGraphSlots> cmbLine_{};
    std::array<QLabel*, pellwin::kGraphSlots> lblCnl_{};
    std::array<QLabel*, pellwin::kGraphSlots> lblUnits_{};
    std::array<QLabel*, 5> lblY_{};
    std::array<QLabel*, 5> lblX_{};
    GraphBox* picGraphBox_ = nullptr;
    QMenu* plotMenu_ = nullptr;
};
