// The trend picture as a scene: everything the Trend window and pellwin-cli
// trend draw, worked out once for a size and a stretch of time: the plot
// area, one value axis per units with its fitted or chosen range, ticks and
// labels, the time ticks, the legend outside the plot and each line's points.
// The window shows it and saves it, pellwin-cli saves it; TrendPainter draws
// it. Needs Qt Gui only (a QGuiApplication for the texts' widths).
#pragma once

#include "TimeZone.h"
#include "Limits.h"
#include "Trend.h"
#include "modGlobal.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The points that draw one line from its envelope: per column with records
// its minimum and maximum at the time of the column's records, a NaN point
// where the line breaks (records further apart than the gap limit), and the
// nearest records outside the view at either end when the line runs on to
// them. x is seconds since 1970, y the engineering value.
QVector<QPointF> TrendEnvelopePoints(const pellwin::TrendArchive& trend, const pellwin::TrendEnvelope& envelope);

// The lowest and highest value of the columns that hold records, or no value.
std::optional<std::pair<double, double>> TrendValueSpan(const pellwin::TrendEnvelope& envelope);

// A value range with a margin of 5 % (at least 1 for a single value).
std::pair<double, double> TrendFittedRange(double lowest, double highest);

// Colour of line i, in ticking order; they repeat after ten lines.
QColor TrendLineColor(std::size_t i);
// The shade of a line's colour for the files that overlap earlier ones.
QColor TrendOverlapColor(const QColor& line);

// The files that hold `channel` in layers: each file goes to the first layer
// whose files all end before it starts, so the files of a layer never
// overlap. One entry per layer, true for its files (indexes into `files`).
std::vector<std::vector<bool>> TrendFileLayers(const std::vector<pellwin::TrendFile>& files, int channel);

// A time axis label at t (seconds since 1970) for ticks `step` seconds
// apart: whole days as the date, whole minutes or seconds with the date
// under them; in the clock time of `zone`.
QString TrendTimeLabel(double t, double step, pellwin::TimeZoneChoice zone = pellwin::TimeZoneChoice::Utc);

// The name of a channel's line, and its units, from the payload's table.
QString TrendLineName(const pellwin::ModGlobal& g, pellwin::Payload payload, int channel);
QString TrendUnits(const pellwin::ModGlobal& g, pellwin::Payload payload, int channel);

// From an axis line to its labels (a tick mark and a gap), and the length
// of a legend entry's sample stroke, in pixels.
inline constexpr double kTrendTickGap = 7.0;
inline constexpr double kTrendLegendStroke = 22.0;

// The font of every text of the picture: the desktop's font at 8 points.
QFont TrendSceneFont();

struct TrendSceneTick {
    double at = 0.0;       // seconds since 1970, or a value of the axis
    QString label;
};

// A dashed horizontal line across the plot at a value of one axis (a limit,
// a reference level), with an optional label at its right end (in a darker
// shade of its colour, so that a yellow one still reads on white).
// Labels stand in a column right of the plot and its axes, each as near its
// line's height as the others allow, so that none covers another or the
// data; a label whose line lies outside the axis's range is not shown.
struct TrendSceneGuide {
    double value = 0.0;
    QColor color;
    QString label;
    QRectF labelBox; // where the label is drawn; empty: not shown
};

struct TrendSceneAxis {
    QString units;
    double lower = 0.0;
    double upper = 1.0;
    bool left = true;      // axes alternate: left, right, left, ...
    double x = 0.0;        // where the axis line runs
    double width = 0.0;    // its band beside the plot: tick marks, labels, title
    std::vector<TrendSceneTick> ticks;
    std::vector<TrendSceneGuide> guides;
    // The band of the picture that the axis's labels and title take.
    QRectF band(const QRectF& plot) const {
        return left ? QRectF(x - width, plot.top(), width, plot.height()) : QRectF(x, plot.top(), width, plot.height());
    }
};

// The records of the files of a line that overlap files drawn before, in a
// lighter shade of the line's colour, so that two files covering the same
// minutes stay two lines.
struct TrendSceneTrace {
    QColor color;
    QVector<QPointF> points;
};

struct TrendSceneLine {
    int channel = 0;
    QString name;          // "17 BATT TEMP [DEG C]"
    QColor color;
    int axis = 0;          // index into axes
    QVector<QPointF> points; // the files that overlap no earlier one
    std::vector<TrendSceneTrace> overlaps;
};

// One entry of the legend: its line's sample stroke and name.
struct TrendSceneLegendEntry {
    QRectF box;
    QString name;
    QColor color;
};

struct TrendScene {
    QSize size;
    QFont font;
    QRectF plot;           // the plot area, in the picture's pixels
    double from = 0.0;     // seconds since 1970, UTC
    double to = 1.0;
    double timeStep = 0.0; // seconds between time ticks
    std::vector<TrendSceneTick> timeTicks; // none without records
    QString timeTitle = QStringLiteral("Time (UTC)"); // the time axis's title, naming the zone
    std::vector<TrendSceneAxis> axes;
    std::vector<TrendSceneLine> lines;
    std::vector<TrendSceneLegendEntry> legend; // above the plot; none without lines

    // Pixel of a time, and of a value of axis `axis`.
    double timeToX(double seconds) const;
    double valueToY(std::size_t axis, double value) const;
    // The axis whose band holds `point`, or -1.
    int axisAt(QPointF point) const;
};

struct TrendSceneRequest {
    double from = 0.0;
    double to = 1.0;
    QSize size{1000, 500};
    pellwin::TimeZoneChoice zone = pellwin::TimeZoneChoice::Utc; // of the time labels
    // A range for an axis (by its index, in the order the lines first use
    // the units); an axis without one is fitted to its lines' visible values.
    std::vector<std::optional<std::pair<double, double>>> ranges;
    // Limits whose lines to draw: each line's channel with limits gets a
    // guide on its axis for each limit it has, yellow and red. None: no
    // limit lines. The axes are fitted to the values, not to the limits.
    const pellwin::LimitsTable* limits = nullptr;
};

// The scene of the archive's chosen channels.
// The guides of a channel's limits: yellow lines at its yellow limits, red
// ones at its red limits, each labelled with the channel number.
std::vector<TrendSceneGuide> TrendLimitGuides(const pellwin::ChannelLimits& limits, int channel);

TrendScene BuildTrendScene(const pellwin::TrendArchive& trend, const pellwin::ModGlobal& g,
                           const TrendSceneRequest& request);
