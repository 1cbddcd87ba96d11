/*
 * Builds a read-only window that shows the calibration coefficient report of payload A or B in a
 * fixed-pitch font. The menu items and the buttons all lead to ShowCoefficientReport, which
 * rewrites the label above the text and replaces the whole text box content. The constructor must
 * create both widgets before the first call to ShowCoefficientReport. It sizes the window once,
 * from the widest line of both reports, so switching payloads never changes the width. The report
 * is built from the session's data through g_, and the shown text uses the system's decimal point.
 */
#include "frmCoeffView.h"

#include "CaptionColour.h"
#include "CoeffReport.h"
#include "MenuItems.h"
#include "ScrollBarNames.h"
#include "SystemLocale.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The desktop's fixed-pitch font at 9.75 points: the report's columns line
// up only in a fixed pitch, whatever font the desktop gives other text.
QFont ReportFont() {
    // The style hint and the fixed-pitch flag steer font matching toward a monospaced face when
    // the system's fixed font does not resolve to one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9.75);
    return font;
}

// The widest line of either report.
QString WidestReportLine(const pellwin::ModGlobal& g, const QFontMetrics& metrics) {
    // The empty start has zero advance, so the first non-empty line replaces it; a line ties with
    // the current widest only by being equally wide, and then the first one is kept.
    QString widest;
    // Both payloads are measured so the chosen width suits either report. The reports here use "."
    // as the decimal point, while the shown text uses the system's separator.
    for (const pellwin::Payload payload : {pellwin::Payload::A, pellwin::Payload::B})
        for (const QString& line : QString::fromStdString(pellwin::CoefficientReportText(g, payload, "."))
                                       .split(QStringLiteral("\r\n")))
            if (metrics.horizontalAdvance(line) > metrics.horizontalAdvance(widest))
                widest = line;
    return widest;
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// g_ is bound to the session's data, so each report is built from whatever that data holds when it
// is shown.
frmCoeffView::frmCoeffView(const Session& session, QWidget* parent) : QMainWindow(parent), g_(session.data()) {
    setObjectName(QStringLiteral("frmCoeffView"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rudak Coefficients"));

    QMenu* file = AddMenu(menuBar(), QStringLiteral("&File"), QStringLiteral("mnuFile"));
    AddMenuItem(file, QStringLiteral("&Exit"), QStringLiteral("mnuCloseForm"), this, &QWidget::close);
    QMenu* view = AddMenu(menuBar(), QStringLiteral("&View"), QStringLiteral("mnuView"));
    // The menu items and the buttons wired below call the same method, so the two ways of choosing
    // a payload cannot drift apart.
    AddMenuItem(view, QStringLiteral("Rudak&A"), QStringLiteral("mnuRudakAView"), this,
                [this] { ShowCoefficientReport(pellwin::Payload::A); });
    AddMenuItem(view, QStringLiteral("Rudak&B"), QStringLiteral("mnuRudakBView"), this,
                [this] { ShowCoefficientReport(pellwin::Payload::B); });

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* row = new QHBoxLayout;
    column->addLayout(row);

    lblRudakCoeff_ = new QLabel(central);
    lblRudakCoeff_->setObjectName(QStringLiteral("lblRudakCoeff"));
    QFont bold = lblRudakCoeff_->font();
    bold.setBold(true);
    lblRudakCoeff_->setFont(bold);
    SetCaptionColour(lblRudakCoeff_, QColor(0, 0, 255));
    // The minimum width keeps the button row from jumping when the label's text changes between
    // payloads.
    lblRudakCoeff_->setMinimumWidth(90);
    row->addWidget(lblRudakCoeff_);

    QPushButton* cmdRudakA = MakeButton(QStringLiteral("Rudak A"), "cmdRudakA", central);
    QPushButton* cmdRudakB = MakeButton(QStringLiteral("Rudak B"), "cmdRudakB", central);
    QPushButton* cmdExit = MakeButton(QStringLiteral("Exit"), "cmdExit", central);
    row->addWidget(cmdRudakA);
    row->addWidget(cmdRudakB);
    row->addWidget(cmdExit);
    row->addStretch(1);

    txtCoeff_ = new QPlainTextEdit(central);
    txtCoeff_->setObjectName(QStringLiteral("txtCoeff"));
    txtCoeff_->setAccessibleName(QStringLiteral("Coefficient report"));
    txtCoeff_->setReadOnly(true); // can be selected and copied, not changed
    txtCoeff_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtCoeff_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCoeff_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Always shown, so a screen reader finds them: each says what it moves.
    NameScrollBars(txtCoeff_, txtCoeff_->accessibleName());
    txtCoeff_->setFont(ReportFont());
    // The text area takes the button face colour instead of the usual editing background, marking
    // it as a report and not an input field.
    QPalette face = txtCoeff_->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtCoeff_->setPalette(face);
    column->addWidget(txtCoeff_, 1); // follows the window when it is resized

    setCentralWidget(central);
    // Wide enough for the whole of the widest line, Units column included,
    // as far as the screen allows.
    const QFontMetrics metrics(txtCoeff_->font());
    // The width is the widest line, plus the document margin on both sides, the frame on both
    // sides, the always-shown vertical scroll bar, the cursor and 4 spare pixels. For example, a
    // 600 px line with margin 4, frame 1, scroll bar 17 and cursor 1 gives 600+8+2+17+1+4 = 632.
    const int textWidth = metrics.horizontalAdvance(WidestReportLine(g_, metrics)) +
                          static_cast<int>(2 * txtCoeff_->document()->documentMargin()) + 2 * txtCoeff_->frameWidth() +
                          txtCoeff_->verticalScrollBar()->sizeHint().width() + txtCoeff_->cursorWidth() + 4;
    const QMargins margins = column->contentsMargins();
    // Taking the maximum with sizeHint keeps the button row whole when the report is narrow. The
    // width is clamped only when the window has a screen, and then to that screen's available
    // width.
    int width = std::max(textWidth + margins.left() + margins.right(), sizeHint().width());
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    // 560 is only the starting height: the window stays resizable, and the text box grows with it.
    resize(width, 560);

    connect(cmdRudakA, &QPushButton::clicked, this, [this] { ShowCoefficientReport(pellwin::Payload::A); });
    connect(cmdRudakB, &QPushButton::clicked, this, [this] { ShowCoefficientReport(pellwin::Payload::B); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    // This runs last, after the widgets exist and the window is sized, so the window opens already
    // showing payload A's report.
    ShowCoefficientReport(pellwin::Payload::A);
}

void frmCoeffView::ShowCoefficientReport(pellwin::Payload payload) {
    // The label reads "Rudak " followed by the payload's text from PayloadText.
    lblRudakCoeff_->setText(QStringLiteral("Rudak ") + QLatin1String(pellwin::PayloadText(payload)));
    // Unlike the measuring pass, the shown report uses the system's decimal separator.
    const std::string text = pellwin::CoefficientReportText(g_, payload, SystemSeparators().decimalPoint);
    // The report's lines end in CR LF; the text box wants plain line breaks.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtCoeff_->setPlainText(shown);
}
