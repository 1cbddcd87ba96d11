// Draws the trend scene (TrendScene): into the Trend window's plot, into a
// PNG, SVG or PDF picture, and for pellwin-cli trend. Every picture of the
// same scene is drawn by the same code, so the window's saved picture and
// the tool's are the same pixels. Needs Qt Gui only.
#pragma once

#include "TrendScene.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// How a line through pixel points (NaN where it breaks) is drawn: each
// vertical stretch (two points in one pixel column: a column's minimum and
// maximum) as a bar one pixel wide, every other step as a line, and a point
// alone as a dot. The Trend window and the pictures draw their lines this
// way.
struct TrendStrokes {
    QVector<QRect> bars;
    QVector<QLineF> steps;
};
TrendStrokes TrendLineStrokes(const QVector<QPointF>& points);
// Draws the strokes in `color`, without antialiasing. On an image (and so
// on the plot's buffer) their pixels are written straight into a band of
// rows at a time and drawn as images: the same pixels the painter's own
// rectangles give, with the steps as Bresenham lines, many times faster for
// dense lines. Other devices (SVG, PDF) get rectangles and lines.
void DrawTrendStrokes(QPainter& painter, const TrendStrokes& strokes, const QColor& color);

// The parts of the scene under the lines (background, grid, axes, ticks,
// labels, guides) and above them (the legend), and the whole scene.
void PaintTrendSceneFrame(QPainter& painter, const TrendScene& scene);
void PaintTrendSceneLegend(QPainter& painter, const TrendScene& scene);
void PaintTrendScene(QPainter& painter, const TrendScene& scene);

// The scene as an image of its size, and as PNG, SVG or PDF bytes ("png",
// "svg", "pdf"; empty for another format).
QImage RenderTrendScene(const TrendScene& scene);
QByteArray TrendSceneBytes(const TrendScene& scene, const QString& format);
