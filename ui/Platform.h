// What the windows ask of the desktop beyond drawing themselves: message
// boxes, the file-open dialog and the help viewer. The program uses the Qt
// implementation; tests use a scripted one that answers without a person.
#pragma once

#include "Host.h"
#include "modGlobal.h"

#include <QString>

class QWidget;

class Platform {
public:
    virtual ~Platform() = default;

    // A message box: text, title, buttons (the first one the default) and
    // icon. Returns the button pressed.
    virtual pellwin::Answer message(const pellwin::Message& message, QWidget* parent) = 0;

    // The core's two questions as message boxes; true when the user lets
    // the operation go on (Yes, OK).
    bool askChannelMismatch(QWidget* parent);
    bool askRecordCount(const pellwin::RecordCountMismatch& question, QWidget* parent);

    // The file-open dialog with the program's dialog settings (filter in the
    // "Name (*.ext)|*.ext" form, initial folder, file name). On a choice the
    // chosen path goes into settings.fileName and the result is true; a
    // cancel gives false and changes nothing.
    virtual bool openFile(pellwin::FileDialogSettings& settings, QWidget* parent) = 0;

    // Opens a document (the help file) with the desktop's handler. False
    // when it is missing or nothing could open it.
    virtual bool openDocument(const QString& path) = 0;

    // Shows the HTML user guide at `path` in the program's own guide window
    // (one window, brought to the front when shown again). False when the
    // file is missing or unreadable.
    virtual bool showGuide(const QString& path, QWidget* parent) = 0;
};
