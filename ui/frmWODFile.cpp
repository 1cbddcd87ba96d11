/*
 * Builds the WOD data file window and drives it while a file is read, exported and browsed. The
 * constructor builds the menus and four stacked blocks (header, channel list, navigation, view
 * boxes), then fixes the window to its own size hint. readFile and writeFile run the reader and
 * the export through host_; during a read this window is the reader's progress and receives
 * headerRead, channelsRead, recordsRead, stopped and finished in turn. Buttons, keys and the
 * scroll bar all set the session's current record, and the session's currentRecordChanged signal
 * comes back to ShowRecordTime. The channel and graph windows live in windows_, which other
 * windows share.
 */
#include "frmWODFile.h"

#include "CaptionColour.h"
#include "MenuItems.h"
#include "SystemLocale.h"
#include "TextForms.h"
#include "frmGraph.h"
#include "frmRecords.h"
#include "frmTrend.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QSignalBlocker>
#include <QTime>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The label is parented, so Qt deletes it with its parent; the Latin-1 name is its object name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Right-aligned and vertically centred unless another alignment is given, so captions line up
// against their value column.
QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour,
                     Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    QLabel* label = MakeLabel(parent, name, text);
    SetCaptionColour(label, colour);
    label->setAlignment(align);
    return label;
}

// A value label whose text may be longer than its place: it never widens
// the fixed-size window.
QLabel* ValueLabel(QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    // With the Ignored policy the layout disregards the text's size hint, and the explicit minimum
    // of 1 is used in place of a minimum taken from the text, so long text is cut off instead of
    // growing the column.
    QLabel* label = MakeLabel(parent, name);
    label->setAlignment(align);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(1);
    return label;
}

// The record time's zone, UTC: said to a screen reader, and by a small label
// at the right end of the time's row (the time's own texts stay).
void SayTimeZone(QGridLayout* grid, QLabel* time) {
    // Both texts go through QCoreApplication::translate with the "frmWODFile" context, so they can
    // be translated.
    time->setAccessibleDescription(QCoreApplication::translate("frmWODFile", "The time of the current record, in UTC"));
    auto* zone = MakeLabel(time->parentWidget(), "lblTimeZone", QCoreApplication::translate("frmWODFile", "UTC"));
    zone->setToolTip(QCoreApplication::translate("frmWODFile", "Record times are in UTC"));
    QFont small = zone->font();
    // The zone label's font is 85% of the label's own, e.g. 10 pt becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    zone->setFont(small);
    // Row 0 column 6 lies inside the cell the time label spans (columns 0 to 6), so the zone
    // overlaps the right end of the time's row without moving the centred time.
    grid->addWidget(zone, 0, 6, Qt::AlignRight | Qt::AlignVCenter);
}

// The file-name label: a path longer than its place is shown with its
// middle left out; the label's text and tool tip keep it whole.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Paints the frame, then the text elided in the middle to the contents width less the margin
    // on each side, in the label's own alignment and palette.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&p, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// The point size is fixed at 9.75 whatever the base font's size; only family and other attributes
// are kept.
QFont SizedFont(const QFont& base, bool bold) {
    QFont f = base;
    f.setPointSizeF(9.75);
    f.setBold(bold);
    return f;
}

// A sunken horizontal rule, used in the header and around the REV and FWD captions.
QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The three tables are indexed by static_cast<std::size_t>(ChannelView), so entry i belongs to the
// view whose value is i, and all three must stay in that order.
constexpr std::array<const char*, 4> kBoxNames{"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB",
                                               "chkViewRudakBCanLan"};
constexpr std::array<const char*, 4> kBoxCaptions{"Rudak A", "Rudak A Can/Lan", "Rudak B", "Rudak B Can/Lan"};
constexpr std::array<const char*, 4> kBoxTips{
    "Opens Window for Rudak A WOD Viewing", "Opens Window for Rudak A Can/Lan WOD Viewing",
    "Opens Window for Rudak B WOD Viewing", "Opens Window for Rudak B Can/Lan WOD Viewing"};

// The time label's text while no record is shown.
const QString kNoRecordTime = QStringLiteral("Time Value");


} // namespace

// The record-changed connection is made first; no record change comes while the window is being
// built.
frmWODFile::frmWODFile(Session& session, Platform& platform, ProgramWindows& windows, QWidget* parent)
    : QMainWindow(parent), session_(session), g_(session.data()), platform_(platform), windows_(windows),
      host_(platform, this) {
    connect(&session_, &Session::currentRecordChanged, this, &frmWODFile::ShowRecordTime);
    // Closing destroys the window; closeEvent clears windows_.wod, so ensure then builds a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmWODFile"));
    setWindowTitle(QStringLiteral("WOD Data File"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildWindow();

    // The focus window at construction starts as "now"; each change moves "now" into "before".
    // Being QPointers, both read null once their window is gone.
    focusNow_ = QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        focusBefore_ = focusNow_;
        focusNow_ = now;
    });

    // Channel windows left from an earlier WOD window report their closing here.
    for (auto& w : windows_.channels)
        if (w)
            watchChannelWindow(w);
}

frmWODFile::~frmWODFile() = default;

// Builds the window without a parent and without showing it, only when windows.wod holds none;
// otherwise the existing window is returned.
frmWODFile* frmWODFile::ensure(Session& session, Platform& platform, ProgramWindows& windows) {
    if (!windows.wod)
        windows.wod = new frmWODFile(session, platform, windows);
    return windows.wod;
}

void frmWODFile::buildWindow() {
    QMenu* file = AddMenu(menuBar(), QStringLiteral("&File"), QStringLiteral("File"));
    AddMenuItem(file, QStringLiteral("&Exit"), QStringLiteral("Exit"), this, &frmWODFile::exitWindows);
    QMenu* graph = AddMenu(menuBar(), QStringLiteral("&Graph"), QStringLiteral("Graph"));
    AddMenuItem(graph, QStringLiteral("&View Graph"), QStringLiteral("View"), this, &frmWODFile::viewGraph);
    AddMenuItem(graph, QStringLiteral("&Trend…"), QStringLiteral("mnuTrend"), this,
                [this] { frmTrend::showWindow(session_, platform_, windows_.trend); });
    AddMenuItem(graph, QStringLiteral("&Records…"), QStringLiteral("mnuRecords"), this,
                [this] { frmRecords::showWindow(session_, platform_, windows_.records, this); });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* outer = new QVBoxLayout(central);
    outer->addLayout(buildHeader(central));
    outer->addWidget(buildChannelList(central));
    outer->addWidget(buildNavigation(central));
    outer->addWidget(buildViewBox(central));
    setCentralWidget(central);
    // The minimum width of 460 is set before the size hint is read, and the window is then fixed
    // at that size, so it cannot be resized.
    central->setMinimumWidth(460);
    setFixedSize(sizeHint());
}

// Captions sit in columns 0 and 2 and values in the stretching columns 1 and 3 (at least 110 px
// each). Rows: 0 file name, 1 rule, 2–3 start and stop across three columns, 4–5 paired fields, 6
// estimated count, 7 channel list caption. The caller's outer layout takes ownership of the
// returned layout.
QGridLayout* frmWODFile::buildHeader(QWidget* central) {
    const QColor blue(0, 0, 255);
    const QColor green(0, 128, 0);
    // Header block.
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    header->setColumnMinimumWidth(1, 110);
    header->setColumnMinimumWidth(3, 110);
    header->addWidget(CaptionLabel(central, "lblFileName", QStringLiteral("WOD Data File:"), blue), 0, 0);
    lblInputFileName_ = new ElidedLabel(central);
    lblInputFileName_->setObjectName(QStringLiteral("lblInputFileName"));
    lblInputFileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblInputFileName_->setMinimumWidth(1);
    header->addWidget(lblInputFileName_, 0, 1, 1, 3);
    header->addWidget(Line(central), 1, 0, 1, 4);
    // A caption at (row, column) and its value label right of it, `span`
    // columns wide.
    const auto field = [&](int row, int column, const char* captionName, const QString& caption,
                           const QColor& colour, const char* valueName, Qt::Alignment align, int span) {
        header->addWidget(CaptionLabel(central, captionName, caption, colour), row, column);
        QLabel* value = ValueLabel(central, valueName, align);
        header->addWidget(value, row, column + 1, 1, span);
        return value;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    lblStart_ = field(2, 0, "lblStartTime", QStringLiteral("WOD Start Time:"), blue, "lblStart", left, 3);
    lblStop_ = field(3, 0, "lblStopTime", QStringLiteral("WOD Stop Time:"), blue, "lblStop", left, 3);
    lblCollInterval_ = field(4, 0, "lblCollInt", QStringLiteral("Collection  Interval:"), blue, "lblCollInterval",
                             Qt::AlignCenter, 1);
    lblReadCount_ = field(4, 2, "lblRecord", QStringLiteral("Reading Record:"), blue, "lblReadCount", left, 1);
    lblNumChan_ = field(5, 0, "lblNumChnl", QStringLiteral("Number of Channels:"), blue, "lblNumChan",
                        Qt::AlignCenter, 1);
    lblWriteCount_ = field(5, 2, "lblWriteRecord", QStringLiteral("Writing Record:"), blue, "lblWriteCount", left, 1);
    lblEstRec_ = field(6, 0, "lblEstRecords", QStringLiteral("Estimated Record Count:"), green, "lblEstRec",
                       Qt::AlignCenter, 1);
    header->addWidget(CaptionLabel(central, "lblChanlList", QStringLiteral("Channel List:"), blue,
                                   Qt::AlignLeft | Qt::AlignVCenter),
                      7, 0);
    return header;
}

// Horizontal scrolling is off and the widget is resizable, so the wrapped label takes the
// viewport's width and only scrolls vertically.
QWidget* frmWODFile::buildChannelList(QWidget* central) {
    // The channel list box keeps five lines on screen; a longer list (up to
    // 100 channels) scrolls inside it.
    auto* channelListBox = new QScrollArea(central);
    channelListBox->setObjectName(QStringLiteral("channelListBox"));
    channelListBox->setFrameShape(QFrame::Box);
    channelListBox->setWidgetResizable(true);
    channelListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblChannelList_ = MakeLabel(channelListBox, "lblChannelList", QStringLiteral("Channel Display"));
    lblChannelList_->setFont(SizedFont(lblChannelList_->font(), true));
    lblChannelList_->setWordWrap(true);
    lblChannelList_->setMargin(3);
    lblChannelList_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblChannelList_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    channelListBox->setWidget(lblChannelList_);
    // Five line spacings plus 10 px of margin, e.g. a 16 px line spacing gives a 90 px box.
    channelListBox->setFixedHeight(QFontMetrics(lblChannelList_->font()).lineSpacing() * 5 + 10);
    return channelListBox;
}

// A seven-column grid: row 0 the time across all columns; row 1 REV over 0–2, "Record" in 3 and
// FWD over 4–6; row 2 the buttons in 0–2 and 4–6 with the position label in 3; row 3 the scroll
// bar.
QWidget* frmWODFile::buildNavigation(QWidget* central) {
    // Navigation block.
    auto* nav = new QFrame(central);
    nav->setObjectName(QStringLiteral("navFrame"));
    nav->setFrameShape(QFrame::Box);
    auto* navGrid = new QGridLayout(nav);
    navGrid->setHorizontalSpacing(4);
    lblTime_ = ValueLabel(nav, "lblTime", Qt::AlignCenter);
    lblTime_->setText(kNoRecordTime);
    lblTime_->setToolTip(QStringLiteral("WOD Time of Current Record"));
    navGrid->addWidget(lblTime_, 0, 0, 1, 7);
    SayTimeZone(navGrid, lblTime_);

    auto* rev = new QHBoxLayout;
    rev->addWidget(Line(nav), 1);
    rev->addWidget(MakeLabel(nav, "Label1", QStringLiteral("REV")));
    rev->addWidget(Line(nav), 1);
    navGrid->addLayout(rev, 1, 0, 1, 3);
    QLabel* record = MakeLabel(nav, "lblRcrd", QStringLiteral("Record"));
    record->setAlignment(Qt::AlignCenter);
    navGrid->addWidget(record, 1, 3);
    auto* fwd = new QHBoxLayout;
    fwd->addWidget(Line(nav), 1);
    fwd->addWidget(MakeLabel(nav, "lblfwd", QStringLiteral("FWD")));
    fwd->addWidget(Line(nav), 1);
    navGrid->addLayout(fwd, 1, 4, 1, 3);

    struct ButtonEntry {
        const char* name;
        const char* caption;
        const char* tip;
        Move move;
        int column;
        Qt::Key key;
    };
    const ButtonEntry buttons[] = {
        {"cmdZero", "|<", "Start of Records", Move::Zero, 0, Qt::Key_Home},
        {"cmdRev10", "<<", "Back 10 Records", Move::Rev10, 1, Qt::Key_PageUp},
        {"cmdRev", "<", "Back 1 Record", Move::Rev, 2, Qt::Key_Left},
        {"cmdFwd", ">", "Fwd 1 Record", Move::Fwd, 4, Qt::Key_Right},
        {"cmdFwd10", ">>", "Fwd 10 Records", Move::Fwd10, 5, Qt::Key_PageDown},
        {"cmdEnd", ">|", "End of Records", Move::End, 6, Qt::Key_End},
    };
    for (const ButtonEntry& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), nav);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setFont(SizedFont(button->font(), true));
        // Every button is the width of ">>" plus 28 px, so all six match whatever their caption.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral(">>")) + 28);
        // Copied out so the lambda captures the move by value rather than the loop's reference.
        const Move m = b.move;
        connect(button, &QPushButton::clicked, this, [this, m] { move(m); });
        // The key does what a click of the button does.
        auto* key = new QShortcut(QKeySequence(b.key), this);
        // The shortcut is parented to this window, so it works while this window is active, and it
        // clicks the button, so key and mouse take the same path.
        connect(key, &QShortcut::activated, button, &QPushButton::click);
        navGrid->addWidget(button, 2, b.column);
    }
    lblPos_ = MakeLabel(nav, "lblPos", QStringLiteral("-"));
    lblPos_->setFrameShape(QFrame::Box);
    lblPos_->setAlignment(Qt::AlignCenter);
    lblPos_->setFont(SizedFont(lblPos_->font(), false));
    // Wide enough for six digits plus 8 px, i.e. record numbers up to 999999 without clipping.
    lblPos_->setMinimumWidth(QFontMetrics(lblPos_->font()).horizontalAdvance(QStringLiteral("000000")) + 8);
    navGrid->addWidget(lblPos_, 2, 3);

    hscroll_ = new QScrollBar(Qt::Horizontal, nav);
    hscroll_->setObjectName(QStringLiteral("hscroll"));
    hscroll_->setAccessibleName(QStringLiteral("Record"));
    // The range used until a file is read; readFile and ShowRecordTime narrow it to the file.
    hscroll_->setRange(0, 32767);
    hscroll_->setValue(0);
    hscroll_->setSingleStep(1);
    hscroll_->setPageStep(5);
    // Only a released thumb, an arrow or a trough click counts.
    hscroll_->setTracking(false);
    connect(hscroll_, &QScrollBar::valueChanged, this, &frmWODFile::scrollChanged);
    navGrid->addWidget(hscroll_, 3, 0, 1, 7);
    return nav;
}

// Two-by-two grid: views whose payload is B go in column 1, the Can/Lan views in row 1, e.g.
// RudakBCanLan lands at row 1, column 1.
QWidget* frmWODFile::buildViewBox(QWidget* central) {
    // View block. The box's centred title is the lblView caption.
    auto* viewBox = new QGroupBox(QStringLiteral("View WOD Telemetry"), central);
    viewBox->setObjectName(QStringLiteral("lblView"));
    viewBox->setAlignment(Qt::AlignHCenter);
    auto* viewGrid = new QGridLayout(viewBox);
    for (ChannelView v : kAllViews) {
        const auto i = static_cast<std::size_t>(v);
        auto* box = new QCheckBox(QString::fromLatin1(kBoxCaptions[i]), viewBox);
        box->setObjectName(QString::fromLatin1(kBoxNames[i]));
        box->setToolTip(QString::fromLatin1(kBoxTips[i]));
        // The view is captured by value, so each box reports its own view to viewToggled.
        connect(box, &QCheckBox::toggled, this, [this, v](bool ticked) { viewToggled(v, ticked); });
        boxes_[i] = box;
        const bool payloadB = PayloadOf(v) == pellwin::Payload::B;
        const bool canLan = v == ChannelView::RudakACanLan || v == ChannelView::RudakBCanLan;
        viewGrid->addWidget(box, canLan ? 1 : 0, payloadB ? 1 : 0);
    }
    return viewBox;
}

// self is checked after ReadWodFile returns; if the window was destroyed during the read, the
// report is returned without touching any member.
pellwin::ReadReport frmWODFile::readFile(const std::string& path, QWidget* starter) {
    QPointer<frmWODFile> self(this);
    host_.begin(starter);
    pellwin::ReadReport report = pellwin::ReadWodFile(g_, path, host_, *this);
    if (!self)
        return report;
    host_.end();
    // Ends the count throttling, so the last read count is shown even if it fell inside a repaint
    // interval.
    counts_.finish();
    if (report.outcome != pellwin::ReadOutcome::Completed)
        return report;
    // The scroll bar spans the new file from its first record on.
    {
        // The blocker keeps the range change and the reset to 0 from running scrollChanged. A file
        // of 250 records gives 0..249; an empty file gives 0..0.
        const QSignalBlocker quiet(hscroll_);
        hscroll_->setRange(0, std::max(0, g_.recordCount - 1));
        hscroll_->setValue(0);
    }
    // Announced only after the scroll bar fits the new file.
    session_.announceFileLoaded();
    return report;
}

pellwin::ExportReport frmWODFile::writeFile(bool rudakA, bool rudakB, QWidget* starter) {
    QPointer<frmWODFile> self(this);
    host_.begin(starter);
    pellwin::ExportReport report =
        pellwin::WriteCommaDelimitedFile(g_, rudakA, rudakB, host_, SystemSeparators(), {}, [this](int count) {
            counts_.set(lblWriteCount_, count);
        });
    // As in readFile, a window destroyed during the export is left alone.
    if (self) {
        host_.end();
        counts_.finish();
    }
    return report;
}

// ---- What the reader found, as it goes ----

void frmWODFile::headerRead(const pellwin::WodFileInfo& info) {
    // The window is shown before the header's labels are filled; the full path also goes to the
    // tool tip because the label may elide it.
    showForReader();
    const pellwin::WodFileTexts t = pellwin::TextsOf(info, SystemSeparators());
    lblInputFileName_->setText(QString::fromStdString(t.file));
    lblInputFileName_->setToolTip(lblInputFileName_->text());
    lblEstRec_->setText(QString::fromStdString(t.estimatedRecords));
    lblCollInterval_->setText(QString::fromStdString(t.interval));
    lblNumChan_->setText(QString::fromStdString(t.numChannels));
    lblStart_->setText(QString::fromStdString(t.start));
    lblStop_->setText(QString::fromStdString(t.stop));
    // An immediate repaint, because the read goes on before the event loop would paint.
    repaint();
}

void frmWODFile::channelsRead(const pellwin::WodFileInfo& info) {
    lblChannelList_->setText(QString::fromStdString(pellwin::TextsOf(info).channelList));
}

// counts_ repaints at most once per kCountRepaintMs.
void frmWODFile::recordsRead(int count) { counts_.set(lblReadCount_, count); }

void frmWODFile::stopped() { hideForReader(); }

void frmWODFile::finished(const pellwin::WodFileInfo&) {
    showForReader();
    // No record of the new file has been shown yet.
    lblPos_->setText(QStringLiteral("-"));
    showNoRecord();
}

// ---- Shows by the reader ----

void frmWODFile::showForReader() {
    // The state is read before show changes it: whether the window was already visible and not
    // minimised, and whether it was active; showActivation_ says whether this show brings an
    // activation of its own.
    const bool minimised = isMinimized();
    const bool ownActivation = showActivation_.shown(isVisible() && !minimised, isActiveWindow());
    // Clears only the minimised bit, so a maximised state is kept.
    if (minimised)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The activation this show brings is answered here, at once.
    if (ownActivation)
        startOfRecords();
}

void frmWODFile::hideForReader() {
    // showActivation_ is told of the hide so the next reader show is judged afresh.
    hide();
    showActivation_.hidden();
}

// ---- Moves ----

void frmWODFile::move(Move m) {
    // MoveTarget gets the current record, the record count and whether no record has been shown;
    // the result goes to the session, whose signal runs ShowRecordTime.
    const bool initial = lblPos_->text() == QLatin1String("-");
    session_.setCurrentRecord(MoveTarget(m, g_.currentRecord, g_.recordCount, initial));
}

void frmWODFile::showNoRecord() {
    lblTime_->setText(kNoRecordTime);
    lblWriteCount_->clear();
}

void frmWODFile::startOfRecords() { move(Move::Zero); }

void frmWODFile::RefreshChannelWindows() { session_.refresh(); }

void frmWODFile::ShowRecordTime() {
    // Example: currentRecord 41 of 250 sets the bar to 41 in the range 0..249 and the position
    // label to "42", as the label counts from 1.
    const int k = g_.currentRecord;
    // Before any file has been read there is no time to show.
    if (g_.dataLoaded)
        lblTime_->setText(GeneralDateText(pellwin::RecordTime(g_, k), QLocale::system()));
    // The range follows the file first, so that a position beyond the range
    // of the earlier file is not cut back to it.
    const int top = std::max(0, g_.recordCount - 1);
    // The range is only reset when it differs, and quietly, since setRange alone could clamp the
    // value and emit a change.
    if (hscroll_->maximum() != top || hscroll_->minimum() != 0) {
        const QSignalBlocker quiet(hscroll_);
        hscroll_->setRange(0, top);
    }
    hscroll_->setValue(k); // a different position runs the scroll-bar change
    lblPos_->setText(g_.recordCount > 0 ? QString::number(g_.currentRecord + 1) : QStringLiteral("-"));
}

// The range is fitted quietly first, so its own clamping cannot re-enter this slot; the bar's
// value then becomes the current record.
void frmWODFile::scrollChanged(int) {
    {
        const QSignalBlocker quiet(hscroll_);
        hscroll_->setRange(0, std::max(0, g_.recordCount - 1));
    }
    session_.setCurrentRecord(hscroll_->value());
}

// ---- Channel windows, graph, closing ----

ChannelWindow* frmWODFile::channelWindow(ChannelView view) const {
    // Null when no window of that view is held.
    return windows_.channels[static_cast<std::size_t>(view)];
}

void frmWODFile::watchChannelWindow(ChannelWindow* window) {
    // Unticking the box emits toggled, so a closing channel window also goes through
    // viewToggled(false): following stops and the window is hidden. The connection ends with this
    // window, which is why the constructor re-watches windows left from an earlier one.
    connect(window, &ChannelWindow::closing, this, [this](ChannelView v) { viewBox(v)->setChecked(false); });
}

void frmWODFile::viewToggled(ChannelView view, bool ticked) {
    // A reference into the shared slot, so creating a window here also stores it in windows_.
    QPointer<ChannelWindow>& w = windows_.channel(view);
    if (!ticked) {
        session_.setFollowing(view, false);
        if (w)
            w->hide();
        return;
    }
    if (!w) {
        w = new ChannelWindow(KindOf(view), session_);
        // A closed window is gone for good, even before Qt deletes it: the
        // next tick creates a fresh one.
        connect(w, &ChannelWindow::closing, w, [&windows = windows_, view] { windows.channel(view) = nullptr; });
        watchChannelWindow(w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    // Follows the record from now on, and shows it at once when its payload
    // is the selected one.
    session_.setFollowing(view, true);
}

// An open graph is only brought forward; frmGraph::create may return null, and then nothing opens.
void frmWODFile::viewGraph() {
    if (windows_.graph) {
        windows_.graph->show();
        windows_.graph->raise();
        windows_.graph->activateWindow();
        return;
    }
    frmGraph* graph = frmGraph::create(session_, platform_, this);
    if (!graph)
        return;
    graph->setAttribute(Qt::WA_DeleteOnClose);
    windows_.graph = graph;
    graph->show();
    graph->raise();
    graph->activateWindow();
}

void frmWODFile::exitWindows() {
    for (ChannelView v : kAllViews)
        if (ChannelWindow* w = channelWindow(v))
            w->close();
    // The slot is cleared only when the graph accepts its close.
    if (windows_.graph && windows_.graph->close())
        windows_.graph = nullptr;
    close();
}

void frmWODFile::closeEvent(QCloseEvent* event) {
    // Channel windows are hidden, not closed, so they live on for the next WOD window to re-watch.
    for (ChannelView v : {ChannelView::RudakA, ChannelView::RudakB, ChannelView::RudakACanLan,
                          ChannelView::RudakBCanLan})
        if (ChannelWindow* w = channelWindow(v))
            w->hide();
    event->accept();
    // The boxes go with this window: no channel window follows the record
    // until the next window's boxes are ticked.
    session_.followNone();
    // After this no session signal reaches the closing window, so ShowRecordTime no longer touches
    // its labels.
    disconnect(&session_, nullptr, this, nullptr);
    if (windows_.wod == this)
        windows_.wod = nullptr;
}

// ---- Activation ----

bool frmWODFile::comesFromProgramWindow(const QWindow* before, const QWindow* self) {
    // type() must be exactly Qt::Window, so dialogs, tools and popups do not count; a null before
    // (another program) gives false.
    return before != nullptr && before != self && before->type() == Qt::Window;
}

// Every event still goes on to QMainWindow::event; an activation only may add a jump to the first
// record first.
bool frmWODFile::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        const QWindow* self = windowHandle();
        // The focus-window signal may come before or after this event.
        const QWindow* before = focusNow_ == self ? focusBefore_.data() : focusNow_.data();
        if (showActivation_.activated(comesFromProgramWindow(before, self)))
            startOfRecords();
    }
    return QMainWindow::event(event);
}
