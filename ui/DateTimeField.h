// A time in UTC that the user types whole, as one text: in the form the
// field shows it (2001-05-24 06:00:00 UTC) or in ISO 8601
// (2001-05-24T06:00:00Z, with or without seconds, with a zone offset, or a
// date alone for its midnight). Up and Down step the part under the cursor
// as a date-time spin box does. A text that is no time is kept as typed and
// marked; the value then is an invalid QDateTime until it is corrected.
#pragma once

#include <QDateTime>
#include <QLineEdit>

class QAction;

class DateTimeField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateTimeField(QWidget* parent = nullptr);

    // The earliest and latest time the field gives; a typed time outside
    // them gives the nearer one, shown once typing is done.
    void setDateTimeRange(const QDateTime& min, const QDateTime& max);
    // Shows `value` (within the range) in the field's form.
    void setDateTime(const QDateTime& value);
    // The typed time within the range, in UTC; invalid while the text is
    // no time.
    QDateTime dateTime() const;

    // The text's time in UTC to the second, or an invalid QDateTime.
    static QDateTime Parse(const QString& text);
    // `value` in the field's form: 2001-05-24 06:00:00 UTC.
    static QString Format(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDateTime clamped(const QDateTime& value) const;
    // Up or Down (`steps` +1 or -1) on the part under the cursor.
    void step(int steps);
    void markValidity();

    QDateTime min_, max_;
    QAction* invalidMark_ = nullptr;
};
