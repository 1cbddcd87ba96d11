/*
 * Shows and reads UTC times in a line edit. Parse accepts the shown form or ISO 8601, Format
 * writes the shown form, and clamped holds values inside the optional range. textChanged drives
 * markValidity, which shows or hides the warning action. editingFinished rewrites a valid text in
 * the shown form. Up and Down go through step, which changes the part under the cursor and then
 * puts the cursor back.
 */
#include "DateTimeField.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <QTimeZone>

namespace {

const QString kForm = QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'");

} // namespace

DateTimeField::DateTimeField(QWidget* parent) : QLineEdit(parent) {
    invalidMark_ = addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    invalidMark_->setObjectName(QStringLiteral("actNotATime"));
    invalidMark_->setText(QStringLiteral("Not a date and time"));
    invalidMark_->setToolTip(
        QStringLiteral("Not a date and time. Type it as 2001-05-24 06:00:00 UTC or 2001-05-24T06:00:00Z."));
    invalidMark_->setVisible(false);
    // Room for the whole shown form and the mark.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00 UTC")) +
                    2 * fontMetrics().height() + 12);
    connect(this, &QLineEdit::textChanged, this, &DateTimeField::markValidity);
    // A typed time is shown back in the field's form (within the range)
    // once typing is done.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // setDateTime is called only when the text differs, which also pulls an out-of-range typed
        // time to its bound; a text already in the shown form is not set again.
        if (const QDateTime value = dateTime(); value.isValid() && text() != Format(value))
            setDateTime(value);
    });
}

void DateTimeField::setDateTimeRange(const QDateTime& min, const QDateTime& max) {
    min_ = min;
    max_ = max;
}

void DateTimeField::setDateTime(const QDateTime& value) {
    setText(Format(clamped(value)));
}

QDateTime DateTimeField::dateTime() const {
    const QDateTime value = Parse(text());
    return value.isValid() ? clamped(value) : value;
}

// An invalid min_ or max_ leaves that side without a bound.
QDateTime DateTimeField::clamped(const QDateTime& value) const {
    if (min_.isValid() && value < min_)
        return min_;
    if (max_.isValid() && value > max_)
        return max_;
    return value;
}

QDateTime DateTimeField::Parse(const QString& text) {
    // Uppercasing lets a lowercase "utc", "z" or "t" be accepted.
    QString t = text.trimmed().toUpper();
    if (t.endsWith(QStringLiteral("UTC")))
        t = t.chopped(3).trimmed();
    const auto utcSecond = [](const QDateTime& d) {
        // Going through whole seconds since the epoch drops milliseconds and gives UTC: for
        // example, 06:00:00.750+02:00 becomes 04:00:00 UTC.
        return d.isValid() ? QDateTime::fromSecsSinceEpoch(d.toSecsSinceEpoch(), QTimeZone::utc()) : QDateTime();
    };
    // For example, "2001-05-24" gives 2001-05-24 00:00:00 UTC.
    if (t.size() == 10) { // a date alone: its midnight
        const QDate date = QDate::fromString(t, Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0), QTimeZone::utc()) : QDateTime();
    }
    // A time without a zone is in UTC, like every time the field shows.
    if (const QDateTime d = QDateTime::fromString(t + QLatin1Char('Z'), Qt::ISODateWithMs); d.isValid())
        return utcSecond(d);
    // Appending Z fails when the text already names a zone, so it is parsed as given; a result
    // still in local time named no zone and is rejected.
    const QDateTime zoned = QDateTime::fromString(t, Qt::ISODateWithMs);
    return zoned.timeSpec() == Qt::LocalTime ? QDateTime() : utcSecond(zoned);
}

QString DateTimeField::Format(const QDateTime& value) {
    // toUTC makes a value carrying an offset still show in UTC.
    return value.toUTC().toString(kForm);
}

void DateTimeField::keyPressEvent(QKeyEvent* event) {
    // Up and Down are consumed here; every other key goes to QLineEdit.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateTimeField::step(int steps) {
    const QDateTime value = dateTime();
    if (!value.isValid())
        return;
    // The parts of the shown form by the cursor's place in it:
    // yyyy-MM-dd HH:mm:ss UTC, each part's end counting as the part.
    const int at = Format(value) == text() ? cursorPosition() : 0;
    QDateTime moved;
    if (at <= 4)
        moved = value.addYears(steps);
    else if (at <= 7)
        moved = value.addMonths(steps);
    else if (at <= 10)
        moved = value.addDays(steps);
    else
        moved = value.addSecs(steps * (at <= 13 ? 3600 : at <= 16 ? 60 : 1));
    // setDateTime clamps, so stepping past the range stops at the bound. setText moves the cursor
    // to the end, so its place is restored.
    setDateTime(moved);
    setCursorPosition(at);
}

void DateTimeField::markValidity() {
    // Validity uses Parse rather than dateTime, so a time outside the range still counts as valid.
    const bool valid = Parse(text()).isValid();
    invalidMark_->setVisible(!valid);
    setAccessibleDescription(valid ? QString() : invalidMark_->text());
}
