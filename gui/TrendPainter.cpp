#include "TrendPainter.h"

#include "PictureFile.h"

#include "TextForms.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace pellwin;

namespace {

constexpr double kAxisWidth = 62.0;   // room for one value axis's labels and title
constexpr double kTop = 12.0;
constexpr double kBottom = 44.0;      // two lines of time labels and the axis title

// A column made of one record, for the nearest records outside the view.
TrendColumn SampleColumn(const TrendArchive& trend, const TrendSample& s) {
    return TrendColumn{1, s.value, s.value, s.seconds, s.seconds, trend.files()[s.file].interval};
}

// Time steps that give whole seconds, minutes, hours and days.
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

void PaintTimeAxis(QPainter& p, const TrendPicture& pic, const QRectF& plot) {
    const double span = pic.to - pic.from;
    if (!(span > 0))
        return;
    const double step = TimeStep(span, std::max(2.0, plot.width() / 110.0));
    const QFontMetricsF fm(p.font());
    for (double t = std::ceil(pic.from / step) * step; t <= pic.to; t += step) {
        const double x = plot.left() + (t - pic.from) / span * plot.width();
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        const QRectF box(x - 60, plot.bottom() + 5, 120, 2.2 * fm.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, TrendTimeLabel(t, step));
    }
}

void PaintValueAxis(QPainter& p, const TrendPictureAxis& axis, std::size_t index, const QRectF& plot) {
    const bool left = index % 2 == 0;
    const double offset = static_cast<double>(index / 2) * kAxisWidth;
    const double x = left ? plot.left() - offset : plot.right() + offset;
    const double span = axis.upper - axis.lower;
    p.setPen(Qt::black);
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    const QFontMetricsF fm(p.font());
    if (span > 0) {
        const double step = ValueStep(span, std::max(2.0, plot.height() / 45.0));
        for (double v = std::ceil(axis.lower / step) * step; v <= axis.upper + step * 1e-9; v += step) {
            const double y = plot.bottom() - (v - axis.lower) / span * plot.height();
            p.drawLine(QPointF(x, y), QPointF(left ? x - 4 : x + 4, y));
            const QRectF box = left ? QRectF(x - kAxisWidth + 14, y - fm.height() / 2, kAxisWidth - 20, fm.height())
                                    : QRectF(x + 6, y - fm.height() / 2, kAxisWidth - 20, fm.height());
            p.drawText(box, static_cast<int>((left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), NumberLabel(v, step));
        }
    }
    p.save();
    p.translate(left ? x - kAxisWidth + 8 : x + kAxisWidth - 8, plot.center().y());
    p.rotate(left ? -90 : 90);
    p.drawText(QRectF(-plot.height() / 2, -fm.height() / 2, plot.height(), fm.height()), Qt::AlignCenter,
               axis.units.isEmpty() ? QStringLiteral("(no units)") : axis.units);
    p.restore();
}

void PaintLine(QPainter& p, const TrendPicture& pic, const TrendPictureLine& line, const QRectF& plot) {
    const TrendPictureAxis& axis = pic.axes[static_cast<std::size_t>(line.axis)];
    const double xSpan = pic.to - pic.from;
    const double ySpan = axis.upper - axis.lower;
    if (!(xSpan > 0) || !(ySpan > 0))
        return;
    QVector<QPointF> pixels;
    pixels.reserve(line.points.size());
    for (const QPointF& pt : line.points)
        pixels.append(QPointF(plot.left() + (pt.x() - pic.from) / xSpan * plot.width(),
                              std::isnan(pt.y()) ? pt.y() : plot.bottom() - (pt.y() - axis.lower) / ySpan * plot.height()));
    DrawTrendStrokes(p, TrendLineStrokes(pixels), line.color);
}

void PaintLegend(QPainter& p, const TrendPicture& pic, const QRectF& plot) {
    if (pic.lines.empty())
        return;
    const QFontMetricsF fm(p.font());
    double width = 0;
    for (const TrendPictureLine& l : pic.lines)
        width = std::max(width, fm.horizontalAdvance(l.name));
    const double rowH = fm.height() + 2;
    const QRectF box(plot.right() - width - 44, plot.top() + 6, width + 38,
                     rowH * static_cast<double>(pic.lines.size()) + 8);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(box);
    for (std::size_t i = 0; i < pic.lines.size(); ++i) {
        const double y = box.top() + 4 + rowH * static_cast<double>(i) + rowH / 2;
        p.setPen(QPen(pic.lines[i].color, 2.0));
        p.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 26, y));
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left() + 32, y - rowH / 2, width + 4, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                   pic.lines[i].name);
    }
}

} // namespace

TrendStrokes TrendLineStrokes(const QVector<QPointF>& points) {
    TrendStrokes s;
    s.bars.reserve(points.size() / 2 + 1);
    s.steps.reserve(points.size());
    auto usable = [&](qsizetype k) { return k >= 0 && k < points.size() && !std::isnan(points[k].y()); };
    // Far beyond any device, so that a value zoomed far off the plot still
    // makes a whole number.
    auto pixel = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e7, 1e7)); };
    for (qsizetype k = 0; k < points.size(); ++k) {
        if (!usable(k))
            continue;
        const QPointF& a = points[k];
        if (!usable(k - 1) && !usable(k + 1)) {
            s.bars.append(QRect(pixel(a.x()), pixel(a.y()), 1, 1));
            continue;
        }
        if (!usable(k + 1))
            continue;
        const QPointF& b = points[k + 1];
        if (std::fabs(a.x() - b.x()) < 0.5) {
            const int top = pixel(std::min(a.y(), b.y()));
            const int bottom = pixel(std::max(a.y(), b.y()));
            s.bars.append(QRect(pixel(a.x()), top, 1, bottom - top + 1));
        } else {
            s.steps.append(QLineF(a, b));
        }
    }
    return s;
}

namespace {

// The part of the painter's device that can be painted, in its logical
// coordinates, with a margin against rounding at the edges.
QRect PaintableArea(const QPainter& painter) {
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    QRect area = toLogical.mapRect(QRectF(painter.viewport())).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    return area;
}

// The part of a step from a to b inside `box`, or false when none is.
bool ClipStep(QPointF& a, QPointF& b, const QRectF& box) {
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double lo[2] = {box.left() - a.x(), box.top() - a.y()};
    const double hi[2] = {box.right() - a.x(), box.bottom() - a.y()};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (lo[k] > 0.0 || hi[k] < 0.0)
                return false;
            continue;
        }
        double enter = lo[k] / d[k], leave = hi[k] / d[k];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    if (t0 > t1)
        return false;
    const QPointF from = a;
    a = from + QPointF(d[0], d[1]) * t0;
    b = from + QPointF(d[0], d[1]) * t1;
    return true;
}

// Strokes of one colour through a raster engine, band by band of rows: the
// pixels of a band are written straight into a transparent image, which is
// then drawn at once. Each bar costs one store per pixel, where the engine
// would fill it row by row, and a band stays in the cache from its clearing
// to its drawing.
class StrokeBands {
public:
    static constexpr int kRows = 64;

    StrokeBands(const TrendStrokes& strokes, QRgb color) : strokes_(strokes), color_(qPremultiply(color)) {}

    void draw(QPainter& painter, const QRect& box) {
        // Kept from band to band and line to line.
        thread_local std::vector<quint32> buffer;
        buffer.resize(static_cast<std::size_t>(box.width()) * kRows);
        pixels_ = buffer.data();
        for (int top = box.top(); top <= box.bottom(); top += kRows) {
            band_ = QRect(box.left(), top, box.width(), std::min(kRows, box.bottom() - top + 1));
            std::fill_n(pixels_, static_cast<std::size_t>(band_.width()) * static_cast<std::size_t>(band_.height()), 0u);
            for (const QRect& r : strokes_.bars)
                bar(r & band_);
            for (const QLineF& l : strokes_.steps)
                step(l.p1(), l.p2());
            painter.drawImage(band_.topLeft(), QImage(reinterpret_cast<const uchar*>(pixels_), band_.width(),
                                                      band_.height(), static_cast<qsizetype>(band_.width()) * 4,
                                                      QImage::Format_ARGB32_Premultiplied));
        }
    }

private:
    void bar(const QRect& c) {
        const auto stride = static_cast<std::ptrdiff_t>(band_.width());
        const quint32 color = color_; // held in a register: the stores cannot change it
        for (int x = c.left(); x <= c.right(); ++x) {
            quint32* p = pixels_ + index(x, c.top());
            for (int n = c.height(); n > 0; --n, p += stride)
                *p = color;
        }
    }
    // Bresenham's line between the pixels holding a and b, within the band.
    void step(QPointF a, QPointF b) {
        if (std::max(a.y(), b.y()) < band_.top() || std::min(a.y(), b.y()) >= band_.bottom() + 1 ||
            !ClipStep(a, b, QRectF(band_).adjusted(0, 0, 1, 1)))
            return;
        int x0 = static_cast<int>(std::floor(a.x())), y0 = static_cast<int>(std::floor(a.y()));
        const int x1 = static_cast<int>(std::floor(b.x())), y1 = static_cast<int>(std::floor(b.y()));
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            if (band_.contains(x0, y0))
                pixels_[index(x0, y0)] = color_;
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - band_.top()) * static_cast<std::size_t>(band_.width()) +
               static_cast<std::size_t>(x - band_.left());
    }

    const TrendStrokes& strokes_;
    quint32 color_;
    QRect band_;
    quint32* pixels_ = nullptr;
};

// The strokes through a raster engine, inside `area`.
void DrawStrokeBands(QPainter& painter, const TrendStrokes& strokes, const QColor& color, const QRect& area) {
    QRect box;
    for (const QRect& r : strokes.bars)
        box |= r & area;
    for (const QLineF& l : strokes.steps) {
        QPointF a = l.p1(), b = l.p2();
        if (ClipStep(a, b, QRectF(area)))
            box |= QRectF(a, b).normalized().toAlignedRect().adjusted(-1, -1, 1, 1) & area;
    }
    if (box.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    StrokeBands(strokes, color.rgba()).draw(painter, box);
}

} // namespace

void DrawTrendStrokes(QPainter& painter, const TrendStrokes& strokes, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
        DrawStrokeBands(painter, strokes, color, PaintableArea(painter));
        painter.restore();
        return;
    }
    // Other devices (SVG, PDF) get the strokes as shapes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(strokes.bars);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(strokes.steps);
    painter.restore();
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

QString TrendTimeLabel(double t, double step) {
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(t * 1000.0)), Qt::UTC);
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

QString TrendLineName(const ModGlobal& g, Payload payload, int channel) {
    const CoeffRec* c = g.coefficient(payload, channel);
    return QString::fromStdString(ChannelText(channel) + " " + (c ? c->Desc : std::string())) +
           QStringLiteral(" [") + TrendUnits(g, payload, channel) + QLatin1Char(']');
}

QString TrendUnits(const ModGlobal& g, Payload payload, int channel) {
    const CoeffRec* c = g.coefficient(payload, channel);
    return c ? QString::fromStdString(c->Units).trimmed() : QString();
}

QRectF TrendPlotRect(QSize size, std::size_t axes) {
    const double left = static_cast<double>((std::max<std::size_t>(axes, 1) + 1) / 2) * kAxisWidth;
    const double right = static_cast<double>(axes / 2) * kAxisWidth + 12.0;
    return QRectF(left, kTop, std::max(10.0, size.width() - left - right),
                  std::max(10.0, size.height() - kTop - kBottom));
}

TrendPicture BuildTrendPicture(const TrendArchive& trend, const ModGlobal& g, double from, double to, QSize size,
                               const std::vector<std::optional<std::pair<double, double>>>& ranges) {
    TrendPicture pic;
    pic.from = from;
    pic.to = to;
    const std::vector<int>& channels = trend.channels();
    std::vector<int> axisOf;
    for (int channel : channels) {
        const QString units = TrendUnits(g, trend.payload(), channel);
        auto it = std::find_if(pic.axes.begin(), pic.axes.end(), [&](const auto& a) { return a.units == units; });
        if (it == pic.axes.end())
            it = pic.axes.insert(pic.axes.end(), TrendPictureAxis{units, 0.0, 1.0});
        axisOf.push_back(static_cast<int>(it - pic.axes.begin()));
    }
    const QRectF plot = TrendPlotRect(size, pic.axes.size());
    const TrendView view{from, to, std::max(1, static_cast<int>(plot.width()))};
    std::vector<std::optional<std::pair<double, double>>> spans(pic.axes.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const TrendEnvelope envelope = trend.envelope(i, view);
        pic.lines.push_back({TrendLineName(g, trend.payload(), channels[i]), TrendLineColor(i), axisOf[i],
                             TrendEnvelopePoints(trend, envelope)});
        auto& span = spans[static_cast<std::size_t>(axisOf[i])];
        if (const auto s = TrendValueSpan(envelope))
            span = span ? std::make_pair(std::min(span->first, s->first), std::max(span->second, s->second)) : *s;
    }
    for (std::size_t a = 0; a < pic.axes.size(); ++a) {
        std::pair<double, double> r{0.0, 1.0};
        if (a < ranges.size() && ranges[a])
            r = *ranges[a];
        else if (spans[a])
            r = TrendFittedRange(spans[a]->first, spans[a]->second);
        pic.axes[a].lower = r.first;
        pic.axes[a].upper = r.second;
    }
    return pic;
}

void PaintTrendPicture(QPainter& p, const TrendPicture& pic, QSize size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRectF(0, 0, size.width(), size.height()), Qt::white);
    QFont font = p.font();
    font.setPointSizeF(8.0);
    p.setFont(font);
    const QRectF plot = TrendPlotRect(size, pic.axes.size());
    PaintTimeAxis(p, pic, plot);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    for (std::size_t a = 0; a < pic.axes.size(); ++a)
        PaintValueAxis(p, pic.axes[a], a, plot);
    p.setClipRect(plot);
    for (const TrendPictureLine& line : pic.lines)
        PaintLine(p, pic, line, plot);
    p.setClipping(false);
    PaintLegend(p, pic, plot);
    p.drawText(QRectF(plot.left(), size.height() - 16.0, plot.width(), 14.0), Qt::AlignCenter,
               QStringLiteral("Time (UTC)"));
    p.restore();
}

QImage RenderTrendImage(const TrendPicture& picture, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintTrendPicture(p, picture, size);
    return image;
}

QByteArray TrendPictureBytes(const TrendPicture& picture, QSize size, const QString& format) {
    if (format == QLatin1String("png"))
        return PngBytes(RenderTrendImage(picture, size));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Rudak WOD Trend"));
        QPainter p(&svg);
        PaintTrendPicture(p, picture, size);
    }
    return bytes;
}
