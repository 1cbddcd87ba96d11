// The Platform of the desktop program: Qt's message boxes, its file-open
// dialog, the desktop's handler for documents and the guide window.
#pragma once

#include "Platform.h"

#include <QPointer>

class frmGuide;

// The real dialogs.
class QtPlatform : public Platform {
public:
    ~QtPlatform() override;
    pellwin::Answer message(const pellwin::Message& message, QWidget* parent) override;
    pellwin::Answer detailedMessage(const pellwin::Message& message, const QString& details, QWidget* parent) override;
    bool openFile(pellwin::FileDialogSettings& settings, QWidget* parent) override;
    // Windows help files (.hlp, .chm) have a viewer only on Windows;
    // elsewhere they are refused rather than shown as raw text.
    bool openDocument(const QString& path) override;
    bool openFiles(const QString& title, const QString& filters, QStringList& paths, QWidget* parent) override;
    bool chooseFolder(const QString& title, QString& folder, QWidget* parent) override;
    bool saveFile(const QString& title, const QString& filters, QString& path, QString& chosenFilter,
                  QWidget* parent) override;
    bool askDateTime(const QString& title, const QString& prompt, QDateTime& value, QWidget* parent) override;
    bool showGuide(const QString& path, QWidget* parent) override;
    bool showGuideSection(const QString& path, const QString& section, QWidget* parent) override;
    QString settingsFolder() override;

private:
    QPointer<frmGuide> guide_;
};
