/*
 * Builds one channel window from its ChannelWindowKind and keeps its value labels in step with the
 * session. The constructor lays out a grid of labels with one row per channel, split into a left
 * and a right block at firstColumnRows, and then connects to the session through follow. showData
 * converts the current record's channels that fall in lo..hi and hands each to showValue.
 * showValue stamps the row in rows_ with the read and the record its text came from. markStaleRows
 * then greys every row whose stamp no longer matches. showPlain gives a label back the common look
 * before it is marked or greyed.
 */
#include "ChannelWindow.h"

#include "CaptionColour.h"
#include "Conversion.h"
#include "LimitLook.h"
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

// kind_ is kept as a reference, so `kind` must outlive the window; the entries of
// ChannelWindowTable do.
ChannelWindow::ChannelWindow(const ChannelWindowKind& kind, const Session& session, QWidget* parent)
    : QMainWindow(parent), kind_(kind), g_(session.data()) {
    follow(session);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromLatin1(kind.windowName));
    setWindowTitle(QString::fromLatin1(kind.caption));
    // CustomizeWindowHint with explicit hints gives only a title, a system menu and a close
    // button, so there is no maximise button on this fixed-size window; a minimise button is added
    // only when the kind asks for one.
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
    SetCaptionColour(heading, QColor(0, 0, 255));
    outer->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    outer->addLayout(grid);

    // Row r reads entry lo + r of the payload's table, so the table must hold at least hi + 1
    // entries: Rudak A Can/Lan, for example, reads CoefA[47] to CoefA[62].
    const auto& table = kind.payload == pellwin::Payload::A ? std::span<const pellwin::CoeffRec>(g_.CoefA)
                                                             : std::span<const pellwin::CoeffRec>(g_.CoefB);
    // Wide enough for every value text the conversion can give, so a value
    // is never cut and the window keeps its size.
    int valueWidth =
        WidestGeneralNumberWidth(fontMetrics(), QString::fromStdString(SystemSeparators().decimalPoint)) + 2;
    // With limits, room for the symbol after a value outside them.
    if (!g_.limits.empty())
        valueWidth += fontMetrics().horizontalAdvance(QStringLiteral(" \u25B2")) + 4;
    // data_ and rows_ are both indexed by row = channel - lo. rows_ starts Empty, so markStaleRows
    // leaves the "--" labels alone until showValue first fills them.
    const int n = rows();
    data_.resize(static_cast<std::size_t>(n));
    rows_.assign(static_cast<std::size_t>(n), Row{});
    for (int r = 0; r < n; ++r) {
        const pellwin::CoeffRec& rec = table[static_cast<std::size_t>(kind.lo + r)];
        // For Rudak A (47 rows, firstColumnRows 24), r 0..23 go to grid rows 0..23 from column 0,
        // and r 24..46 go to grid rows 0..22 from column 5. Columns 0-3 and 5-8 hold the number,
        // description, value and units, and column 4 is left empty as a gap.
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
    // The gap column gets a width only when a right block exists.
    if (n > kind.firstColumnRows)
        grid->setColumnMinimumWidth(4, 16);
    // Rows of the shorter column stay at the top.
    grid->setRowStretch(kind.firstColumnRows, 1);

    setCentralWidget(central);
    // Room in the title bar for the whole caption beside the window
    // manager's icon and buttons.
    const QSize hint = sizeHint();
    // For example, a title 120 pixels wide asks for 120 * 5 / 4 + 140 = 290 pixels.
    const int captionWidth = fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 140;
    setFixedSize(std::max(hint.width(), captionWidth), hint.height());
}

void ChannelWindow::follow(const Session& session) {
    // The session names a view, and only the window showing that view converts the record.
    connect(&session, &Session::channelRecordDue, this, [this](ChannelView view) {
        if (view == kind_.view)
            showData();
    });
    // After every refresh and every read: what the refresh did not write
    // is no reading of the current record.
    connect(&session, &Session::currentRecordChanged, this, &ChannelWindow::markStaleRows);
    // reads_ changes before markStaleRows runs, so every Current row of the old file goes stale,
    // even when the new file's current record has the same number.
    connect(&session, &Session::fileLoaded, this, [this] {
        ++reads_;
        markStaleRows();
    });
}

void ChannelWindow::showData() {
    const pellwin::ModGlobal& g = g_;
    if (!g.dataLoaded)
        return;
    const int k = g.currentRecord;
    // The record must lie within both the file's record count and the records actually stored.
    if (k < 0 || k >= g.recordCount || k >= g.Records.size())
        return;
    // Each channel position takes a low and a high byte, so a record shorter than 2 * positions is
    // skipped whole rather than read in part.
    const int positions = std::min<int>(g.numChannels, pellwin::kMaxChannels);
    if (g.Records.recordBytes() < 2 * positions)
        return;
    const std::string decimalPoint = SystemSeparators().decimalPoint;
    // ChanList is read from 1. The channel number at each position picks the row, and channels
    // outside lo..hi belong to another window.
    for (int i = 1; i <= positions; ++i) {
        const std::string& chan = g.ChanList[static_cast<std::size_t>(i)];
        const int c = pellwin::ChannelNumber(chan);
        if (c < kind_.lo || c > kind_.hi)
            continue;
        float v = 0.0f;
        pellwin::ConvertChannel(g, kind_.payload, chan, g.Records.low(k, i), g.Records.high(k, i), v);
        showValue(c - kind_.lo, ChannelValueText(v, decimalPoint),
                  LookOfChannel(g, kind_.payload, c, v, decimalPoint));
    }
    // Rows whose channel was not in this record keep their earlier stamp and are greyed here.
    markStaleRows();
}

void ChannelWindow::showValue(int row, const QString& text, const std::optional<LimitLook>& look) {
    QLabel* label = data_[static_cast<std::size_t>(row)];
    Row& shown = rows_[static_cast<std::size_t>(row)];
    // A stale row is disabled and carries its own tool tip and accessible name; these are undone
    // before the new value is written.
    if (shown.state == RowState::Stale)
        showPlain(label);
    shown.state = RowState::Current;
    shown.text = text;
    // This stamp is what markStaleRows compares against reads_ and the current record.
    shown.read = reads_;
    shown.record = g_.currentRecord;
    // Out of limits: the label shows the limit symbol, fills its background with the look's
    // colours and gets its tool tip. marked is set so that a later in-limit value resets the look.
    if (look) {
        label->setText(WithSymbol(text, *look));
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, look->background);
        palette.setColor(QPalette::WindowText, look->text);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->setToolTip(look->toolTip);
        shown.marked = true;
        return;
    }
    label->setText(text);
    // An unmarked current row already has the plain look, so only a marked row needs resetting.
    if (shown.marked) { // back to the look of every other value
        showPlain(label);
        shown.marked = false;
    }
}

void ChannelWindow::showPlain(QLabel* label) {
    label->setEnabled(true);
    label->setAutoFillBackground(false);
    // A default QPalette replaces the look's colours.
    label->setPalette(QPalette());
    label->setToolTip(QString());
    label->setAccessibleName(QString());
}

// Empty rows keep "--", and rows that are already Stale are not redone.
void ChannelWindow::markStaleRows() {
    for (int r = 0; r < rows(); ++r) {
        const Row& row = rows_[static_cast<std::size_t>(r)];
        if (row.state == RowState::Current && (row.read != reads_ || row.record != g_.currentRecord))
            showStale(r);
    }
}

void ChannelWindow::showStale(int row) {
    QLabel* label = data_[static_cast<std::size_t>(row)];
    Row& shown = rows_[static_cast<std::size_t>(row)];
    // The limit look and symbol go first, so the old text is shown bare, and the disabled state
    // then draws it greyed.
    showPlain(label);
    shown.state = RowState::Stale;
    shown.marked = false;
    label->setText(shown.text);
    // Disabled: drawn in the palette's disabled text colour, whatever the
    // palette, and read as unavailable.
    label->setEnabled(false);
    const QString what = tr("Not from the current record: %1 is the value of an earlier record or file")
                             .arg(shown.text);
    label->setToolTip(what);
    label->setAccessibleName(tr("%1, not from the current record").arg(shown.text));
}

QString ChannelValueText(float value, const std::string& decimalPoint) {
    return QString::fromStdString(pellwin::GeneralNumberText(value, 7, decimalPoint));
}

// The signal is sent after the close is accepted; WA_DeleteOnClose then deletes the window.
void ChannelWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closing(kind_.view);
}
