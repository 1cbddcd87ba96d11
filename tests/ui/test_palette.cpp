// The captions of every window as they are drawn: under the desktop's light
// palette each keeps the colour its window gives it (blue and green
// captions, purple payload options, the black frame caption, the graph's
// line colours) or the palette's text colour, pixel for pixel; under a dark
// palette every caption reaches a contrast of 4.5:1 to the background it is
// drawn on, those with a colour of their own in a lighter shade of the same
// hue. Every other text takes the palette's colours and stands out from its
// background. With PELLWIN_DARK_SHOTS=FOLDER the windows are also saved as
// pictures.
#include "ReadableColour.h"
#include "UiFixtures.h"
#include "frmGuide.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <cmath>
#include <memory>
#include <optional>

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

// The colours the windows give their captions, by window and caption.
QHash<QString, QColor> OwnColours() {
    const QColor blue(0, 0, 255), green(0, 128, 0), purple(192, 0, 192);
    QHash<QString, QColor> own;
    for (const char* name : {"lblFileName", "lblStartTime", "lblStopTime", "lblCollInt", "lblRecord", "lblNumChnl",
                             "lblWriteRecord", "lblChanlList"})
        own[u"frmWODFile/"_s + QLatin1String(name)] = blue;
    own[u"frmWODFile/lblEstRecords"_s] = green;
    for (const char* window : {"frmRudakA", "frmRudakACanLan"})
        own[QLatin1String(window) + u"/Label1"_s] = blue;
    own[u"frmCoeffView/lblRudakCoeff"_s] = blue;
    own[u"frmAbout/Label1"_s] = blue;
    own[u"frmAbout/lblVer"_s] = green;
    own[u"frmAbout/blbName"_s] = QColor(0, 0, 192);
    own[u"frmPellwin/frmRudak"_s] = Qt::black;
    own[u"frmPellwin/optRudak_0"_s] = purple;
    own[u"frmPellwin/optRudak_1"_s] = purple;
    const QColor captions[] = {blue, QColor(255, 0, 0), green, purple, Qt::black};
    const QColor labels[] = {QColor(0, 0, 192), QColor(192, 0, 0), green, purple};
    for (int slot = 0; slot < 5; ++slot) {
        own[u"frmGraph/lblGph1_%1"_s.arg(slot)] = captions[slot];
        if (slot < 4) { // the fifth line's labels have the palette's colour
            own[u"frmGraph/lblCnl_%1"_s.arg(slot)] = labels[slot];
            own[u"frmGraph/lblUnits_%1"_s.arg(slot)] = labels[slot];
        }
    }
    return own;
}

// Where a caption's text is drawn in its widget; empty for a widget that
// shows no caption.
QRect CaptionArea(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().trimmed().isEmpty() ? QRect() : l->contentsRect();
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.lineWidth = 1;
        return g->title().isEmpty() ? QRect()
                                    : g->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                                 QStyle::SC_GroupBoxLabel, g);
    }
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        return b->text().isEmpty() ? QRect()
                                   : b->style()->subElementRect(qobject_cast<QRadioButton*>(w)
                                                                    ? QStyle::SE_RadioButtonContents
                                                                    : QStyle::SE_CheckBoxContents,
                                                                &opt, b);
    }
    return QRect();
}

struct Drawn {
    QColor text;       // the pixel that stands out most from the background
    QColor background; // the commonest colour of the area
};

// The caption's colours as drawn; none where the area holds one colour
// only (a text outside its place).
std::optional<Drawn> Measure(QWidget* w, const QRect& area) {
    const QImage image = w->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.size() < 2)
        return std::nullopt;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    QRgb text = background;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (ContrastRatio(QColor(it.key()), QColor(background)) > ContrastRatio(QColor(text), QColor(background)))
            text = it.key();
    return Drawn{QColor(text), QColor(background)};
}

struct Caption {
    QString key; // window/object
    QWidget* widget;
    Drawn drawn;
};

// Every window of the program open, with a caption in every place that has
// one: a file read and moved on, two channel windows, the graph with a
// channel on every line, the coefficients, About, the Records and Trend
// windows and the guide.
struct EveryWindow {
    Program s;
    std::unique_ptr<frmGuide> guide;

    EveryWindow() {
        frmWODFile* w = s.readNew(30, {3, 5, 12, 50});
        QTest::mouseClick(Child<QAbstractButton>(w, "cmdFwd"), Qt::LeftButton);
        for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan"})
            Child<QCheckBox>(w, box)->setChecked(true);
        Trigger(w, "View");
        for (int slot = 0; slot < 5; ++slot)
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* list = window->findChild<QComboBox*>(u"cmbLine_%1"_s.arg(slot)))
                    list->setCurrentIndex(slot % 3);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == u"frmGraph"_s)
                Click(window, "cmdView");
        Trigger(w, "mnuRecords");
        Trigger(w, "mnuTrend");
        Trigger(s.main.get(), "mnuCoeff");
        Trigger(s.main.get(), "mnuAbout");
        guide = std::make_unique<frmGuide>(QStringLiteral(PELLWIN_GUIDE));
        guide->show();
        QCoreApplication::processEvents();
    }

    // Every caption of every open window as drawn.
    QList<Caption> captions() const {
        const QString shots = qEnvironmentVariable("PELLWIN_DARK_SHOTS");
        QList<Caption> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (!shots.isEmpty())
                window->grab().save(QDir(shots).filePath(window->objectName() + u".png"_s));
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                const QRect area = CaptionArea(widget);
                if (!widget->isVisibleTo(window) || area.isEmpty())
                    continue;
                if (const std::optional<Drawn> drawn = Measure(widget, area))
                    found.append({window->objectName() + u'/' + widget->objectName(), widget, *drawn});
            }
        }
        return found;
    }
};

// Whether the drawn text is `colour`: the same but for the rounding of
// thin strokes that no pixel covers whole.
bool DrawnIn(const Drawn& drawn, const QColor& colour) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= 16; };
    return near(drawn.text.red(), colour.red()) && near(drawn.text.green(), colour.green()) &&
           near(drawn.text.blue(), colour.blue());
}

QString Described(const Caption& c) {
    return u"%1: text %2 on %3"_s.arg(c.key, c.drawn.text.name(), c.drawn.background.name());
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
    void captionsKeepTheirColoursUnderALightPalette();
    void captionsReadUnderADarkPalette_data();
    void captionsReadUnderADarkPalette();
    void everyWindowIsReadableUnderADarkPalette();
};

// The light look as the windows define it, pixel for pixel.
void PaletteTest::captionsKeepTheirColoursUnderALightPalette() {
    const QHash<QString, QColor> own = OwnColours();
    EveryWindow open;
    QSet<QString> seen;
    for (const Caption& c : open.captions()) {
        const QPalette::ColorGroup group = c.widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        // Captions draw in the window-text colour of the palette (their
        // class's, without the colours set on them).
        const QColor expected = own.contains(c.key) && c.widget->isEnabled()
                                    ? own[c.key]
                                    : QApplication::palette(c.widget).color(group, QPalette::WindowText);
        QVERIFY2(DrawnIn(c.drawn, expected), qPrintable(Described(c) + u", expected "_s + expected.name()));
        seen.insert(c.key);
    }
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        QVERIFY2(seen.contains(it.key()), qPrintable(it.key() + u" is not drawn"_s));
}

// Readable on a dark desktop: 4.5:1 for every caption that can be used,
// 2:1 for a disabled one; the windows' own colours keep their hue.
void PaletteTest::captionsReadUnderADarkPalette_data() {
    QTest::addColumn<bool>("turnedDarkWhileOpen");
    QTest::newRow("dark at start") << false;
    QTest::newRow("turned dark while the windows are open") << true;
}

void PaletteTest::captionsReadUnderADarkPalette() {
    QFETCH(bool, turnedDarkWhileOpen);
    const QPalette light = QApplication::palette();
    if (!turnedDarkWhileOpen)
        QApplication::setPalette(DarkPalette());
    const QHash<QString, QColor> own = OwnColours();
    {
        EveryWindow open;
        if (turnedDarkWhileOpen) {
            QApplication::setPalette(DarkPalette());
            QCoreApplication::processEvents();
        }
        QSet<QString> seen;
        for (const Caption& c : open.captions()) {
            const double needed = c.widget->isEnabled() ? 4.5 : 2.0;
            QVERIFY2(ContrastRatio(c.drawn.text, c.drawn.background) >= needed, qPrintable(Described(c)));
            if (!own.contains(c.key) || !c.widget->isEnabled())
                continue;
            seen.insert(c.key);
            const QColor defined = own[c.key];
            if (ContrastRatio(defined, c.drawn.background) >= 4.5) {
                QVERIFY2(DrawnIn(c.drawn, defined), qPrintable(Described(c)));
            } else {
                QVERIFY2(c.drawn.text.lightness() > defined.lightness(), qPrintable(Described(c)));
                QVERIFY2(std::abs(c.drawn.text.hslHue() - defined.hslHue()) <= 2, qPrintable(Described(c)));
            }
        }
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            QVERIFY2(seen.contains(it.key()), qPrintable(it.key() + u" is not drawn"_s));
    }
    QApplication::setPalette(light);
}

// Every text of the palette's own colours stands out from its background.
void PaletteTest::everyWindowIsReadableUnderADarkPalette() {
    const QPalette light = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    {
        EveryWindow open;
        const QPalette dark = QApplication::palette();
        int checked = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (!widget->isVisibleTo(window) || !HasText(widget))
                    continue;
                const TextColours c = ColoursOf(widget);
                const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
                // A colour of the program's own is measured as drawn above.
                if (c.text != dark.color(group, c.role))
                    continue;
                const double needed = widget->isEnabled() ? 4.5 : 2.0;
                QVERIFY2(ContrastRatio(c.text, c.background) >= needed,
                         qPrintable(u"%1 / %2: text %3 on %4"_s.arg(window->objectName(), widget->objectName(),
                                                                    c.text.name(), c.background.name())));
                ++checked;
            }
        }
        QVERIFY(checked > 20);

        // The guide brings its own dark text colours: its page stays light.
        const QColor page = open.guide->browser()->palette().color(QPalette::Base);
        QVERIFY2(ContrastRatio(page, QColor(0x1b, 0x1b, 0x1b)) >= 7.0, qPrintable(page.name()));
    }
    QApplication::setPalette(light);
}

QTEST_MAIN(PaletteTest)
#include "test_palette.moc"
