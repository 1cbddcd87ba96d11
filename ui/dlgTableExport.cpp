/*
 * A dialog that exports the loaded WOD file as a CSV table. The user ticks channels and picks a
 * UTC time span, and save checks those choices, asks for an output name and writes through
 * WriteTableFile. The constructor builds the widgets; then addChannels lists every channel
 * position and setTimes bounds both date fields by the file's first and last record times. request
 * turns ticks and times into a TableRequest, leaving channels and times unset when the whole file
 * is wanted; save calls it once to check and again to write.
 */
#include "dlgTableExport.h"

#include "Coefficients.h"
#include "DateTimeField.h"
#include "Texts.h"
#include "WodRecords.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// Times are made and shown in UTC, so the fields' values map straight back through
// toSecsSinceEpoch.
QDateTime UtcTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

QString Trimmed(const std::string& text) {
    return QString::fromStdString(pellwin::TrimTrailingBlanks(text));
}

} // namespace

dlgTableExport::dlgTableExport(const Session& session, Platform& platform, pellwin::Payload payload, QWidget* parent)
    : QDialog(parent), g_(session.data()), platform_(platform), payload_(payload) {
    setObjectName(QStringLiteral("dlgTableExport"));
    setWindowTitle(QStringLiteral("Export Table"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&Channels:"), this);
    lstChannels_ = new QListWidget(this);
    lstChannels_->setObjectName(QStringLiteral("lstChannels"));
    lstChannels_->setAccessibleName(QStringLiteral("Channels"));
    caption->setBuddy(lstChannels_);
    layout->addWidget(caption);
    layout->addWidget(lstChannels_);
    auto* ticks = new QHBoxLayout;
    // The two buttons differ only in text, object name and the tick state they set on every row.
    for (const auto& [text, name, state] : {std::tuple{"Select &All", "cmdSelectAll", Qt::Checked},
                                            std::tuple{"Select &None", "cmdSelectNone", Qt::Unchecked}}) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so Enter does not press it while it has the focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, tick = state] {
            for (int i = 0; i < lstChannels_->count(); ++i)
                lstChannels_->item(i)->setCheckState(tick);
        });
        ticks->addWidget(button);
    }
    ticks->addStretch(1);
    layout->addLayout(ticks);

    auto* range = new QFormLayout;
    dtFrom_ = new DateTimeField(this);
    dtFrom_->setObjectName(QStringLiteral("dtFrom"));
    dtTo_ = new DateTimeField(this);
    dtTo_->setObjectName(QStringLiteral("dtTo"));
    range->addRow(QStringLiteral("&From:"), dtFrom_);
    range->addRow(QStringLiteral("&To:"), dtTo_);
    layout->addLayout(range);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOK_ = buttons->button(QDialogButtonBox::Ok);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &dlgTableExport::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    addChannels();
    setTimes();
}

// One row per channel position: position, channel number, description and
// units from the payload's table; all ticked.
void dlgTableExport::addChannels() {
    // Positions run from 1 to numChannels, so index 0 of ChanList is never read.
    for (int j = 1; j <= g_.numChannels; ++j) {
        const std::string& text = g_.ChanList[static_cast<std::size_t>(j)];
        const int channel = pellwin::ChannelNumber(text);
        // A text without a valid channel number, or one the payload's table lacks, gets no
        // description or units and stores -1 as its data.
        const pellwin::CoeffRec* rec = channel == pellwin::kInvalidChannel ? nullptr : g_.coefficient(payload_, channel);
        QString label = QString::number(j) + QStringLiteral(": ") + QString::fromStdString(text);
        if (rec)
            label += QLatin1Char(' ') + Trimmed(rec->Desc) + QStringLiteral(" [") + Trimmed(rec->Units) +
                     QLatin1Char(']');
        auto* item = new QListWidgetItem(label, lstChannels_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // request skips -1 when collecting ticked channels, yet an unticked -1 row still makes the
        // selection partial.
        item->setData(Qt::UserRole, rec ? channel : -1);
    }
}

// The times of the file's first and last record, in UTC.
void dlgTableExport::setTimes() {
    // Every record of the file counts, also beyond the 10001 the program
    // keeps; a file that can no longer be read leaves the records loaded.
    std::int64_t first = 0;
    std::int64_t last = 0;
    // Fallback from what was loaded: the start date plus (recordCount - 1) intervals, so 5 records
    // every 60 s end 240 s after the start, and 0 records give last equal to first.
    if (!pellwin::ReadWodTimeSpan(g_.inputFileName, first, last)) {
        first = pellwin::UnixSecondsFromDate(g_.startTime);
        last = first + std::max(g_.recordCount - 1, 0) * std::int64_t{g_.collInterval};
    }
    first_ = UtcTime(first);
    last_ = UtcTime(last);
    for (DateTimeField* edit : {dtFrom_, dtTo_})
        edit->setDateTimeRange(first_, last_);
    dtFrom_->setDateTime(first_);
    dtTo_->setDateTime(last_);
}

pellwin::TableRequest dlgTableExport::request() const {
    pellwin::TableRequest r;
    r.inputs.push_back({g_.inputFileName, nullptr});
    r.payload = payload_;
    // The window has asked about each channel number the payload lacks, and
    // the file is loaded only when each was kept as the marker.
    r.foreignChannelsKept = true;
    // Any unticked row clears `all`; only then is the list passed, so all rows ticked means every
    // channel, with duplicates dropped.
    bool all = true;
    std::vector<int> channels;
    for (int i = 0; i < lstChannels_->count(); ++i) {
        const QListWidgetItem* item = lstChannels_->item(i);
        const int channel = item->data(Qt::UserRole).toInt();
        if (item->checkState() != Qt::Checked)
            all = false;
        else if (channel >= 0 && std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(channel);
    }
    if (!all)
        r.channels = channels;
    // Times are set only when either field moved off the file's bounds, so the untouched defaults
    // ask for no time limit at all.
    if (dtFrom_->dateTime() != first_ || dtTo_->dateTime() != last_) {
        r.from = dtFrom_->dateTime().toSecsSinceEpoch();
        r.to = dtTo_->dateTime().toSecsSinceEpoch();
    }
    return r;
}

// Same folder and base name with .csv; completeBaseName keeps all but the last suffix, so
// run.1.wod gives run.1.csv.
QString dlgTableExport::DefaultOutputName(const QString& wodPath) {
    const QFileInfo info(wodPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
}

void dlgTableExport::save() {
    // What cannot be written is said before the save dialog asks for a name.
    const pellwin::TableRequest wanted = request();
    // An empty list arises only when some row is unticked and no ticked row has a valid channel;
    // with every row ticked, channels stays unset.
    if (wanted.channels && wanted.channels->empty()) {
        platform_.message({std::string(pellwin::kNoChannelTickedText), "Export Table", pellwin::Buttons::Ok,
                           pellwin::Icon::Warning},
                          this);
        return;
    }
    for (DateTimeField* field : {dtFrom_, dtTo_}) {
        // An invalid date stops the save and focuses that field with its text selected; From is
        // checked before To.
        if (field->dateTime().isValid())
            continue;
        const QString text = QStringLiteral("%1 is not a date and time: \u201c%2\u201d.\nType it as %3 or in ISO 8601 (%4).")
                                 .arg(field == dtFrom_ ? QStringLiteral("From") : QStringLiteral("To"),
                                      field->text().trimmed(), DateTimeField::Format(first_),
                                      first_.toString(Qt::ISODate));
        platform_.message({text.toStdString(), "Export Table", pellwin::Buttons::Ok, pellwin::Icon::Warning}, this);
        field->setFocus();
        field->selectAll();
        return;
    }
    // Equal From and To pass this check.
    if (dtFrom_->dateTime() > dtTo_->dateTime()) {
        platform_.message({"The time From is after the time To.", "Export Table", pellwin::Buttons::Ok,
                           pellwin::Icon::Warning},
                          this);
        return;
    }
    QString path = DefaultOutputName(QString::fromStdString(g_.inputFileName));
    QString filter = QStringLiteral("CSV Files (*.csv)");
    if (!platform_.saveFile(QStringLiteral("Export Table"), filter + QStringLiteral(";;All Files (*)"), path, filter,
                            this))
        return;
    // The path is written with native separators; on failure the dialog stays open with its
    // choices.
    const pellwin::TableReport report = pellwin::WriteTableFile(g_, request(), QDir::toNativeSeparators(path).toStdString());
    if (!report.written) {
        platform_.message({report.error, "Table Export Error", pellwin::Buttons::Ok, pellwin::Icon::Error}, this);
        return;
    }
    accept();
}
