// Running counts in the labels of a window while a read or an export runs
// inside one event: each count is set at once but repainted at most every
// kRepaintMs, so that a long file is not slowed down by its repaints. The
// last count is always painted.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QLabel;

class CountRepaints {
public:
    static constexpr int kRepaintMs = 30;

    void set(QLabel* label, int count);
    // The action has ended: a count still waiting for its repaint is
    // painted now.
    void finish();

private:
    // When a count label was last repainted, and a newer count that waits
    // for its repaint.
    QElapsedTimer painted_;
    QPointer<QLabel> pending_;
};
