/*
 * Three helpers, each parented to the plot it serves. TrendPointer reports the time under the
 * mouse inside the axis rectangle and tells when the mouse leaves. TrendBoxZoom makes a Shift-drag
 * draw a zoom box while a plain drag pans. TrendAxisWheel zooms the axis that axisAt finds under
 * the wheel, about the pointer.
 */
#include "TrendMouse.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <qcustomplot.h>

#include <cmath>

namespace {

// The wheel's zoom factor for one notch, as the plot's own zoom uses.
constexpr double kWheelZoom = 0.85;

} // namespace

TrendPointer::TrendPointer(QCustomPlot* plot) : QObject(plot), plot_(plot) {
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::mouseMove, this, &TrendPointer::move);
}

void TrendPointer::move(QMouseEvent* event) {
    // Outside the axis rectangle, over the margins or axis labels, counts as leaving.
    if (plot_->axisRect()->rect().contains(event->pos()))
        emit moved(plot_->xAxis->pixelToCoord(event->position().x()));
    else
        emit left();
}

bool TrendPointer::eventFilter(QObject* watched, QEvent* event) {
    // Leave is reported but passed on, so the plot still sees it.
    if (event->type() == QEvent::Leave)
        emit left();
    return QObject::eventFilter(watched, event);
}

TrendBoxZoom::TrendBoxZoom(QCustomPlot* plot) : QObject(plot), plot_(plot) {
    connect(plot, &QCustomPlot::mousePress, this, &TrendBoxZoom::press);
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& box, QMouseEvent*) { accept(box); });
}

// The press decides, before the plot looks at it, whether this drag draws a
// box (Shift held) or pans.
void TrendBoxZoom::press(QMouseEvent* event) {
    plot_->setSelectionRectMode(event->modifiers() & Qt::ShiftModifier ? QCP::srmCustom : QCP::srmNone);
}

void TrendBoxZoom::accept(const QRect& box) {
    // Reset so the next drag without Shift pans again.
    plot_->setSelectionRectMode(QCP::srmNone);
    // A box under 2 pixels both ways is a click and zooms nothing.
    if (box.width() < 2 && box.height() < 2)
        return;
    plot_->axisRect()->zoom(QRectF(box), plot_->axisRect()->axes());
    emit zoomed();
}

TrendAxisWheel::TrendAxisWheel(QCustomPlot* plot, std::function<QCPAxis*(QPointF)> axisAt)
    : QObject(plot), plot_(plot), axisAt_(std::move(axisAt)) {
    plot->installEventFilter(this);
}

bool TrendAxisWheel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    QCPAxis* axis = axisAt_(wheel->position());
    // No axis under the pointer: the event goes on to the plot's own handling.
    if (!axis)
        return false;
    // One notch is 120 units, and the factor is 0.85 per notch. One notch forward scales the range
    // by 0.85, zooming in; two notches back scale it by about 1.38, about the coordinate at the
    // pointer's height.
    const double steps = wheel->angleDelta().y() / 120.0;
    axis->scaleRange(std::pow(kWheelZoom, steps), axis->pixelToCoord(wheel->position().y()));
    emit zoomed(axis);
    return true;
}
