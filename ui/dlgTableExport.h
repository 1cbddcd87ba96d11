// Export › Export Table…: the channels (ticked) and the stretch of time of
// the loaded WOD file to write as a CSV table, and the name to save it
// under.
#pragma once

#include "Platform.h"
#include "Session.h"
#include "TableExport.h"
#include "modGlobal.h"

#include <QDateTime>
#include <QDialog>

#include <string>

class DateTimeField;
class QListWidget;
class QPushButton;

class dlgTableExport : public QDialog {
    Q_OBJECT
public:
    // For the WOD file loaded in the session, converted with `payload`.
    dlgTableExport(const Session& session, Platform& platform, pellwin::Payload payload, QWidget* parent = nullptr);

private:
    // The table the controls describe: every position while all are ticked,
    // else the channels of the ticked positions; the whole file while the
    // two times are those of its first and last record.
    pellwin::TableRequest request() const;
    // NAME.csv beside the WOD file NAME.wod.
    static QString DefaultOutputName(const QString& wodPath);
    void addChannels();
    void setTimes();
    // OK: the save dialog, then the table. Nothing ticked to write, a From
    // or To that is no time, or From after To, is said at once, without the
    // save dialog. The dialog closes
    // once the table is written; it stays open after a cancel, or after a
    // failure, which a message explains.
    void save();

    const pellwin::ModGlobal& g_;
    Platform& platform_;
    pellwin::Payload payload_;
    QDateTime first_, last_; // of the whole file
    QListWidget* lstChannels_ = nullptr;
    DateTimeField* dtFrom_ = nullptr;
    DateTimeField* dtTo_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};
