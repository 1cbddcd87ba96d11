// The Trend plot's mouse, one behaviour per class, each attached to a plain
// QCustomPlot through its signals and, where the plot has none (the leave,
// the wheel over a value axis), an event filter:
//   TrendPointer   the pointer over the plot area, and its leaving;
//   TrendBoxZoom   Shift+drag draws a box, and every axis zooms to it;
//   TrendAxisWheel the wheel over a value axis zooms that axis alone.
// A plain drag pans the time axis and the wheel over the plot zooms it
// (QCustomPlot's own range drag and zoom); a double-click is the plot's
// mouseDoubleClick signal.
#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QCPAxis;
class QCustomPlot;
class QMouseEvent;

class TrendPointer : public QObject {
    Q_OBJECT
public:
    explicit TrendPointer(QCustomPlot* plot);

signals:
    void moved(double seconds); // over the plot area, at this time
    void left();                // off the plot area, or out of the plot

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(QMouseEvent* event);
    QCustomPlot* plot_;
};

class TrendBoxZoom : public QObject {
    Q_OBJECT
public:
    explicit TrendBoxZoom(QCustomPlot* plot);

signals:
    void zoomed(); // the time axis and every value axis now show the box

private:
    void press(QMouseEvent* event);
    void accept(const QRect& box);
    QCustomPlot* plot_;
};

class TrendAxisWheel : public QObject {
    Q_OBJECT
public:
    // `axisAt` gives the value axis whose labels lie under a point, or none.
    TrendAxisWheel(QCustomPlot* plot, std::function<QCPAxis*(QPointF)> axisAt);

signals:
    void zoomed(QCPAxis* axis);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* plot_;
    std::function<QCPAxis*(QPointF)> axisAt_;
};
