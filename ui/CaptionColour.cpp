#include "CaptionColour.h"

#include "ReadableColour.h"

#include <QEvent>
#include <QWidget>

#include <vector>

namespace {

// The colour a widget's text is drawn on: that of the nearest of it and its
// parents that fills its background, else the window's.
QColor BackgroundOf(const QWidget* widget, QPalette::ColorGroup group) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->autoFillBackground() || at->isWindow())
            return at->palette().color(group, at->backgroundRole());
    return widget->palette().color(group, QPalette::Window);
}

// Kept by the widget: its caption colour, shaded again on each palette
// change (a desktop that turns dark while the program runs).
class CaptionShade : public QObject {
public:
    CaptionShade(QWidget* widget, const QColor& colour, std::initializer_list<QPalette::ColorRole> roles,
                 std::initializer_list<QPalette::ColorGroup> groups)
        : QObject(widget), widget_(widget), colour_(colour), roles_(roles), groups_(groups) {
        apply();
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange && !applying_)
            apply();
        return false;
    }

private:
    void apply() {
        applying_ = true;
        QPalette p = widget_->palette();
        for (QPalette::ColorGroup group : groups_) {
            const QColor shade = ReadableShade(colour_, BackgroundOf(widget_, group));
            for (QPalette::ColorRole role : roles_)
                p.setColor(group, role, shade);
        }
        widget_->setPalette(p);
        applying_ = false;
    }

    QWidget* widget_;
    QColor colour_;
    std::vector<QPalette::ColorRole> roles_;
    std::vector<QPalette::ColorGroup> groups_;
    bool applying_ = false;
};

} // namespace

void SetCaptionColour(QWidget* widget, const QColor& colour, std::initializer_list<QPalette::ColorRole> roles,
                      std::initializer_list<QPalette::ColorGroup> groups) {
    new CaptionShade(widget, colour, roles, groups);
}
