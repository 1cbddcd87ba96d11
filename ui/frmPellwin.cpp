/*
 * Builds and runs the program's main window. The constructor lays out the decode-mode and payload
 * radio buttons, the Open File and Write File buttons and the menus, then runs the start-up
 * sequence and, only if that succeeds, reads the limits file. The result is kept in
 * commandsAvailable_: each file command checks it before doing anything, and when start-up failed
 * the controls and menu items for those commands are disabled. Opening a file fills the shared
 * dialog settings in g_.cdDataFile and hands the name to the WOD data file window, which
 * frmWODFile::ensure creates when needed. Every secondary window is held in windows_, so
 * endProgram and the destructor can destroy them together.
 */
#include "frmPellwin.h"

#include "CaptionColour.h"
#include "DesktopHost.h"
#include "DestroyWindows.h"
#include "Coefficients.h"
#include "Export.h"
#include "Texts.h"
#include "MenuItems.h"
#include "OpenInputs.h"
#include "SystemLocale.h"
#include "ViewFile.h"
#include "WodFileDrop.h"
#include "dlgTableExport.h"
#include "frmAbout.h"
#include "frmCoeffView.h"
#include "frmRecords.h"
#include "frmTrend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// g_ is bound to session_.data() in the initialiser list. This works because session_ is declared
// before g_ in the class and so is constructed first; swapping those two members would bind g_ to
// a session that does not exist yet.
frmPellwin::frmPellwin(pellwin::ModGlobal& g, Platform& platform, const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), session_(g), g_(session_.data()), platform_(platform), programFolder_(programFolder) {
    windows_.session = &session_;
    setObjectName(QStringLiteral("frmPellwin"));
    setWindowTitle(QStringLiteral("Pellwin - ver 1.00"));
    // Title, system menu, minimise and close buttons but no maximise button. Together with
    // setFixedSize in buildWindow, this keeps the main window at one size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // This must come before start-up. Both branches below use optRudak_, optMode_, the two buttons
    // and the menu actions, and buildWindow is what creates them.
    buildWindow();

    // The coefficient file's messages open over no window: none is shown yet.
    DesktopHost host(platform_);
    // The limits file is read only when the coefficients were found. A failed start-up skips it
    // and leaves the file commands disabled.
    commandsAvailable_ = pellwin::StartUp(g_, QDir::toNativeSeparators(programFolder_).toStdString(), host);
    if (commandsAvailable_)
        pellwin::LoadLimits(g_, QDir::toNativeSeparators(programFolder_).toStdString(), host);
    // Runs whatever start-up found, so the files that were read are still registered as open
    // inputs.
    watchOpenInputs();
    if (commandsAvailable_) {
        // Checking Rudak A emits toggled, which runs payloadChosen and sets the session's payload
        // to A. Mode 2 is the only mode button buildWindow enables.
        optRudak_[0]->setChecked(true);
        optMode_[2]->setChecked(true);
        // drop_ exists only in this branch. readDialogFile calls drop_->watch without a check, but
        // it is reached only through openFile and openFileNamed, which both return early when
        // commandsAvailable_ is false.
        drop_ = new WodFileDrop([this](const QStringList& paths) { openFilesNamed(paths); }, this);
        drop_->watch(this);
        // A payload chosen elsewhere (a Trend view of the other payload)
        // shows here as well.
        connect(&session_, &Session::payloadChanged, this, [this] {
            // Payload B checks the second button and any other payload checks Rudak A. Checking a
            // button runs payloadChosen, which sets the same payload on the session again.
            optRudak_[session_.payload() == pellwin::Payload::B ? 1 : 0]->setChecked(true);
        });
    } else {
        // Mode buttons 0 and 1 are already disabled by buildWindow, so after this no decode or
        // payload choice is usable.
        for (QWidget* w : {static_cast<QWidget*>(optRudak_[0]), static_cast<QWidget*>(optRudak_[1]),
                           static_cast<QWidget*>(optMode_[2]), static_cast<QWidget*>(cmdOpenFile_),
                           static_cast<QWidget*>(cmdWriteFile_)})
            w->setEnabled(false);
        // Exit, Help and About are not in this list, so the program can still be left and its help
        // read without the coefficients.
        for (QAction* a : {mnuOpenFile_, mnucommadelim_, mnuTableExport_, mnuCoeff_, mnuTrend_, mnuRecords_})
            a->setEnabled(false);
    }
}

// Destroying the main window also destroys every secondary window it registered in windows_.
frmPellwin::~frmPellwin() { DestroyWindows(windows_); }

// The QAction that AddMenuItem returns is kept only for the file commands, because those are what
// the constructor disables when start-up fails.
void frmPellwin::buildMenus() {
    QMenu* file = AddMenu(menuBar(), QStringLiteral("&File"), QStringLiteral("File"));
    mnuOpenFile_ = AddMenuItem(file, QStringLiteral("&Open Telem File"), QStringLiteral("mnuOpenFile"), this,
                               &frmPellwin::openFile);
    file->addSeparator()->setObjectName(QStringLiteral("seperator"));
    AddMenuItem(file, QStringLiteral("&Exit"), QStringLiteral("mnuExit"), this, &frmPellwin::endProgram);

    QMenu* exportMenu = AddMenu(menuBar(), QStringLiteral("&Export"), QStringLiteral("Export"));
    mnucommadelim_ = AddMenuItem(exportMenu, QStringLiteral("&Write Comma Delimited File"),
                                 QStringLiteral("mnucommadelim"), this, &frmPellwin::writeFile);
    mnuTableExport_ = AddMenuItem(exportMenu, QStringLiteral("Export &Table…"), QStringLiteral("mnuTableExport"),
                                  this, &frmPellwin::exportTable);

    QMenu* view = AddMenu(menuBar(), QStringLiteral("&View"), QStringLiteral("View"));
    mnuCoeff_ = AddMenuItem(view, QStringLiteral("&Coefficients"), QStringLiteral("mnuCoeff"), this,
                            &frmPellwin::showCoefficients);
    mnuTrend_ = AddMenuItem(view, QStringLiteral("&Trend…"), QStringLiteral("mnuTrend"), this,
                            [this] { frmTrend::showWindow(session_, platform_, windows_.trend); });
    // frmRecords::showWindow reuses the window in windows_.records while it exists. Otherwise it
    // creates one only when data is loaded, and shows the no-data message over this window when
    // none is.
    mnuRecords_ = AddMenuItem(view, QStringLiteral("&Records…"), QStringLiteral("mnuRecords"), this,
                              [this] { frmRecords::showWindow(session_, platform_, windows_.records, this); });

    QMenu* help = AddMenu(menuBar(), QStringLiteral("&Help"), QStringLiteral("helpmenu"));
    AddMenuItem(help, QStringLiteral("&Help"), QStringLiteral("mnuHelp"), this, &frmPellwin::showHelp);
    AddMenuItem(help, QStringLiteral("&About"), QStringLiteral("mnuAbout"), this, &frmPellwin::showAbout);
}

void frmPellwin::buildWindow() {
    buildMenus();
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* frames = new QHBoxLayout;
    outer->addLayout(frames);

    auto* frameDecode = new QGroupBox(QStringLiteral("Decode Options"), central);
    frameDecode->setObjectName(QStringLiteral("frameDecode"));
    auto* decodeLayout = new QVBoxLayout(frameDecode);
    // Only the third caption, Extract WOD File, belongs to a usable button; the loop enables index
    // 2 alone.
    const char* modeCaptions[] = {"Decode Real Time Telem", "Extract Telemetry File", "Extract WOD File"};
    for (int i = 0; i < 3; ++i) {
        auto* opt = new QRadioButton(QString::fromLatin1(modeCaptions[i]), frameDecode);
        opt->setObjectName(QStringLiteral("optMode_%1").arg(i));
        opt->setEnabled(i == 2);
        decodeLayout->addWidget(opt);
        optMode_[static_cast<std::size_t>(i)] = opt;
    }
    optMode_[2]->setToolTip(QStringLiteral("Selects Extract WOD File Mode"));
    frames->addWidget(frameDecode);

    // The payload frame sits to the right of the decode frame in the same row.
    frames->addWidget(buildPayloadFrame(central));

    auto* buttons = new QHBoxLayout;
    cmdOpenFile_ = new QPushButton(QStringLiteral("Open File"), central);
    cmdOpenFile_->setObjectName(QStringLiteral("cmdOpenFile"));
    cmdOpenFile_->setToolTip(QStringLiteral("Open WOD Telemetry File"));
    connect(cmdOpenFile_, &QPushButton::clicked, this, &frmPellwin::openFile);
    cmdWriteFile_ = new QPushButton(QStringLiteral("Write File"), central);
    cmdWriteFile_->setObjectName(QStringLiteral("cmdWriteFile"));
    cmdWriteFile_->setToolTip(QStringLiteral("Writes Comma Delimited File"));
    connect(cmdWriteFile_, &QPushButton::clicked, this, &frmPellwin::writeFile);
    buttons->addWidget(cmdOpenFile_);
    buttons->addStretch(1);
    buttons->addWidget(cmdWriteFile_);
    outer->addLayout(buttons);

    setCentralWidget(central);
    // Where Write File put its file.
    statusBar()->setObjectName(QStringLiteral("stsMain"));
    statusBar()->setSizeGripEnabled(false);
    // The size is fixed after the central widget and the status bar are both in place, so the
    // fixed size has room for the status bar's message.
    setFixedSize(sizeHint());
}

QGroupBox* frmPellwin::buildPayloadFrame(QWidget* central) {
    auto* frmRudak = new QGroupBox(QStringLiteral("Select Rudak"), central);
    frmRudak->setObjectName(QStringLiteral("frmRudak"));
    // The frame caption stays black in active and inactive windows, while the option captions
    // inside it are purple.
    SetCaptionColour(frmRudak, Qt::black, {QPalette::WindowText}, {QPalette::Active, QPalette::Inactive});
    auto* rudakLayout = new QVBoxLayout(frmRudak);
    const char* rudakCaptions[] = {"Rudak A", "Rudak B"};
    const char* rudakTips[] = {"Select Rudak A Data", "Select Rudak B Data"};
    const QColor purple(192, 0, 192);
    for (int i = 0; i < 2; ++i) {
        auto* opt = new QRadioButton(QString::fromLatin1(rudakCaptions[i]), frmRudak);
        opt->setObjectName(QStringLiteral("optRudak_%1").arg(i));
        opt->setToolTip(QString::fromLatin1(rudakTips[i]));
        // Purple while usable; a disabled button keeps the usual grey.
        SetCaptionColour(opt, purple, {QPalette::WindowText, QPalette::ButtonText},
                         {QPalette::Active, QPalette::Inactive});
        // Any way of selecting the option (mouse, keyboard, assistive
        // technology) runs the payload choice.
        connect(opt, &QRadioButton::toggled, this, [this](bool selected) {
            // toggled fires both for the button being cleared and for the one being checked. The
            // `selected` test makes payloadChosen run once per change, for the newly checked
            // button.
            if (selected)
                payloadChosen();
        });
        rudakLayout->addWidget(opt);
        optRudak_[static_cast<std::size_t>(i)] = opt;
    }
    rudakLayout->addStretch(1);
    return frmRudak;
}

// Both buttons are auto-exclusive children of the same frame, so at most one is checked. If
// neither is checked, the session's payload is left unchanged.
void frmPellwin::payloadChosen() {
    if (optRudak_[0]->isChecked())
        session_.setPayload(pellwin::Payload::A);
    if (optRudak_[1]->isChecked())
        session_.setPayload(pellwin::Payload::B);
}

void frmPellwin::openFile() {
    if (!commandsAvailable_)
        return;
    // The filter, start folder and cancel flag are reset before each dialog, so the dialog always
    // opens in the program folder.
    setOpenDialog();
    // platform_.openFile fills g_.cdDataFile.fileName from the dialog. A false return means no
    // file was chosen, and nothing is read.
    if (!platform_.openFile(g_.cdDataFile, this))
        return;
    readDialogFile();
}

void frmPellwin::openFileNamed(const QString& path) {
    if (!commandsAvailable_)
        return;
    setOpenDialog();
    // The dialog is skipped: the given path is made absolute and native and written where the
    // dialog would put its answer. A relative "data.wod" therefore becomes the full path under the
    // current directory.
    g_.cdDataFile.fileName = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString();
    readDialogFile();
}

void frmPellwin::openFilesNamed(const QStringList& paths) {
    if (!commandsAvailable_ || paths.isEmpty())
        return;
    // While any application-modal dialog is open, the same list is tried again after kModalWaitMs
    // ms, and each retry checks again. The timer is tied to this window, so the retries stop if it
    // is destroyed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kModalWaitMs, this, [this, paths] { openFilesNamed(paths); });
        return;
    }
    // Trend views open in the Trend window; the WOD files are read as
    // before.
    QStringList wods;
    for (const QString& path : paths) {
        // View files, matched by extension without regard to case, each open in the Trend window.
        // Every other path counts as a WOD file. For example, with one view file and two other
        // files, the view opens in Trend, the first other file is read here, and both other files
        // are then added to Trend.
        if (path.endsWith(QLatin1String(pellwin::kViewFileExtension.data()), Qt::CaseInsensitive))
            frmTrend::showWindow(session_, platform_, windows_.trend, true)->openView(QFileInfo(path).absoluteFilePath());
        else
            wods << path;
    }
    if (wods.isEmpty())
        return;
    // Only the first WOD file is read into the session. A single WOD file does not involve the
    // Trend window at all.
    openFileNamed(wods.first());
    if (wods.size() < 2)
        return;
    // Trend receives every WOD file, including the one just read, as absolute native paths.
    QStringList absolute;
    for (const QString& path : wods)
        absolute << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    frmTrend::showWindow(session_, platform_, windows_.trend, true)->addFiles(absolute);
}

void frmPellwin::setOpenDialog() {
    g_.cdDataFile.filter = "All Files (*.*)|*.*";
    g_.cdDataFile.initDir = QDir::toNativeSeparators(programFolder_).toStdString();
    g_.cdDataFile.cancelError = true;
}

void frmPellwin::readDialogFile() {
    // ensure returns the WOD data file window and creates and registers it in windows_ when it is
    // missing. Watching it lets files dropped onto that window be opened as well.
    frmWODFile* wod = frmWODFile::ensure(session_, platform_, windows_);
    drop_->watch(wod);
    // The read's messages open over this window.
    const pellwin::ReadReport report = wod->readFile(g_.cdDataFile.fileName, this);
    // A note, not a question: the status bar names a channel held at more
    // than one position, without holding up the read.
    if (!report.repeatedChannels.empty())
        statusBar()->showMessage(QString::fromStdString(report.repeatedChannels));
}

// The coefficient and limits files read at start and the WOD data file are
// open inputs, which no save may write over.
void frmPellwin::watchOpenInputs() {
    // Each is the first of its two names that is a file, as start-up reads them.
    std::vector<std::string> started;
    // Within each pair the bare name is tried before the .txt name, and the first one that is a
    // file is kept. For example, if only rudcoefx.txt and rudlimits exist, started holds those two
    // paths; a pair with neither file adds nothing.
    for (const auto& names : {std::pair{"rudcoefx", "rudcoefx.txt"}, std::pair{"rudlimits", "rudlimits.txt"}})
        for (const char* name : {names.first, names.second}) {
            const QString path = QDir(programFolder_).filePath(QString::fromLatin1(name));
            if (QFileInfo(path).isFile()) {
                started.push_back(QDir::toNativeSeparators(path).toStdString());
                break;
            }
        }
    // The start-up files are captured once. The lambda runs at each query, so the data file is
    // included only while a file is loaded, and it is always the latest one.
    AddOpenInputs(this, [this, started] {
        std::vector<std::string> inputs = started;
        if (g_.dataLoaded)
            inputs.push_back(g_.inputFileName);
        return inputs;
    });
}

void frmPellwin::writeFile() {
    if (!commandsAvailable_)
        return;
    // If neither payload button is checked, both flags are false and the write receives both as
    // false.
    const bool rudakA = optRudak_[0]->isChecked();
    const bool rudakB = optRudak_[1]->isChecked();
    // The write may show messages that keep their own event loop. self becomes null if this window
    // is deleted meanwhile, and then the status bar is not touched.
    QPointer<frmPellwin> self(this);
    pellwin::ExportReport report;
    // When the WOD data file window exists, it does the write and shows the count. Otherwise the
    // export runs here directly against the loaded data.
    if (frmWODFile* wod = windows_.wod) {
        report = wod->writeFile(rudakA, rudakB, this);
    } else {
        // No WOD data file window to show the count: the messages open over
        // this window.
        DesktopHost host(platform_);
        host.begin(this);
        // Decimal and list separators come from the system locale.
        report = pellwin::WriteCommaDelimitedFile(g_, rudakA, rudakB, host, SystemSeparators());
    }
    if (self)
        showWritten(report);
}

void frmPellwin::showWritten(const pellwin::ExportReport& report) {
    // Only a written file names its path. Any other outcome clears the bar, so the path of an
    // earlier write is not left showing as if it were this one.
    if (report.outcome == pellwin::ExportOutcome::Written)
        statusBar()->showMessage(
            tr("Written to %1").arg(QDir::toNativeSeparators(QString::fromStdString(report.outputPath))));
    else
        statusBar()->clearMessage();
}

void frmPellwin::exportTable() {
    if (!commandsAvailable_)
        return;
    // Without loaded data the dialog is not created at all; the shared no-data message is shown
    // instead.
    if (!g_.dataLoaded) {
        platform_.message(pellwin::NoDataLoadedMessage(), this);
        return;
    }
    // Modal for the whole program: no other file is read while it is open.
    auto* dialog = new dlgTableExport(session_, platform_, optRudak_[1]->isChecked() ? pellwin::Payload::B : pellwin::Payload::A,
                                      this);
    // The dialog deletes itself on close. ApplicationModal blocks every window, and openFilesNamed
    // holds back files named meanwhile until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void frmPellwin::showCoefficients() {
    if (!commandsAvailable_)
        return;
    // The window has no parent, so it is top-level and deleted when closed. Later calls show the
    // window held in windows_.coeffView while it is set, instead of creating another.
    if (!windows_.coeffView) {
        windows_.coeffView = new frmCoeffView(session_, nullptr);
        windows_.coeffView->setAttribute(Qt::WA_DeleteOnClose);
    }
    windows_.coeffView->show();
    windows_.coeffView->raise();
    windows_.coeffView->activateWindow();
}

void frmPellwin::showAbout() {
    // Unlike the file commands, About does not check commandsAvailable_, so it works after a
    // failed start-up.
    if (!windows_.about) {
        windows_.about = new frmAbout(nullptr);
        windows_.about->setAttribute(Qt::WA_DeleteOnClose);
    }
    windows_.about->show();
    windows_.about->raise();
    windows_.about->activateWindow();
}

void frmPellwin::showHelp() {
    const QString helpFile = QString::fromStdString(g_.helpFilePath);
    // Tried in order: the help file through the desktop, then the user guide beside the program,
    // then a warning that names both paths.
    if (platform_.openDocument(helpFile))
        return;
    const QString guide = QDir(programFolder_).filePath(QString::fromLatin1(kUserGuideName));
    if (platform_.showGuide(guide, this))
        return;
    const QString text = QStringLiteral("Neither the help file %1 nor the user guide %2 could be opened.")
                             .arg(QDir::toNativeSeparators(helpFile), QDir::toNativeSeparators(guide));
    platform_.message({text.toStdString(), "Help Not Available", pellwin::Buttons::Ok, pellwin::Icon::Warning},
                      this);
}

void frmPellwin::endProgram() {
    // Secondary windows are destroyed first. The main window is then hidden and the event loop is
    // asked to quit.
    DestroyWindows(windows_);
    hide();
    QCoreApplication::quit();
}

void frmPellwin::closeEvent(QCloseEvent* event) {
    // The close is accepted and ends the program, whatever other windows are still open.
    event->accept();
    endProgram();
}
