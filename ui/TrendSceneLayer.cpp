#include "TrendSceneLayer.h"

#include "TrendPainter.h"

TrendSceneLayer::TrendSceneLayer(QCustomPlot* plot, const QString& layer, const TrendScene& scene, Part part)
    : QCPLayerable(plot, layer), scene_(scene), part_(part) {}

void TrendSceneLayer::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(true);
}

void TrendSceneLayer::draw(QCPPainter* painter) {
    switch (part_) {
    case Part::Frame: PaintTrendSceneFrame(*painter, scene_); break;
    case Part::Overlaps: PaintTrendSceneOverlaps(*painter, scene_); break;
    case Part::Legend: PaintTrendSceneLegend(*painter, scene_); break;
    }
}
