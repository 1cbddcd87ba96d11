/*
 * Stands in for the platform in the window tests. Each dialog call records what it was asked into
 * public members that the test reads, then returns the answer the test put in the matching next…
 * member. An unset or empty answer counts as a cancel. Every message box goes through
 * detailedMessage. That method counts the visible top-level windows, records the box, calls
 * onMessage while the box is still unanswered, and takes the answer from the AnswerScript.
 * Documents and guides open only when their path is in openable.
 */
#include "ScriptedPlatform.h"

#include <QApplication>
#include <QWidget>

// Routed through detailedMessage with empty details, so plain and detailed boxes land in shown the
// same way.
pellwin::Answer ScriptedPlatform::message(const pellwin::Message& message, QWidget* parent) {
    return detailedMessage(message, QString(), parent);
}

pellwin::Answer ScriptedPlatform::detailedMessage(const pellwin::Message& message, const QString& details,
                                                  QWidget* parent) {
    // The count is taken as the box appears, so a test can check which windows were still on
    // screen while the question was open.
    int visible = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        visible += w->isVisible() ? 1 : 0;
    shown.push_back({message, parent, visible, details});
    if (onMessage)
        onMessage(message);
    // Yes for a YesNo box and Ok for every other box is the default that nextAnswer is given.
    return nextAnswer(message.buttons == pellwin::Buttons::YesNo ? pellwin::Answer::Yes : pellwin::Answer::Ok);
}

// nextFile is never reset, so every later open dialog returns the same path until the test changes
// it. The settings are recorded before the file name is filled in.
bool ScriptedPlatform::openFile(pellwin::FileDialogSettings& settings, QWidget*) {
    dialogs.push_back(settings);
    if (!nextFile)
        return false;
    settings.fileName = *nextFile;
    return true;
}

bool ScriptedPlatform::openDocument(const QString& path) {
    documentsTried << path;
    return openable.contains(path);
}

bool ScriptedPlatform::openFiles(const QString& title, const QString&, QStringList& paths, QWidget*) {
    dialogTitles << title;
    if (nextFiles.isEmpty())
        return false;
    paths = nextFiles;
    return true;
}

bool ScriptedPlatform::chooseFolder(const QString& title, QString& folder, QWidget*) {
    dialogTitles << title;
    if (nextFolder.isEmpty())
        return false;
    folder = nextFolder;
    return true;
}

bool ScriptedPlatform::saveFile(const QString& title, const QString&, QString& path, QString& chosenFilter, QWidget*) {
    dialogTitles << title;
    // The path is recorded before it is overwritten, so savePathsOffered holds where each dialog
    // started.
    savePathsOffered << path;
    if (nextSavePath.isEmpty())
        return false;
    path = nextSavePath;
    // With no scripted filter, chosenFilter keeps whatever the caller passed in.
    if (!nextSaveFilter.isEmpty())
        chosenFilter = nextSaveFilter;
    return true;
}

bool ScriptedPlatform::askDateTime(const QString& title, const QString& prompt, QDateTime& value, QWidget*) {
    dialogTitles << title;
    dateTimePrompts << prompt;
    dateTimesOffered << value;
    if (!nextDateTime)
        return false;
    value = *nextDateTime;
    return true;
}

bool ScriptedPlatform::showGuide(const QString& path, QWidget*) {
    guidesTried << path;
    return openable.contains(path);
}

bool ScriptedPlatform::showGuideSection(const QString& path, const QString& section, QWidget*) {
    // The attempt is recorded as "PATH#SECTION", but success depends on the path alone.
    guidesTried << path + QLatin1Char('#') + section;
    return openable.contains(path);
}

QStringList ScriptedPlatform::texts() const {
    QStringList list;
    for (const Shown& s : shown)
        list << QString::fromStdString(s.message.text);
    return list;
}
