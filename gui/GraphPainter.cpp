/*
 * Turns a GraphModel into pixels. GraphPlotTransform scales model coordinates onto a plot
 * rectangle, and PaintGraphLines draws the segments through it in runs of one colour.
 * PaintGraphGrid and the two label-position helpers place grid lines and labels at quarter
 * fractions of the plot. RenderGraphImage sizes its margins from font metrics, then draws the
 * frame, grid, ticks, labels and captions. It draws the lines last, clipped to the frame, so they
 * lie over the grid. Both painting helpers save and restore the painter, so the caller's pen and
 * render hints survive.
 */
#include "GraphPainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <vector>

namespace {

QColor ToQColor(const pellwin::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Segments handed to the painter in one call at most; keeps the buffer small
// while still saving nearly all of the per-call cost.
constexpr std::size_t kBatch = 4096;

} // namespace

QTransform GraphPlotTransform(const pellwin::GraphModel& model, const QRectF& plot) {
    const double width = model.width;
    const double height = model.height();
    // Example: model width 99 (100 records) onto a 495-pixel-wide plot gives sx 5, so x 40 lands
    // 200 pixels right of plot.left().
    const double sx = width > 0.0 ? plot.width() / width : 0.0;
    const double sy = height > 0.0 ? plot.height() / height : 0.0;
    return QTransform(sx, 0.0, 0.0, sy, plot.left(), plot.top());
}

void PaintGraphLines(QPainter& painter, const pellwin::GraphModel& model, const QRectF& plot) {
    // front() below needs at least one segment, and returning before save() leaves the painter
    // untouched.
    if (model.segments.empty())
        return;
    const QTransform map = GraphPlotTransform(model, plot);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    QPen pen;
    pen.setWidthF(1.0);
    // A cosmetic pen stays one device pixel wide even if the caller's painter carries its own
    // scaling.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);

    std::vector<QLineF> run;
    // The reserve is capped at the segment count, so a small model does not allocate a full batch.
    run.reserve(std::min(kBatch, model.segments.size()));
    pellwin::Rgb runColor = model.segments.front().color;
    auto flush = [&] {
        if (run.empty())
            return;
        pen.setColor(ToQColor(runColor));
        painter.setPen(pen);
        painter.drawLines(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (const pellwin::GraphSegment& s : model.segments) {
        // A run ends when the colour changes or the buffer is full; a full buffer restarts with
        // the same colour. Colours A, A, B give two drawLines calls.
        if (!(s.color == runColor) || run.size() == kBatch) {
            flush();
            runColor = s.color;
        }
        // Segments are mapped here in double precision, so the painter itself keeps no transform.
        run.push_back(map.map(QLineF(s.x1, s.y1, s.x2, s.y2)));
    }
    flush();
    painter.restore();
}

void PaintGraphGrid(QPainter& painter, const QRectF& plot, bool showXLines, bool showYLines,
                    const QColor& verticalColor, const QColor& horizontalColor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (showXLines) {
        painter.setPen(QPen(verticalColor, 1));
        for (int m = 1; m <= 3; ++m) {
            const double x = GraphTimeLabelX(plot, m);
            painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        }
    }
    if (showYLines) {
        painter.setPen(QPen(horizontalColor, 1));
        for (int m = 1; m <= 3; ++m) {
            const double y = GraphValueLabelY(plot, m);
            painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
        }
    }
    painter.restore();
}

// Example: a plot from y 50 to 250 (height 200) gives m=1 at 250 - 50 = 200 and m=4 at 50.
double GraphValueLabelY(const QRectF& plot, int m) {
    return plot.bottom() - plot.height() * m / 4.0;
}

double GraphTimeLabelX(const QRectF& plot, int m) {
    return plot.left() + plot.width() * m / 4.0;
}

QImage RenderGraphImage(const pellwin::GraphModel& model, QSize size, bool showXLines, bool showYLines) {
    // A zero or negative size becomes at least 1x1, so the image and painter stay valid.
    size = size.expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGraphImageBackground);

    QPainter painter(&image);
    const QFont font = QGuiApplication::font();
    painter.setFont(font);
    const QFontMetricsF fm(font, &image);
    const double lineHeight = fm.height();

    QStringList valueTexts, timeTexts;
    for (const std::string& s : model.valueLabels)
        valueTexts << QString::fromStdString(s);
    for (const std::string& s : model.timeLabels)
        timeTexts << QString::fromStdString(s);

    // Room for the widest value label (at least a five-digit one) on the
    // left, half of the widest time label on the right, a line of channel
    // names above and a line of time labels below.
    constexpr double kTick = 5.0, kGap = 3.0, kMargin = 6.0;
    double valueWidth = fm.horizontalAdvance(QStringLiteral("-00000"));
    for (const QString& t : valueTexts)
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(t));
    double timeWidth = fm.horizontalAdvance(QStringLiteral("00.00.0000- 00:00"));
    for (const QString& t : timeTexts)
        timeWidth = std::max(timeWidth, fm.horizontalAdvance(t));

    const double left = kMargin + valueWidth + kGap + kTick;
    // The last time label is centred on the plot's right edge, so half its width must fit. The
    // right margin is never below 2 * kMargin.
    const double right = std::max(timeWidth / 2.0, kMargin) + kMargin;
    const double top = kMargin + lineHeight + kMargin;
    const double bottom = kTick + kGap + lineHeight + kMargin;
    // When the image is smaller than the margins, the plot still keeps at least one pixel each
    // way.
    const double plotWidth = std::max(1.0, size.width() - left - right);
    const double plotHeight = std::max(1.0, size.height() - top - bottom);
    const QRectF frame(left, top, plotWidth, plotHeight);

    // The plot area and its frame.
    painter.fillRect(frame, Qt::white);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    const QRectF plot = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    PaintGraphGrid(painter, plot, showXLines, showYLines, kGraphImageVerticalGrid, kGraphImageHorizontalGrid);

    // Tick marks and labels.
    painter.setPen(QPen(Qt::black, 1));
    // Both valueTexts[m] and timeTexts[m] are read for m from 0 to 4, so the model must carry at
    // least five labels of each kind.
    for (int m = 0; m < 5; ++m) {
        const double y = GraphValueLabelY(plot, m);
        painter.drawLine(QLineF(frame.left() - 1 - kTick, y, frame.left() - 2, y));
        const QRectF box(kMargin, y - lineHeight / 2.0, valueWidth, lineHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, valueTexts[m]);

        const double x = GraphTimeLabelX(plot, m);
        painter.drawLine(QLineF(x, frame.bottom() + 1, x, frame.bottom() + kTick));
        const QRectF tbox(x - timeWidth / 2.0, frame.bottom() + kTick + kGap, timeWidth, lineHeight);
        painter.drawText(tbox, Qt::AlignHCenter | Qt::AlignTop, timeTexts[m]);
    }

    // The drawn channels, in their slot colours.
    double x = left;
    for (int i = 0; i < pellwin::kGraphSlots; ++i) {
        const pellwin::GraphSlotTexts& slot = model.slotTexts[static_cast<std::size_t>(i)];
        if (!slot.takesPart)
            continue;
        QString text = QStringLiteral("Line %1: %2").arg(i + 1).arg(QString::fromStdString(slot.parameter));
        if (!slot.units.empty())
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(slot.units));
        painter.setPen(ToQColor(pellwin::kGraphCaptionColors[static_cast<std::size_t>(i)]));
        painter.drawText(QPointF(x, kMargin + fm.ascent()), text);
        // Each caption starts after the previous one's width plus a gap of three margins (18
        // pixels).
        x += fm.horizontalAdvance(text) + 3 * kMargin;
    }

    // Anti-aliased lines at the plot's edges would otherwise bleed onto the frame and the labels.
    painter.setClipRect(frame);
    PaintGraphLines(painter, model, plot);
    painter.end();
    return image;
}
