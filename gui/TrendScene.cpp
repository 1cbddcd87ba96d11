#include "TrendScene.h"

#include "LimitLook.h"
#include "SideBySide.h"
#include "TextForms.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace pellwin;

namespace {

// A column made of one record, for the nearest records outside the view.
TrendColumn SampleColumn(const TrendArchive& trend, const TrendSample& s) {
    return TrendColumn{1, s.value, s.value, s.seconds, s.seconds, trend.files()[s.file].interval};
}

// Time steps that give whole seconds, minutes, hours and days.
// "+02:00" for an offset of two hours east of UTC.
QString OffsetText(double offset) {
    const auto minutes = static_cast<int>(std::lround(std::fabs(offset) / 60.0));
    return QStringLiteral("%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

double TimeStep(double span, double wanted) {
    static constexpr std::array<double, 22> steps{1,     2,     5,     10,    15,     30,     60,     120,
                                                  300,   600,   900,   1800,  3600,   7200,   10800,  21600,
                                                  43200, 86400, 172800, 604800, 1209600, 2592000};
    for (double s : steps)
        if (span / s <= wanted)
            return s;
    return std::ceil(span / wanted / 2592000.0) * 2592000.0;
}

// 1, 2 or 5 times a power of ten, giving at most `wanted` steps over span.
double ValueStep(double span, double wanted) {
    if (!(span > 0))
        return 1.0;
    const double raw = span / wanted;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p)
            return m * p;
    return 10.0 * p;
}

QString NumberLabel(double v, double step) {
    if (std::fabs(v) < step * 1e-9)
        v = 0.0;
    return QString::fromStdString(GeneralNumberText(v, 7));
}


// The picture's margins and gaps, in pixels.
constexpr double kMargin = 8.0;
constexpr double kTickLength = 4.0;
constexpr double kGap = 3.0;

// The band beside the plot that an axis with these labels needs: tick marks,
// the widest label, the rotated title.
double AxisWidth(const QFontMetricsF& fm, const std::vector<TrendSceneTick>& ticks) {
    double widest = 0.0;
    for (const TrendSceneTick& t : ticks)
        widest = std::max(widest, fm.horizontalAdvance(t.label));
    return std::ceil(kTrendTickGap + widest + 2 * kGap + fm.height() + kGap);
}

std::vector<TrendSceneTick> ValueTicks(double lower, double upper, double height) {
    std::vector<TrendSceneTick> ticks;
    const double span = upper - lower;
    if (!(span > 0) || !std::isfinite(span))
        return ticks;
    const double step = ValueStep(span, std::max(2.0, height / 45.0));
    for (double v = std::ceil(lower / step) * step; v <= upper + step * 1e-9; v += step)
        ticks.push_back({v, NumberLabel(v, step)});
    return ticks;
}

// The legend's entries in rows across the picture, above the plot; the
// height they take.
double LayOutLegend(TrendScene& scene, const QFontMetricsF& fm) {
    const double rowHeight = std::ceil(fm.height()) + 2.0;
    const double right = scene.size.width() - kMargin;
    double x = kMargin, y = kMargin;
    for (const TrendSceneLine& line : scene.lines) {
        const double width = kTrendLegendStroke + 4.0 + std::ceil(fm.horizontalAdvance(line.name)) + 14.0;
        if (x > kMargin && x + width > right) {
            x = kMargin;
            y += rowHeight;
        }
        scene.legend.push_back({QRectF(x, y, width, rowHeight), line.name, line.color});
        x += width;
    }
    return scene.lines.empty() ? 0.0 : y + rowHeight - kMargin + kGap;
}

// An axis fitted to its values keeps each of its limit lines off the
// frame: a limit at (or a hair inside) an end of the range would be drawn
// on the frame's line and not be seen, so the range grows past it.
std::pair<double, double> KeepGuidesOffFrame(std::pair<double, double> r, const std::vector<TrendSceneGuide>& guides) {
    const double span = r.second - r.first;
    if (!(span > 0))
        return r;
    const double closeBy = span * 0.01, pad = span * 0.04;
    for (const TrendSceneGuide& guide : guides) {
        if (std::fabs(guide.value - r.first) <= closeBy)
            r.first = std::min(r.first, guide.value - pad);
        if (std::fabs(guide.value - r.second) <= closeBy)
            r.second = std::max(r.second, guide.value + pad);
    }
    return r;
}

// The width of the column of limit labels (none without labels).
double GuideLabelWidth(const TrendScene& scene, const QFontMetricsF& fm) {
    double widest = 0.0;
    for (const TrendSceneAxis& axis : scene.axes)
        for (const TrendSceneGuide& guide : axis.guides)
            if (!guide.label.isEmpty())
                widest = std::max(widest, fm.horizontalAdvance(guide.label));
    return widest > 0 ? std::ceil(widest + 2 * kGap) : 0.0;
}

// Places the labels of the guides in the column at `x`: each centred on its
// line where it can be, pushed down past the one above it, then up from the
// plot's bottom, all within the plot's height; a label that still finds no
// room is left out.
void PlaceGuideLabels(TrendScene& scene, double x, double width, double rowHeight) {
    std::vector<TrendSceneGuide*> placed;
    for (std::size_t a = 0; a < scene.axes.size(); ++a)
        for (TrendSceneGuide& guide : scene.axes[a].guides) {
            const double y = scene.valueToY(a, guide.value);
            if (guide.label.isEmpty() || !(y >= scene.plot.top() - 0.5 && y <= scene.plot.bottom() + 0.5))
                continue;
            guide.labelBox = QRectF(x, y - rowHeight / 2, width, rowHeight);
            placed.push_back(&guide);
        }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto* a, const auto* b) { return a->labelBox.top() < b->labelBox.top(); });
    double below = scene.plot.top(); // the lowest edge so far
    for (TrendSceneGuide* g : placed) {
        g->labelBox.moveTop(std::max(g->labelBox.top(), below));
        below = g->labelBox.bottom() + 1.0;
    }
    double above = scene.plot.bottom();
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        QRectF& box = (*it)->labelBox;
        box.moveBottom(std::min(box.bottom(), above));
        above = box.top() - 1.0;
        if (box.top() < scene.plot.top() - 0.01)
            box = QRectF();
    }
}

// The layout: the legend above, two rows of time labels and the title
// below, each value axis as wide as its widest label needs, and the column
// of limit labels at the right. Without data, no legend.
void LayOutPlot(TrendScene& scene, const QFontMetricsF& fm, bool withLegend) {
    const double top = std::ceil(kMargin + (withLegend ? LayOutLegend(scene, fm) : 0.0));
    const double bottom = std::ceil(kTickLength + kGap + 3 * fm.height() + kGap);
    const double height = std::max(10.0, scene.size.height() - top - bottom);
    double leftWidth = 0.0, rightWidth = 0.0;
    for (TrendSceneAxis& axis : scene.axes) {
        axis.ticks = ValueTicks(axis.lower, axis.upper, height);
        axis.width = AxisWidth(fm, axis.ticks);
        (axis.left ? leftWidth : rightWidth) += axis.width;
    }
    const double left = std::max(leftWidth, 2 * kMargin);
    const double labels = GuideLabelWidth(scene, fm);
    const double right = std::max(rightWidth + labels, 2 * kMargin);
    scene.plot = QRectF(left, top, std::max(10.0, scene.size.width() - left - right), height);
    double leftX = scene.plot.left(), rightX = scene.plot.right();
    for (TrendSceneAxis& axis : scene.axes) {
        axis.x = axis.left ? leftX : rightX;
        (axis.left ? leftX : rightX) += axis.left ? -axis.width : axis.width;
    }
    if (labels > 0)
        PlaceGuideLabels(scene, rightX, labels, std::ceil(fm.height()));
}

} // namespace

QFont TrendSceneFont() {
    QFont font = QGuiApplication::font();
    // In pixels, so that every device (screen, image, SVG) gives the same
    // layout whatever its resolution.
    font.setPixelSize(11);
    return font;
}

double TrendScene::timeToX(double seconds) const {
    return plot.left() + (seconds - from) / (to - from) * plot.width();
}

double TrendScene::valueToY(std::size_t axis, double value) const {
    const TrendSceneAxis& a = axes[axis];
    return plot.bottom() - (value - a.lower) / (a.upper - a.lower) * plot.height();
}

int TrendScene::axisAt(QPointF point) const {
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].band(plot).contains(point))
            return static_cast<int>(i);
    return -1;
}

TrendScene BuildTrendScene(const TrendArchive& trend, const ModGlobal& g, const TrendSceneRequest& request) {
    TrendScene scene;
    scene.size = request.size;
    scene.font = TrendSceneFont();
    scene.from = request.from;
    scene.to = request.to > request.from ? request.to : request.from + 1.0;
    const QFontMetricsF fm(scene.font);

    // Axes by units, in the order the lines first use them, and the lines.
    const std::vector<int>& channels = trend.channels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const QString units = TrendUnits(g, trend.payload(), channels[i]);
        auto it = std::find_if(scene.axes.begin(), scene.axes.end(), [&](const auto& a) { return a.units == units; });
        if (it == scene.axes.end()) {
            it = scene.axes.insert(scene.axes.end(), TrendSceneAxis{});
            it->units = units;
            it->left = scene.axes.size() % 2 == 1;
        }
        scene.lines.push_back({channels[i], TrendLineName(g, trend.payload(), channels[i]), TrendLineColor(i),
                               static_cast<int>(it - scene.axes.begin()), {}, {}});
    }

    // The limit lines of each line's channel, on its axis.
    if (request.limits)
        for (const TrendSceneLine& line : scene.lines)
            if (const ChannelLimits* limits = request.limits->find(trend.payload(), line.channel)) {
                auto& guides = scene.axes[static_cast<std::size_t>(line.axis)].guides;
                for (TrendSceneGuide& guide : TrendLimitGuides(*limits, line.channel))
                    guides.push_back(std::move(guide));
            }

    // Each axis's range: the one asked for, or fitted to the visible values
    // (the same whatever the number of columns).
    const TrendView whole{scene.from, scene.to, 1};
    std::vector<std::optional<std::pair<double, double>>> spans(scene.axes.size());
    for (std::size_t i = 0; i < scene.lines.size(); ++i) {
        auto& span = spans[static_cast<std::size_t>(scene.lines[i].axis)];
        if (const auto s = TrendValueSpan(trend.envelope(i, whole)))
            span = span ? std::make_pair(std::min(span->first, s->first), std::max(span->second, s->second)) : *s;
    }
    for (std::size_t a = 0; a < scene.axes.size(); ++a) {
        std::pair<double, double> r{0.0, 1.0};
        if (a < request.ranges.size() && request.ranges[a])
            r = *request.ranges[a];
        else if (spans[a])
            r = KeepGuidesOffFrame(TrendFittedRange(spans[a]->first, spans[a]->second), scene.axes[a].guides);
        scene.axes[a].lower = r.first;
        scene.axes[a].upper = r.second;
    }

    LayOutPlot(scene, fm, !trend.files().empty());

    // Time ticks, where there are records to put in time.
    if (trend.timeSpan()) {
        scene.timeStep = TimeStep(scene.to - scene.from, std::max(2.0, scene.plot.width() / 110.0));
        // Ticks at whole steps of the zone's clock (midnight, the hour).
        const auto offsetAt = [&](double t) {
            return static_cast<double>(ZoneOffsetSeconds(request.zone, static_cast<std::int64_t>(std::floor(t))));
        };
        const double offset = offsetAt(scene.from);
        for (double t = std::ceil((scene.from + offset) / scene.timeStep) * scene.timeStep - offset; t <= scene.to;
             t += scene.timeStep)
            scene.timeTicks.push_back({t, TrendTimeLabel(t, scene.timeStep, request.zone)});
        if (request.zone == TimeZoneChoice::Local)
            scene.timeTitle = offset == offsetAt(scene.to)
                                  ? QStringLiteral("Time (local, UTC%1)").arg(OffsetText(offset))
                                  : QStringLiteral("Time (local)");
    }

    // The lines, one minimum and maximum per pixel column of the plot.
    // Files that overlap earlier ones draw their own traces.
    const TrendView view{scene.from, scene.to, std::max(1, static_cast<int>(scene.plot.width()))};
    const auto trace = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            TrendSceneLine& line = scene.lines[i];
            const auto layers = TrendFileLayers(trend.files(), line.channel);
            if (layers.size() < 2) {
                line.points = TrendEnvelopePoints(trend, trend.envelope(i, view));
                continue;
            }
            line.points = TrendEnvelopePoints(trend, trend.envelope(i, view, &layers[0]));
            for (std::size_t k = 1; k < layers.size(); ++k)
                line.overlaps.push_back(
                    {TrendOverlapColor(line.color), TrendEnvelopePoints(trend, trend.envelope(i, view, &layers[k]))});
        }
    };
    // Each line only reads the archive and writes its own points: with
    // several lines, half of them are traced on a second thread.
    const std::size_t half = scene.lines.size() / 2;
    RunSideBySide(half > 0, [&] { trace(0, half); }, [&] { trace(half, scene.lines.size()); });
    return scene;
}

std::vector<TrendSceneGuide> TrendLimitGuides(const ChannelLimits& limits, int channel) {
    std::vector<TrendSceneGuide> guides;
    const QString label = QString::fromStdString(ChannelText(channel));
    for (const LimitState state : {LimitState::YellowLow, LimitState::YellowHigh, LimitState::RedLow, LimitState::RedHigh})
        if (const auto value = CrossedLimit(limits, state))
            guides.push_back({static_cast<double>(*value), LimitColor(state), label, {}});
    return guides;
}

QVector<QPointF> TrendEnvelopePoints(const TrendArchive& trend, const TrendEnvelope& envelope) {
    QVector<QPointF> points;
    points.reserve(static_cast<qsizetype>(envelope.columns.size() * 2 + 8));
    std::optional<TrendColumn> previous;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto add = [&](const TrendColumn& col) {
        const double x = (static_cast<double>(col.firstSeconds) + static_cast<double>(col.lastSeconds)) / 2.0;
        if (previous && !TrendColumnsJoin(*previous, col))
            points.append(QPointF((static_cast<double>(previous->lastSeconds) + x) / 2.0, nan));
        // The column's nearer end first, so that the line runs on from the
        // last point with the shortest stroke: on dense data that halves the
        // pixels drawn, and the column still shows its whole range.
        double first = static_cast<double>(col.min), second = static_cast<double>(col.max);
        if (!points.isEmpty() && !std::isnan(points.back().y()) &&
            std::fabs(points.back().y() - second) < std::fabs(points.back().y() - first))
            std::swap(first, second);
        points.append(QPointF(x, first));
        if (col.max != col.min)
            points.append(QPointF(x, second));
        previous = col;
    };
    if (envelope.before)
        add(SampleColumn(trend, *envelope.before));
    for (const TrendColumn& col : envelope.columns)
        if (col.count)
            add(col);
    if (envelope.after)
        add(SampleColumn(trend, *envelope.after));
    return points;
}

std::optional<std::pair<double, double>> TrendValueSpan(const TrendEnvelope& envelope) {
    std::optional<std::pair<double, double>> span;
    for (const TrendColumn& col : envelope.columns) {
        if (!col.count)
            continue;
        if (!span)
            span = std::make_pair(static_cast<double>(col.min), static_cast<double>(col.max));
        span->first = std::min(span->first, static_cast<double>(col.min));
        span->second = std::max(span->second, static_cast<double>(col.max));
    }
    return span;
}

std::pair<double, double> TrendFittedRange(double lowest, double highest) {
    const double span = highest - lowest;
    const double pad = span > 0 ? span * 0.05 : std::max(1.0, std::fabs(lowest) * 0.05);
    return {lowest - pad, highest + pad};
}

QString TrendTimeLabel(double t, double step, TimeZoneChoice zone) {
    // The zone's clock time, written as UTC is.
    const double clock = t + static_cast<double>(ZoneOffsetSeconds(zone, static_cast<std::int64_t>(std::floor(t))));
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(clock * 1000.0)), Qt::UTC);
    if (step >= 86400.0)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    if (step >= 60.0)
        return d.toString(QStringLiteral("HH:mm\nyyyy-MM-dd"));
    return d.toString(QStringLiteral("HH:mm:ss\nyyyy-MM-dd"));
}

QColor TrendLineColor(std::size_t i) {
    static const QColor colors[] = {{0, 0, 255},   {200, 0, 0},   {0, 128, 0},   {192, 0, 192}, {0, 0, 0},
                                    {230, 120, 0}, {0, 150, 160}, {120, 70, 20}, {90, 90, 200}, {128, 128, 0}};
    return colors[i % std::size(colors)];
}

QColor TrendOverlapColor(const QColor& line) {
    // Half way to white: plainly the same hue, plainly another trace.
    return QColor((line.red() + 255) / 2, (line.green() + 255) / 2, (line.blue() + 255) / 2);
}

std::vector<std::vector<bool>> TrendFileLayers(const std::vector<TrendFile>& files, int channel) {
    std::vector<std::vector<bool>> layers;
    std::vector<std::int64_t> ends; // the last record time of each layer
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (files[f].positionOf(channel) < 0 || files[f].recordCount == 0)
            continue;
        std::size_t k = 0;
        while (k < ends.size() && ends[k] >= files[f].startSeconds)
            ++k;
        if (k == ends.size()) {
            layers.emplace_back(files.size(), false);
            ends.push_back(0);
        }
        layers[k][f] = true;
        ends[k] = files[f].lastSeconds();
    }
    return layers;
}

QString TrendLineName(const ModGlobal& g, Payload payload, int channel) {
    const CoeffRec* c = g.coefficient(payload, channel);
    return QString::fromStdString(ChannelText(channel) + " " + (c ? c->Desc : std::string())) +
           QStringLiteral(" [") + TrendUnits(g, payload, channel) + QLatin1Char(']');
}

QString TrendUnits(const ModGlobal& g, Payload payload, int channel) {
    const CoeffRec* c = g.coefficient(payload, channel);
    return c ? QString::fromStdString(c->Units).trimmed() : QString();
}
