#include "frmAbout.h"

#include "CaptionColour.h"
#include "MenuItems.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A box that looks sunken: its top and left edges are drawn two pixels wide
// in the window-text colour, its bottom and right edges in the colour of
// highlighted text.
class SunkenBox : public QWidget {
public:
    explicit SunkenBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        const int h = height();
        const QColor dark = palette().color(QPalette::WindowText);
        const QColor light = palette().color(QPalette::HighlightedText);
        p.fillRect(0, 0, w, 2, dark);         // top
        p.fillRect(0, 0, 2, h, dark);         // left
        p.fillRect(0, h - 2, w, 2, light);    // bottom
        p.fillRect(w - 2, 0, 2, h, light);    // right
    }
};

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent, const QColor& color = QColor(),
                  bool bold = false, double points = 0.0) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    if (bold)
        font.setBold(true);
    if (points > 0.0)
        font.setPointSizeF(points);
    label->setFont(font);
    if (color.isValid())
        SetCaptionColour(label, color);
    return label;
}

// `text` when it stands out from `background` (their lightness differs by at
// least half the scale), else black or white, whichever is farther from it.
QColor ReadableOn(const QColor& background, const QColor& text) {
    const auto lightness = [](const QColor& c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); };
    const double back = lightness(background);
    if (std::abs(lightness(text) - back) >= 0.5)
        return text;
    return back > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Pellwin"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // One menu item with no sub-items: it closes this window only.
    AddMenuItem(menuBar(), QStringLiteral("&Exit"), QStringLiteral("Exit"), this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);

    column->addWidget(MakeLabel(QStringLiteral("Pellwin\nRudak Whole Orbit Data (WOD) Viewer"), "Label1", central,
                                QColor(0, 0, 255), true, 9.75));

    auto* box = new SunkenBox(central);
    box->setObjectName(QStringLiteral("boxVersion"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 8, 10, 8);
    boxColumn->setSpacing(2);
    boxColumn->addWidget(MakeLabel(QStringLiteral("Version 1.00"), "lblVer", box, QColor(0, 128, 0), true, 12.0));
    boxColumn->addWidget(MakeLabel(QStringLiteral("24.05.2001"), "lblDate", box));
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch(1);
    boxRow->addWidget(box);
    boxRow->addStretch(1);
    box->setMinimumWidth(180);
    column->addLayout(boxRow);

    column->addWidget(
        MakeLabel(QStringLiteral("Written by radio amateurs for the amateur-satellite community"), "lblby", central));
    column->addWidget(MakeLabel(QStringLiteral("The Pellwin developers"), "blbName", central, QColor(0, 0, 192), true,
                                9.75));

    QLabel* donation = MakeLabel(
        QStringLiteral("If you enjoy using Pellwin, please consider a small donation to an amateur-satellite "
                       "organisation of your choice.\nIt helps to build and launch the satellites that carry "
                       "payloads like Rudak."),
        "lblDonation", central);
    donation->setFrameStyle(QFrame::Box | QFrame::Plain);
    donation->setLineWidth(1);
    donation->setMargin(6);
    donation->setAutoFillBackground(true);
    QPalette p = donation->palette();
    p.setColor(QPalette::Window, p.color(QPalette::HighlightedText));
    // The text keeps the palette's colour where it reads on that background
    // (dark text on white); under a dark palette it turns black or white.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText,
                   ReadableOn(p.color(group, QPalette::Window), p.color(group, QPalette::WindowText)));
    donation->setPalette(p);
    column->addWidget(donation);

    setCentralWidget(central);
    setFixedSize(380, sizeHint().height() + 20);
}
