// The Platform of the desktop program: Qt's message boxes, its file-open
// dialog and the desktop's handler for documents.
#pragma once

#include "Platform.h"

// The real dialogs.
class QtPlatform : public Platform {
public:
    pellwin::Answer message(const pellwin::Message& message, QWidget* parent) override;
    bool openFile(pellwin::FileDialogSettings& settings, QWidget* parent) override;
    bool openDocument(const QString& path) override;
};
