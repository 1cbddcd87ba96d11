/*
 * Gives both scroll bars of an area accessible names built from `what` through texts translatable
 * in the "ScrollBars" context.
 */
#include "ScrollBarNames.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>

void NameScrollBars(QAbstractScrollArea* area, const QString& what) {
    area->verticalScrollBar()->setAccessibleName(
        QCoreApplication::translate("ScrollBars", "%1, vertical scroll bar").arg(what));
    area->horizontalScrollBar()->setAccessibleName(
        QCoreApplication::translate("ScrollBars", "%1, horizontal scroll bar").arg(what));
}
