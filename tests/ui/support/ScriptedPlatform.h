// A Platform for the window tests: message boxes are answered from a script
// and recorded, the open dialog returns a chosen path (or is cancelled), and
// documents "opened" are recorded without starting anything.
#pragma once

#include "AnswerScript.h"
#include "Platform.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellwin {

// A message as a failed QCOMPARE shows it.
inline char* toString(const Message& m) {
    return QTest::toString(QStringLiteral("{\"%1\", \"%2\", buttons %3, icon %4}")
                               .arg(QString::fromStdString(m.text), QString::fromStdString(m.title))
                               .arg(static_cast<int>(m.buttons))
                               .arg(static_cast<int>(m.icon)));
}

} // namespace pellwin

// Answers for the next message boxes go into `answers`, in order. When the
// script runs out, a box is answered with its first (default) button.
class ScriptedPlatform : public Platform, public pellwin::test::AnswerScript {
public:
    // Every message box shown, with the window it was shown over.
    struct Shown {
        pellwin::Message message;
        QWidget* parent = nullptr;
        int visibleWindows = 0; // top-level windows on screen at that moment
        QString details;        // what the box lets the user unfold
    };
    std::vector<Shown> shown;
    // Called when a box is shown, before it is answered (to look at the
    // windows while the question is open).
    std::function<void(const pellwin::Message&)> onMessage;

    // The path the next open dialogs return; no value = the user cancels.
    std::optional<std::string> nextFile;
    // Settings each open dialog was shown with.
    std::vector<pellwin::FileDialogSettings> dialogs;

    // Documents (and guides) that open successfully; every attempt is
    // recorded, documents for the desktop's handler apart from the guides
    // asked for in the program's guide window.
    QSet<QString> openable;
    QStringList documentsTried;
    QStringList guidesTried;

    // What the next multi-file, folder and save dialogs return; an empty
    // answer = the user cancels. Their titles are recorded.
    QStringList nextFiles;
    QString nextFolder;
    QString nextSavePath;
    QString nextSaveFilter;
    QStringList dialogTitles;
    // The path each save dialog started at.
    QStringList savePathsOffered;

    // The answer of the next date-time questions; no value = the user
    // cancels. The value each question started at is recorded.
    std::optional<QDateTime> nextDateTime;
    QList<QDateTime> dateTimesOffered;
    QStringList dateTimePrompts;

    pellwin::Answer message(const pellwin::Message& message, QWidget* parent) override;
    pellwin::Answer detailedMessage(const pellwin::Message& message, const QString& details, QWidget* parent) override;
    bool openFile(pellwin::FileDialogSettings& settings, QWidget* parent) override;
    bool openDocument(const QString& path) override;
    bool openFiles(const QString& title, const QString& filters, QStringList& paths, QWidget* parent) override;
    bool chooseFolder(const QString& title, QString& folder, QWidget* parent) override;
    bool saveFile(const QString& title, const QString& filters, QString& path, QString& chosenFilter,
                  QWidget* parent) override;
    bool askDateTime(const QString& title, const QString& prompt, QDateTime& value, QWidget* parent) override;
    bool showGuide(const QString& path, QWidget* parent) override;
    // Recorded as "PATH#SECTION".
    bool showGuideSection(const QString& path, const QString& section, QWidget* parent) override;
    // The folder settingsFolder() gives; empty (the default): nothing kept.
    QString settingsDir;
    QString settingsFolder() override { return settingsDir; }

    // Texts of the boxes shown so far.
    QStringList texts() const;
};
