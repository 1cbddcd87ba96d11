// The trend picture: the lines of many WOD files over a stretch of time,
// drawn from the trend's per-pixel-column minima and maxima with one value
// axis per units, UTC time labels and a legend. Shared by the Trend window's
// saved and copied pictures and pellwin-cli trend; needs Qt Gui only.
#pragma once

#include "Trend.h"
#include "modGlobal.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>

#include <optional>
#include <string>
#include <vector>

class QPainter;

// The points that draw one line from its envelope: per column with records
// its minimum and maximum at the time of the column's records, a NaN point
// where the line breaks (records further apart than the gap limit), and the
// nearest records outside the view at either end when the line runs on to
// them. x is seconds since 1970, y the engineering value.
QVector<QPointF> TrendEnvelopePoints(const pellwin::TrendArchive& trend, const pellwin::TrendEnvelope& envelope);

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

// The lowest and highest value of the columns that hold records, or no value.
std::optional<std::pair<double, double>> TrendValueSpan(const pellwin::TrendEnvelope& envelope);

// A value range with a margin of 5 % (at least 1 for a single value).
std::pair<double, double> TrendFittedRange(double lowest, double highest);

// Colour of line i, in ticking order; they repeat after ten lines.
QColor TrendLineColor(std::size_t i);

// A time axis label at t (seconds since 1970) for ticks `step` seconds
// apart: whole days as the date, whole minutes or seconds with the date
// under them; always UTC.
QString TrendTimeLabel(double t, double step);

struct TrendPictureAxis {
    QString units;
    double lower = 0.0;
    double upper = 1.0;
};

struct TrendPictureLine {
    QString name;          // "17 BATT TEMP [DEG C]"
    QColor color;
    int axis = 0;          // index into axes
    QVector<QPointF> points;
};

struct TrendPicture {
    double from = 0.0;     // seconds since 1970, UTC
    double to = 1.0;
    std::vector<TrendPictureAxis> axes;
    std::vector<TrendPictureLine> lines;
};

// The picture of the archive's chosen channels over [from, to] at `size`:
// one axis per units (in the order the lines first use them), each fitted
// to its lines' visible values unless `ranges` gives it a range.
TrendPicture BuildTrendPicture(const pellwin::TrendArchive& trend, const pellwin::ModGlobal& g, double from,
                               double to, QSize size,
                               const std::vector<std::optional<std::pair<double, double>>>& ranges = {});

// The name of a channel's line, and its units, from the payload's table.
QString TrendLineName(const pellwin::ModGlobal& g, pellwin::Payload payload, int channel);
QString TrendUnits(const pellwin::ModGlobal& g, pellwin::Payload payload, int channel);

// Where the plot area lies in a picture of `size` with `axes` value axes
// (alternately left and right).
QRectF TrendPlotRect(QSize size, std::size_t axes);

// Draws the picture into a device of `size`.
void PaintTrendPicture(QPainter& painter, const TrendPicture& picture, QSize size);

// The picture as PNG or SVG bytes ("png", "svg"); empty for another
// format. Needs a QGuiApplication for the texts.
QByteArray TrendPictureBytes(const TrendPicture& picture, QSize size, const QString& format);
QImage RenderTrendImage(const TrendPicture& picture, QSize size);
