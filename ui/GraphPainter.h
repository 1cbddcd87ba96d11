// Drawing of the graph picture, shared by the graph window and the
// command-line tool's PNG output.
#pragma once

#include "Graph.h"

#include <QImage>
#include <QSize>

class QPainter;
class QRectF;

// Draws the model's segments into `plot` (the plot area in device pixels),
// mapping plot coordinates to pixels; anti-aliased.
void PaintGraphLines(QPainter& painter, const pellwin::GraphModel& model, const QRectF& plot);

// The whole picture as the window shows it: plot area with its grid lines
// (vertical ones when showXLines, horizontal ones when showYLines), tick
// marks, value and time labels, and the lines.
QImage RenderGraphImage(const pellwin::GraphModel& model, QSize size, bool showXLines = true,
                        bool showYLines = true);
