// Where the Trend window's cross-hair readout stands: beside the cross-hair
// line, right of it where the box fits and left of it otherwise, at the top
// of the plot, so that it never covers the points being read on the line.
#include "frmTrend.h"

#include <QFontMetrics>

#include <algorithm>

void frmTrend::placeReadout(double seconds) {
    const QRect area = plot_->axisRect()->rect();
    const double x = plot_->xAxis->coordToPixel(seconds);
    const QMargins pad = crossHairLabel_->padding();
    const int width = QFontMetrics(crossHairLabel_->font())
                          .boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, crossHairLabel_->text())
                          .width() +
                      pad.left() + pad.right();
    constexpr double kGap = 6.0;
    const bool right = x + kGap + width <= area.right() || x - kGap - width < area.left();
    crossHairLabel_->position->setType(QCPItemPosition::ptAbsolute);
    crossHairLabel_->setPositionAlignment(Qt::AlignTop | (right ? Qt::AlignLeft : Qt::AlignRight));
    crossHairLabel_->position->setCoords(right ? x + kGap : x - kGap, area.top() + 4.0);
}
