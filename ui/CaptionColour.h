// The colours the windows give their captions (blue and green captions,
// purple options, the graph's line captions), kept where they read on the
// desktop's palette and lightened where a dark palette would hide them.
#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

class QWidget;

// Gives `widget`'s text `colour` in `roles` of the colour `groups`, or the
// shade of it that reads on the background the widget is drawn on (see
// ReadableShade), and shades it again whenever the widget's palette changes.
void SetCaptionColour(QWidget* widget, const QColor& colour,
                      std::initializer_list<QPalette::ColorRole> roles = {QPalette::WindowText},
                      std::initializer_list<QPalette::ColorGroup> groups = {QPalette::Active, QPalette::Inactive,
                                                                            QPalette::Disabled});
