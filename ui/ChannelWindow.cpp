#include "ChannelWindow.h"

#include "MenuItems.h"
#include "SystemLocale.h"
#include "TextFit.h"
#include "TextForms.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QString Qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

ChannelWindow::ChannelWindow(const ChannelWindowKind& kind, const pellwin::ModGlobal& g, QWidget* parent)
    : QMainWindow(parent), kind_(kind), g_(g) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromLatin1(kind.windowName));
    setWindowTitle(QString::fromLatin1(kind.caption));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (kind.minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);

    QMenu* file = AddMenu(menuBar(), QStringLiteral("&File"), QStringLiteral("File"));
    AddMenuItem(file, QStringLiteral("&Exit"), QStringLiteral("Exit"), this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* heading = MakeLabel(central, QStringLiteral("Label1"), QString::fromLatin1(kind.heading));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(9.75);
    heading->setFont(headingFont);
    QPalette blue = heading->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    heading->setPalette(blue);
    outer->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    outer->addLayout(grid);

    const auto& table = std::string_view(kind.payload) == "A"
                            ? std::span<const pellwin::CoeffRec>(g.CoefA)
                            : std::span<const pellwin::CoeffRec>(g.CoefB);
    // Wide enough for every value text the conversion can give, so a value
    // is never cut and the window keeps its size.
    const int valueWidth =
        WidestGeneralNumberWidth(fontMetrics(), QString::fromStdString(SystemSeparators().decimalPoint)) + 2;
    const int n = rows();
    data_.resize(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        const pellwin::CoeffRec& rec = table[static_cast<std::size_t>(kind.lo + r)];
        const int row = r < kind.firstColumnRows ? r : r - kind.firstColumnRows;
        const int col = r < kind.firstColumnRows ? 0 : 5;
        const QString idx = QString::number(r);
        auto* num = MakeLabel(central, QStringLiteral("lblChanlNum_") + idx, Qs(rec.Chan));
        auto* desc = MakeLabel(central, QStringLiteral("lblChanl_") + idx, Qs(rec.Desc));
        auto* value = MakeLabel(central, QStringLiteral("lblChanlData_") + idx, QStringLiteral("--"));
        auto* units = MakeLabel(central, QStringLiteral("lblUnits_") + idx, Qs(rec.Units));
        num->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(valueWidth);
        grid->addWidget(num, row, col);
        grid->addWidget(desc, row, col + 1);
        grid->addWidget(value, row, col + 2);
        grid->addWidget(units, row, col + 3);
        data_[static_cast<std::size_t>(r)] = value;
    }
    if (n > kind.firstColumnRows)
        grid->setColumnMinimumWidth(4, 16);
    // Rows of the shorter column stay at the top.
    grid->setRowStretch(kind.firstColumnRows, 1);

    setCentralWidget(central);
    // Room in the title bar for the whole caption beside the window
    // manager's icon and buttons.
    const QSize hint = sizeHint();
    const int captionWidth = fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 140;
    setFixedSize(std::max(hint.width(), captionWidth), hint.height());
}

void ChannelWindow::showData() {
    const pellwin::ModGlobal& g = g_;
    if (!g.dataLoaded)
        return;
    const int k = g.currentRecord;
    if (k < 0 || k >= g.recordCount || k >= g.Records.size())
        return;
    const int positions = std::min<int>(g.numChannels, pellwin::kMaxChannels);
    if (g.Records.recordBytes() < 2 * positions)
        return;
    const std::string decimalPoint = SystemSeparators().decimalPoint;
    for (int i = 1; i <= positions; ++i) {
        const std::string& chan = g.ChanList[static_cast<std::size_t>(i)];
        const int c = pellwin::ChannelNumber(chan);
        if (c < kind_.lo || c > kind_.hi)
            continue;
        float v = 0.0f;
        pellwin::ConvertChannel(g, kind_.payload, chan, g.Records.low(k, i), g.Records.high(k, i), v);
        data_[static_cast<std::size_t>(c - kind_.lo)]->setText(ChannelValueText(v, decimalPoint));
    }
}

QString ChannelValueText(float value, const std::string& decimalPoint) {
    return QString::fromStdString(pellwin::GeneralNumberText(value, 7, decimalPoint));
}

void ChannelWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closing(kind_.view);
}
