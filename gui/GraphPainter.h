// Drawing of the graph picture, shared by the graph window and the
// command-line tool's PNG output.
#pragma once

#include "Graph.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QPainter;

// Maps plot coordinates (x from 0 at the left edge to model.width at the
// right edge, y from 0 at the top edge to model.height() at the bottom edge)
// onto `plot`. A range of zero or less (no records, one record, a value range
// that never got set) maps onto the left or top edge instead of dividing by
// zero.
QTransform GraphPlotTransform(const pellwin::GraphModel& model, const QRectF& plot);

// Draws the model's segments into `plot` (the plot area in device pixels),
// anti-aliased, one pixel wide. Consecutive segments of one colour go to the
// painter together.
void PaintGraphLines(QPainter& painter, const pellwin::GraphModel& model, const QRectF& plot);

// The fixed grid inside the plot: vertical lines at a quarter, a half and
// three quarters of its width (when showXLines), horizontal ones at the same
// fractions of its height (when showYLines).
void PaintGraphGrid(QPainter& painter, const QRectF& plot, bool showXLines, bool showYLines,
                    const QColor& verticalColor, const QColor& horizontalColor);

// Where the five value labels and the five time labels stand, in the plot's
// pixels: index 0 is the bottom edge / the left edge, index 4 the top edge /
// the right edge, 1 to 3 the grid lines.
double GraphValueLabelY(const QRectF& plot, int m);
double GraphTimeLabelX(const QRectF& plot, int m);

// Colours of the picture as RenderGraphImage draws it (the window takes its
// grid colours from the desktop's palette instead).
inline const QColor kGraphImageBackground{240, 240, 240};
inline const QColor kGraphImageVerticalGrid{160, 160, 160};
inline const QColor kGraphImageHorizontalGrid{215, 215, 215};

// The whole picture as the window shows it: a line naming the drawn
// channels in their slot colours, the white plot area with its grid lines
// (vertical ones when showXLines, horizontal ones when showYLines), tick
// marks, value labels to the left, time labels below, and the lines. Needs a
// QGuiApplication for the texts.
QImage RenderGraphImage(const pellwin::GraphModel& model, QSize size, bool showXLines = true,
                        bool showYLines = true);
