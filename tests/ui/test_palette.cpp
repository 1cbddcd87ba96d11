// Every window under a dark desktop palette: the colours the program sets on
// purpose (blue and green captions, purple payload options, the black frame
// caption, the graph's line colours) stay as they are, and every other text
// takes the palette's colours and stands out from its background.
// With PELLWIN_DARK_SHOTS=FOLDER the windows are also saved as pictures.
#include "UiFixtures.h"
#include "frmGuide.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A dark palette as desktops give one: light text on dark faces.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x3c, 0x3c, 0x40));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x55));
        p.setColor(group, QPalette::Midlight, QColor(0x45, 0x45, 0x48));
        p.setColor(group, QPalette::Mid, QColor(0x38, 0x38, 0x3b));
        p.setColor(group, QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x3c, 0x3c, 0x40));
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    return p;
}

// Contrast ratio of two colours after the web's accessibility rules: 1 for
// the same colour, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a widget's text is drawn on: its own background when it fills
// it, else the nearest ancestor's that does, else the window's.
QColor BackgroundOf(const QWidget* w, QPalette::ColorGroup group) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (at == w && (qobject_cast<const QTextEdit*>(at) || qobject_cast<const QPlainTextEdit*>(at)))
            return at->palette().color(group, QPalette::Base);
        if (at->autoFillBackground() || at->isWindow())
            return at->palette().color(group, at->backgroundRole());
    }
    return w->palette().color(group, QPalette::Window);
}

struct TextColours {
    QColor text, background;
    QPalette::ColorRole role;
};

TextColours ColoursOf(const QWidget* w) {
    const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return {w->palette().color(group, QPalette::Text), BackgroundOf(w, group), QPalette::Text};
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !qobject_cast<const QRadioButton*>(w) &&
                                                           !qobject_cast<const QCheckBox*>(w))
        return {w->palette().color(group, QPalette::ButtonText), w->palette().color(group, QPalette::Button),
                QPalette::ButtonText};
    return {w->palette().color(group, w->foregroundRole()), BackgroundOf(w, group), w->foregroundRole()};
}

bool HasText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().trimmed().isEmpty();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return !g->title().isEmpty();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->toPlainText().isEmpty();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->toPlainText().isEmpty();
    return false;
}

} // namespace

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setPalette(DarkPalette()); }
    void everyWindowIsReadableUnderADarkPalette();
};

void PaletteTest::everyWindowIsReadableUnderADarkPalette() {
    Program s;
    frmWODFile* w = s.readNew(30, {3, 5, 12, 50});
    QTest::mouseClick(Child<QAbstractButton>(w, "cmdFwd"), Qt::LeftButton);
    for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan"})
        Child<QCheckBox>(w, box)->setChecked(true);
    Trigger(w, "View");
    Trigger(s.main.get(), "mnuCoeff");
    Trigger(s.main.get(), "mnuAbout");
    frmGuide guide(QStringLiteral(PELLWIN_GUIDE));
    guide.show();
    QCoreApplication::processEvents();

    const QPalette dark = QApplication::palette();
    const QString shots = qEnvironmentVariable("PELLWIN_DARK_SHOTS");
    int checked = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(window->objectName() + u".png"_s));
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window) || !HasText(widget))
                continue;
            const TextColours c = ColoursOf(widget);
            const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
            // A colour of the program's own stays; the test is for the rest.
            if (c.text != dark.color(group, c.role))
                continue;
            const double needed = widget->isEnabled() ? 4.5 : 2.0;
            QVERIFY2(Contrast(c.text, c.background) >= needed,
                     qPrintable(u"%1 / %2: text %3 on %4"_s.arg(window->objectName(), widget->objectName(),
                                                                c.text.name(), c.background.name())));
            ++checked;
        }
    }
    QVERIFY(checked > 20);

    // The guide brings its own dark text colours: its page stays light.
    const QColor page = guide.browser()->palette().color(QPalette::Base);
    QVERIFY2(Contrast(page, QColor(0x1b, 0x1b, 0x1b)) >= 7.0, qPrintable(page.name()));
}

QTEST_MAIN(PaletteTest)
#include "test_palette.moc"
