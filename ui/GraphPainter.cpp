/*
 * RenderGraphImage returns a white RGB32 image of the requested size; PaintGraphLines leaves the
 * painter untouched.
 */
#include "GraphPainter.h"

#include <QPainter>

void PaintGraphLines(QPainter&, const pellwin::GraphModel&, const QRectF&) {}

QImage RenderGraphImage(const pellwin::GraphModel&, QSize size, bool, bool) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
