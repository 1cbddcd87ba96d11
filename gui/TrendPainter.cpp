/*
 * Paints a laid-out TrendScene onto any QPainter and turns it into PNG, SVG or PDF bytes.
 * TrendLineStrokes reduces pixel points to one-pixel bars and step lines, and DrawTrendStrokes
 * draws them. On a raster engine it clips them to the paintable area and writes their pixels into
 * banded images through StrokeBands; on other devices it draws plain rectangles and lines.
 * PaintTrendScene paints the frame (background, axes, guide labels, dashed guides), then every
 * line and its overlap traces clipped to the plot, then the legend. RenderTrendScene and
 * TrendSceneBytes choose the device.
 */
#include "TrendPainter.h"

#include "PictureFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#ifdef PELLWIN_SVG_PICTURES
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Each usable point is joined to the next usable one. When both share a pixel column (x within
// half a pixel), the join is a vertical bar; otherwise it is a step line. Example: (10.2, 5) and
// (10.4, 9) give a bar at x 10 covering rows 5 to 9.
TrendStrokes TrendLineStrokes(const QVector<QPointF>& points) {
    TrendStrokes s;
    s.bars.reserve(points.size() / 2 + 1);
    s.steps.reserve(points.size());
    // An index off either end or a NaN y is unusable, so NaN points split the line into separate
    // runs.
    auto usable = [&](qsizetype k) { return k >= 0 && k < points.size() && !std::isnan(points[k].y()); };
    // Far beyond any device, so that a value zoomed far off the plot still
    // makes a whole number.
    auto pixel = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e7, 1e7)); };
    for (qsizetype k = 0; k < points.size(); ++k) {
        if (!usable(k))
            continue;
        const QPointF& a = points[k];
        // Both neighbours unusable: the cross is a horizontal and a vertical bar, each
        // 2*kTrendMarkArm+1 pixels long, centred on the point's pixel.
        if (!usable(k - 1) && !usable(k + 1)) {
            // A record that joins nothing: a cross five pixels wide, where a
            // dot would hide behind its neighbours.
            const int x = pixel(a.x()), y = pixel(a.y());
            s.bars.append(QRect(x - kTrendMarkArm, y, 2 * kTrendMarkArm + 1, 1));
            s.bars.append(QRect(x, y - kTrendMarkArm, 1, 2 * kTrendMarkArm + 1));
            continue;
        }
        // The last point of a run was already joined by the step from its predecessor.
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
    // With a non-invertible transform the area is empty, so DrawStrokeBands finds an empty box and
    // draws nothing.
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    // The viewport is in device coordinates; mapping it back gives the logical rectangle the
    // strokes are tested against.
    QRect area = toLogical.mapRect(QRectF(painter.viewport())).toAlignedRect().adjusted(-1, -1, 1, 1);
    // An active clip narrows the area further, so bands are never built for clipped-out pixels.
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    return area;
}

// The part of a step from a to b inside `box`, or false when none is.
bool ClipStep(QPointF& a, QPointF& b, const QRectF& box) {
    // Parametric clipping: t runs from 0 at a to 1 at b, and each axis narrows [t0, t1]. Example:
    // a (-10, 5), b (10, 5) in box 0..20 gives enter 0.5 on x, so a becomes (0, 5).
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double lo[2] = {box.left() - a.x(), box.top() - a.y()};
    const double hi[2] = {box.right() - a.x(), box.bottom() - a.y()};
    for (int k = 0; k < 2; ++k) {
        // A step parallel to this axis lies wholly inside or wholly outside the box's span on it.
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

    // The colour is premultiplied because the bands are wrapped as ARGB32_Premultiplied images.
    StrokeBands(const TrendStrokes& strokes, QRgb color) : strokes_(strokes), color_(qPremultiply(color)) {}

    void draw(QPainter& painter, const QRect& box) {
        // Kept from band to band and line to line.
        thread_local std::vector<quint32> buffer;
        buffer.resize(static_cast<std::size_t>(box.width()) * kRows);
        pixels_ = buffer.data();
        // Bands hold at most kRows rows, and the last one may be shorter. A box 150 rows high
        // gives bands of 64, 64 and 22 rows.
        for (int top = box.top(); top <= box.bottom(); top += kRows) {
            band_ = QRect(box.left(), top, box.width(), std::min(kRows, box.bottom() - top + 1));
            // Zero is fully transparent premultiplied, so only stroke pixels cover what is already
            // painted.
            std::fill_n(pixels_, static_cast<std::size_t>(band_.width()) * static_cast<std::size_t>(band_.height()), 0u);
            for (const QRect& r : strokes_.bars)
                bar(r & band_);
            for (const QLineF& l : strokes_.steps)
                step(l.p1(), l.p2());
            // The QImage wraps the buffer without copying, so it is drawn here, before the next
            // band clears the buffer.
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
            // Filled column by column: p walks down one column, advancing by the band's width per
            // row.
            quint32* p = pixels_ + index(x, c.top());
            for (int n = c.height(); n > 0; --n, p += stride)
                *p = color;
        }
    }
    // Bresenham's line between the pixels holding a and b, within the band.
    void step(QPointF a, QPointF b) {
        // A cheap test on the rows comes first; the clip box reaches one past the band's right and
        // bottom edges so points inside the last pixel row or column are kept.
        if (std::max(a.y(), b.y()) < band_.top() || std::min(a.y(), b.y()) >= band_.bottom() + 1 ||
            !ClipStep(a, b, QRectF(band_).adjusted(0, 0, 1, 1)))
            return;
        // Flooring gives the pixel that holds each end, the same rounding the bars use.
        int x0 = static_cast<int>(std::floor(a.x())), y0 = static_cast<int>(std::floor(a.y()));
        const int x1 = static_cast<int>(std::floor(b.x())), y1 = static_cast<int>(std::floor(b.y()));
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // err starts at dx + dy with dy negative; each pass moves x, y or both one pixel until the
        // end pixel is reached.
        for (int err = dx + dy;;) {
            // A clipped end can floor to a pixel just outside the band, so each pixel is tested
            // before it is stored.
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
    // Row-major offset within the current band, relative to its top-left corner.
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - band_.top()) * static_cast<std::size_t>(band_.width()) +
               static_cast<std::size_t>(x - band_.left());
    }

    // Held by reference, so a StrokeBands must not outlive the strokes; DrawStrokeBands creates
    // and uses it in one expression.
    const TrendStrokes& strokes_;
    quint32 color_;
    QRect band_;
    quint32* pixels_ = nullptr;
};

// The strokes through a raster engine, inside `area`.
void DrawStrokeBands(QPainter& painter, const TrendStrokes& strokes, const QColor& color, const QRect& area) {
    // The bands cover only the bounding box of strokes inside the area; steps grow by a pixel to
    // cover the rounding of their ends.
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
    // Turning this off means a scaled painter places the band images without filtering their
    // pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    StrokeBands(strokes, color.rgba()).draw(painter, box);
}

} // namespace

void DrawTrendStrokes(QPainter& painter, const TrendStrokes& strokes, const QColor& color) {
    painter.save();
    // Antialiasing is off on both paths, and save and restore hand the caller's painter state back
    // unchanged.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A painter without an engine, or with a non-raster one, takes the shape path below.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
        DrawStrokeBands(painter, strokes, color, PaintableArea(painter));
        painter.restore();
        return;
    }
    // Other devices (SVG, PDF) get the strokes as shapes.
    painter.setPen(Qt::NoPen);
    // Bars are filled with no pen, so each rectangle covers exactly its own pixels.
    painter.setBrush(color);
    painter.drawRects(strokes.bars);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(strokes.steps);
    painter.restore();
}

namespace {

void PaintTimeAxis(QPainter& p, const TrendScene& scene) {
    const QRectF& plot = scene.plot;
    const QFontMetricsF fm(p.font());
    for (const TrendSceneTick& tick : scene.timeTicks) {
        const double x = scene.timeToX(tick.at);
        // A light grid line crosses the plot, then a black 4-pixel tick hangs below the frame.
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        // Centred under its tick, but moved in from the picture's edges so
        // that the first and last labels are read whole.
        double width = 0.0;
        // A label's width is its widest line plus 2 pixels.
        for (const QString& line : tick.label.split(QLatin1Char('\n')))
            width = std::max(width, std::ceil(fm.horizontalAdvance(line)) + 2.0);
        // Example: picture 800 wide, tick at x 5, label 60 wide: clamp(-25, 0, 740) puts the label
        // at 0.
        const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, scene.size.width() - width));
        const QRectF box(left, plot.bottom() + 5, width, 2.2 * fm.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, tick.label);
    }
    // The time title sits on the picture's bottom row, centred under the plot.
    p.drawText(QRectF(plot.left(), scene.size.height() - fm.height() - 3.0, plot.width(), fm.height()),
               Qt::AlignCenter, scene.timeTitle);
}

void PaintValueAxis(QPainter& p, const TrendScene& scene, std::size_t index) {
    const TrendSceneAxis& axis = scene.axes[index];
    const QRectF& plot = scene.plot;
    const QRectF band = axis.band(plot);
    const QFontMetricsF fm(p.font());
    p.setPen(Qt::black);
    p.drawLine(QPointF(axis.x, plot.top()), QPointF(axis.x, plot.bottom()));
    for (const TrendSceneTick& tick : axis.ticks) {
        const double y = scene.valueToY(index, tick.at);
        // Ticks point outward, away from the plot, on whichever side the axis is.
        p.drawLine(QPointF(axis.x, y), QPointF(axis.left ? axis.x - 4 : axis.x + 4, y));
        // Labels start kTrendTickGap from the axis line; the band is as wide
        // as the widest of them needs.
        const QRectF box = axis.left ? QRectF(band.left(), y - fm.height() / 2, axis.x - kTrendTickGap - band.left(), fm.height())
                                     : QRectF(axis.x + kTrendTickGap, y - fm.height() / 2, band.right() - axis.x - kTrendTickGap, fm.height());
        p.drawText(box, static_cast<int>((axis.left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), tick.label);
    }
    p.save();
    // The title is centred in the outer strip of the axis band; a left axis is rotated -90 so it
    // reads from the bottom up.
    p.translate(axis.left ? band.left() + 3.0 + fm.height() / 2 : band.right() - 3.0 - fm.height() / 2,
                plot.center().y());
    p.rotate(axis.left ? -90 : 90);
    p.drawText(QRectF(-plot.height() / 2, -fm.height() / 2, plot.height(), fm.height()), Qt::AlignCenter,
               axis.units.isEmpty() ? QStringLiteral("(no units)") : axis.units);
    p.restore();
}

void PaintGuides(QPainter& p, const TrendScene& scene) {
    for (std::size_t a = 0; a < scene.axes.size(); ++a)
        for (const TrendSceneGuide& guide : scene.axes[a].guides) {
            const double y = scene.valueToY(a, guide.value);
            // The clip to the plot is set by PaintTrendSceneFrame before this is called.
            p.setPen(QPen(guide.color, 1.0, Qt::DashLine));
            p.drawLine(QPointF(scene.plot.left(), y), QPointF(scene.plot.right(), y));
        }
}

// The guides' labels in their column beside the plot.
void PaintGuideLabels(QPainter& p, const TrendScene& scene) {
    for (const TrendSceneAxis& axis : scene.axes)
        for (const TrendSceneGuide& guide : axis.guides)
            if (!guide.labelBox.isEmpty()) {
                // A darker shade of the guide colour keeps the label text readable on white.
                p.setPen(guide.color.darker(170));
                p.drawText(guide.labelBox, Qt::AlignCenter, guide.label);
            }
}

} // namespace

void PaintLine(QPainter& p, const TrendScene& scene, int axisIndex, const QVector<QPointF>& points, const QColor& color) {
    const auto axis = static_cast<std::size_t>(axisIndex);
    QVector<QPointF> pixels;
    pixels.reserve(points.size());
    for (const QPointF& pt : points)
        pixels.append(QPointF(scene.timeToX(pt.x()), std::isnan(pt.y()) ? pt.y() : scene.valueToY(axis, pt.y())));
    DrawTrendStrokes(p, TrendLineStrokes(pixels), color);
}

void PaintTrendSceneOverlaps(QPainter& p, const TrendScene& scene) {
    p.save();
    // Only the overlap traces are painted, clipped to the plot like the lines in PaintTrendScene.
    p.setClipRect(scene.plot);
    for (const TrendSceneLine& line : scene.lines)
        for (const TrendSceneTrace& trace : line.overlaps)
            PaintLine(p, scene, line.axis, trace.points, trace.color);
    p.restore();
}

namespace {

} // namespace

void PaintTrendSceneFrame(QPainter& p, const TrendScene& scene) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Everything else is painted over this white fill.
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(scene.size)), Qt::white);
    p.setFont(scene.font);
    PaintTimeAxis(p, scene);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // The frame is drawn after the time grid so its edges lie over the grid lines.
    p.drawRect(scene.plot);
    for (std::size_t a = 0; a < scene.axes.size(); ++a)
        PaintValueAxis(p, scene, a);
    PaintGuideLabels(p, scene);
    // The clip applies only to the dashed guides; restore removes it before the lines are painted.
    p.setClipRect(scene.plot);
    PaintGuides(p, scene);
    p.restore();
}

void PaintTrendSceneLegend(QPainter& p, const TrendScene& scene) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(scene.font);
    for (const TrendSceneLegendEntry& e : scene.legend) {
        const double y = e.box.center().y();
        p.setPen(QPen(e.color, 2.0));
        // A 2-pixel stroke sample runs from the entry's left+2 to left+kTrendLegendStroke, and the
        // name starts 4 pixels after it.
        p.drawLine(QPointF(e.box.left() + 2, y), QPointF(e.box.left() + kTrendLegendStroke, y));
        p.setPen(Qt::black);
        p.drawText(QRectF(e.box.left() + kTrendLegendStroke + 4, e.box.top(), e.box.width(), e.box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, e.name);
    }
    p.restore();
}

void PaintTrendScene(QPainter& p, const TrendScene& scene) {
    // Frame first, lines second, legend last, so the legend lies over the lines.
    PaintTrendSceneFrame(p, scene);
    p.save();
    p.setClipRect(scene.plot);
    for (const TrendSceneLine& line : scene.lines) {
        PaintLine(p, scene, line.axis, line.points, line.color);
        for (const TrendSceneTrace& trace : line.overlaps)
            PaintLine(p, scene, line.axis, trace.points, trace.color);
    }
    p.restore();
    PaintTrendSceneLegend(p, scene);
}

QImage RenderTrendScene(const TrendScene& scene) {
    // The image is filled white before painting, in addition to the white fill the frame paints.
    QImage image(scene.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintTrendScene(p, scene);
    return image;
}

QByteArray TrendSceneBytes(const TrendScene& scene, const QString& format) {
    if (format == QLatin1String("png"))
        return PngBytes(RenderTrendScene(scene));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Used only as the document title in the SVG or PDF metadata.
    const QString title = QStringLiteral("Rudak WOD Trend");
#ifdef PELLWIN_SVG_PICTURES
    if (format == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(scene.size);
        svg.setViewBox(QRect(QPoint(0, 0), scene.size));
        svg.setTitle(title);
        QPainter p(&svg);
        PaintTrendScene(p, scene);
    } else
#endif
    if (format == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        // At 72 dpi with a page measured in points, one scene pixel becomes one point, so the
        // layout keeps its proportions.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(scene.size), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        QPainter p(&pdf);
        PaintTrendScene(p, scene);
    }
    // Any other format, or "svg" when built without PELLWIN_SVG_PICTURES, yields empty bytes.
    return bytes;
}
