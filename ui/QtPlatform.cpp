/*
 * Implements the platform services with Qt widgets: message boxes whose pressed button is mapped
 * back to an Answer, file, folder and save dialogs that write the choice into the caller's
 * arguments only when one was made, a date-and-time prompt, the desktop's document opener and one
 * reused guide window. The open-file dialog turns the "|"-separated filter text into Qt name
 * filters through QtFilters. The guide window is held through a QPointer, so a window that closed
 * and deleted itself leaves the pointer null and the next showGuide makes a new one.
 */
#include "QtPlatform.h"

#include "DateTimeField.h"
#include "frmGuide.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// "Name (*.ext)|*.ext|Other (*.a;*.b)|*.a;*.b" as Qt name filters. Only the
// names are kept; a pattern "*.*" (any file) becomes "*", since on this
// desktop a file without an extension must be offered too.
QStringList QtFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList result;
    // Parts come in pairs, name then patterns, so i steps by two; "Text (*.txt)|*.txt|All
    // (*.*)|*.*" gives "Text (*.txt)" and, with *.* turned into *, "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // A pair with an empty name is dropped together with its patterns, so an empty filter text
        // yields no filters at all.
        if (name.isEmpty())
            continue;
        QStringList globs = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& glob : globs) {
            glob = glob.trimmed();
            if (glob == QLatin1String("*.*"))
                glob = QStringLiteral("*");
        }
        // Keep the name as written, but give Qt the patterns in its own form.
        const qsizetype open = name.indexOf(QLatin1Char('('));
        // The parenthesised list written into the name is cut off and rebuilt from the real
        // patterns, so the shown list always matches what Qt filters on.
        if (open >= 0)
            name = name.left(open).trimmed();
        // A name whose patterns are missing or empty matches every file.
        if (globs.isEmpty())
            globs << QStringLiteral("*");
        // Qt reads the globs of a name filter space-separated inside the parentheses.
        result << QStringLiteral("%1 (%2)").arg(name, globs.join(QLatin1Char(' ')));
    }
    return result;
}

} // namespace

pellwin::Answer QtPlatform::message(const pellwin::Message& message, QWidget* parent) {
    return detailedMessage(message, QString(), parent);
}

pellwin::Answer QtPlatform::detailedMessage(const pellwin::Message& message, const QString& details, QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(message.title));
    box.setText(QString::fromStdString(message.text));
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (message.icon) {
    case pellwin::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case pellwin::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case pellwin::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (message.buttons) {
    case pellwin::Buttons::Ok:
        first = box.addButton(QMessageBox::Ok);
        break;
    case pellwin::Buttons::OkCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        break;
    case pellwin::Buttons::YesNo:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        break;
    }
    // Enter presses the first button, OK or Yes.
    box.setDefaultButton(first);
    // Escape and the close box give the second button, or OK when it is alone.
    box.setEscapeButton(second ? second : first);
    box.exec();
    // With one button every way out counts as OK; with two, only the second button, which Escape
    // and the close box also give, yields Cancel or No.
    const bool firstPressed = box.clickedButton() != second || second == nullptr;
    switch (message.buttons) {
    case pellwin::Buttons::Ok: return pellwin::Answer::Ok;
    case pellwin::Buttons::OkCancel: return firstPressed ? pellwin::Answer::Ok : pellwin::Answer::Cancel;
    case pellwin::Buttons::YesNo: return firstPressed ? pellwin::Answer::Yes : pellwin::Answer::No;
    }
    // Reached only for a Buttons value outside the three cases.
    return pellwin::Answer::Ok;
}

bool QtPlatform::openFile(pellwin::FileDialogSettings& settings, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = QtFilters(settings.filter);
    // Without filters the dialog keeps Qt's own default.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString folder = QString::fromStdString(settings.initDir);
    const QString name = QString::fromStdString(settings.fileName);
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        // A name with a folder opens in that folder; a bare name in the
        // initial folder.
        if (info.isAbsolute() && info.dir().exists())
            folder = info.absolutePath();
        // Only the file-name part is preselected; the folder is set separately below, so an
        // absolute name whose folder is missing still starts in initDir.
        dialog.selectFile(info.fileName());
    }
    // With no usable folder at all the dialog starts where Qt chooses.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // settings.fileName changes only when a non-empty file was chosen; cancelling leaves it as it
    // was.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    settings.fileName = chosen.first().toStdString();
    return true;
}

// A guide window closed by the user has already deleted itself and nulled guide_, so only a window
// still open is deleted here; deleting null does nothing.
QtPlatform::~QtPlatform() { delete guide_.data(); }

bool QtPlatform::openDocument(const QString& path) {
    const QFileInfo info(path);
    // Missing or unreadable files are refused before the desktop is asked.
    if (!info.isFile() || !info.isReadable())
        return false;
#ifndef Q_OS_WIN
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("hlp") || suffix == QLatin1String("chm"))
        return false;
#endif
    // The answer is the desktop service's own success flag.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool QtPlatform::openFiles(const QString& title, const QString& filters, QStringList& paths, QWidget* parent) {
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, title, QString(), filters);
    // `paths` is replaced only when at least one file was chosen.
    if (chosen.isEmpty())
        return false;
    paths = chosen;
    return true;
}

bool QtPlatform::chooseFolder(const QString& title, QString& folder, QWidget* parent) {
    // The caller's folder is the starting folder and is kept on cancel.
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool QtPlatform::saveFile(const QString& title, const QString& filters, QString& path, QString& chosenFilter,
                          QWidget* parent) {
    QString filter = chosenFilter;
    // `filter` starts as the caller's last filter so the dialog preselects it; both outputs change
    // only when a name was chosen.
    const QString chosen = QFileDialog::getSaveFileName(parent, title, path, filters, &filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    chosenFilter = filter;
    return true;
}

bool QtPlatform::askDateTime(const QString& title, const QString& prompt, QDateTime& value, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgDateTime"));
    dialog.setWindowTitle(title);
    // The layout and widgets are children of the stack dialog and go with it when the function
    // returns.
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(prompt, &dialog);
    // The time as typed, whole, in the forms the export's time fields take.
    auto* edit = new DateTimeField(&dialog);
    edit->setObjectName(QStringLiteral("dtValue"));
    // The prompt without its colon, "Date:" becoming "Date", names the field for screen readers.
    edit->setAccessibleName(QString(prompt).remove(QLatin1Char(':')));
    edit->setDateTime(value);
    // The buddy lets the label's shortcut move focus to the field.
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // No answer while the text is no time.
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [edit, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(edit->dateTime().isValid());
    });
    layout->addWidget(buttons);
    // The validity check repeats here because OK is disabled only by a text change, so a value
    // that is invalid from the start could still be accepted.
    if (dialog.exec() != QDialog::Accepted || !edit->dateTime().isValid())
        return false;
    // `value` changes only when a valid time was accepted.
    value = edit->dateTime();
    return true;
}

bool QtPlatform::showGuide(const QString& path, QWidget*) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    // One guide window serves every call: an open one switches page, otherwise a new window
    // without parent is made that deletes itself when closed.
    if (guide_) {
        guide_->showPage(path);
    } else {
        guide_ = new frmGuide(path);
        guide_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Show, raise and activate in this order bring a window that may lie behind others to the
    // front with focus.
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
    return true;
}

bool QtPlatform::showGuideSection(const QString& path, const QString& section, QWidget* parent) {
    // A true result from showGuide leaves guide_ set, so the section goes to a live window.
    if (!showGuide(path, parent))
        return false;
    guide_->showSection(section);
    return true;
}

QString QtPlatform::settingsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // mkpath creates the whole folder chain and succeeds when it already exists; an empty result
    // means no folder to write settings in.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}
