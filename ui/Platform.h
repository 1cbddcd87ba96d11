// What the windows ask of the desktop beyond drawing themselves: message
// boxes, the file-open dialog and the help viewer. The program uses the Qt
// implementation; tests use a scripted one that answers without a person.
#pragma once

#include "Host.h"
#include "modGlobal.h"

#include <QString>
#include <QStringList>

class QDateTime;
class QWidget;

// The details of the channel question: "Channel position 20 holds
// channel 2F, which Rudak B does not have (its channels are 0 to 29)."
QString ChannelMismatchDetails(const pellwin::ChannelMismatch& question);

class Platform {
public:
    virtual ~Platform() = default;

    // A message box: text, title, buttons (the first one the default) and
    // icon. Returns the button pressed.
    virtual pellwin::Answer message(const pellwin::Message& message, QWidget* parent) = 0;
    // A message box whose `details` (a long list) the user can unfold; a
    // platform without them shows the text alone.
    virtual pellwin::Answer detailedMessage(const pellwin::Message& message, const QString& details, QWidget* parent) {
        (void)details;
        return this->message(message, parent);
    }

    // The core's two questions as message boxes; true when the user lets
    // the operation go on (Yes, OK). The channel question names the
    // position and the channel in its details.
    bool askChannelMismatch(const pellwin::ChannelMismatch& question, QWidget* parent);
    bool askRecordCount(const pellwin::RecordCountMismatch& question, QWidget* parent);

    // The file-open dialog with the program's dialog settings (filter in the
    // "Name (*.ext)|*.ext" form, initial folder, file name). On a choice the
    // chosen path goes into settings.fileName and the result is true; a
    // cancel gives false and changes nothing.
    virtual bool openFile(pellwin::FileDialogSettings& settings, QWidget* parent) = 0;

    // Opens a document (the help file) with the desktop's handler. False
    // when it is missing or nothing could open it.
    virtual bool openDocument(const QString& path) = 0;

    // The dialogs of the Trend window and the pictures. A platform without
    // them answers as if the user cancelled.
    //
    // An open dialog that picks any number of existing files (Qt name
    // filters, ";;" between them). False on a cancel.
    virtual bool openFiles(const QString& title, const QString& filters, QStringList& paths, QWidget* parent) {
        (void)title, (void)filters, (void)paths, (void)parent;
        return false;
    }
    // A dialog that picks a folder. False on a cancel.
    virtual bool chooseFolder(const QString& title, QString& folder, QWidget* parent) {
        (void)title, (void)folder, (void)parent;
        return false;
    }
    // A save dialog starting at `path` with the filter `chosenFilter`
    // selected; on a choice both hold what the user picked. False on a cancel.
    virtual bool saveFile(const QString& title, const QString& filters, QString& path, QString& chosenFilter,
                          QWidget* parent) {
        (void)title, (void)filters, (void)path, (void)chosenFilter, (void)parent;
        return false;
    }
    // A date and time asked of the user, `value` holding the starting one
    // and, on OK, the answer. The file's times carry no zone: the value is
    // in UTC and shown as it is. False on a cancel.
    virtual bool askDateTime(const QString& title, const QString& prompt, QDateTime& value, QWidget* parent) {
        (void)title, (void)prompt, (void)value, (void)parent;
        return false;
    }
    // Shows the HTML user guide at `path` in the program's own guide window
    // (one window, brought to the front when shown again). False when the
    // file is missing or unreadable.
    virtual bool showGuide(const QString& path, QWidget* parent) = 0;
    // The same at the section whose heading has the id `section`; a
    // platform that cannot go to a section shows the guide from its top.
    virtual bool showGuideSection(const QString& path, const QString& section, QWidget* parent) {
        (void)section;
        return showGuide(path, parent);
    }

    // The folder where the program keeps the user's settings between runs
    // (the last Trend window), created when needed; empty: nothing is kept.
    virtual QString settingsFolder() { return {}; }
};

