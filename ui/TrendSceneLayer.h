// The trend scene inside the Trend window's plot: the frame (background,
// grid, axes, ticks and labels, guides) under QCustomPlot's lines and the
// legend above them, drawn by the same code as the saved pictures. The
// plot's own axes stay hidden; they only hold the ranges that the mouse
// changes.
#pragma once

#include "TrendScene.h"

#include <qcustomplot.h>

class TrendSceneLayer : public QCPLayerable {
public:
    enum class Part { Frame, Legend };
    // Draws `part` of `scene` (which must outlive the layer) on `layer` of
    // the plot, which owns the layer.
    TrendSceneLayer(QCustomPlot* plot, const QString& layer, const TrendScene& scene, Part part);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    const TrendScene& scene_;
    Part part_;
};
