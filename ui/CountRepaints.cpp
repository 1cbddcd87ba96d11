/*
 * Throttles the repaints of count labels. set writes the text at once but repaints only once
 * kRepaintMs has passed since the last repaint; otherwise it keeps that label pending.
 */
#include "CountRepaints.h"

#include <QLabel>

void CountRepaints::set(QLabel* label, int count) {
    label->setText(QString::number(count));
    // A pending label other than this one is painted now, so its last count is not lost.
    if (pending_ && pending_ != label)
        pending_->repaint();
    if (!painted_.isValid() || painted_.elapsed() >= kRepaintMs) {
        label->repaint();
        painted_.start();
        pending_ = nullptr;
    } else {
        pending_ = label;
    }
}

void CountRepaints::finish() {
    if (pending_)
        pending_->repaint();
    pending_ = nullptr;
    painted_.invalidate();
}
