/*
 * Draws either the frame or the legend of a trend scene as an antialiased QCustomPlot layerable,
 * through the same scene painters used elsewhere.
 */
#include "TrendSceneLayer.h"

#include "TrendPainter.h"

TrendSceneLayer::TrendSceneLayer(QCustomPlot* plot, const QString& layer, const TrendScene& scene, Part part)
    : QCPLayerable(plot, layer), scene_(scene), part_(part) {}

void TrendSceneLayer::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(true);
}

void TrendSceneLayer::draw(QCPPainter* painter) {
    if (part_ == Part::Frame)
        PaintTrendSceneFrame(*painter, scene_);
    else
        PaintTrendSceneLegend(*painter, scene_);
}
