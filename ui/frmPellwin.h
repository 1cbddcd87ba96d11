// The main window: the payload choice, reading a WOD file, writing the
// comma-delimited export, and the menus for the coefficient report, help
// and About. Closing it ends the program.
#pragma once

#include "Platform.h"
#include "Session.h"
#include "frmWODFile.h"
#include "modGlobal.h"

#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
class QGroupBox;
class WodFileDrop;
class QPushButton;
class QRadioButton;

class frmPellwin : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up sequence for the program in `programFolder` (help
    // path, coefficient file, payload "A") before the window is shown; a
    // missing coefficient file is reported through `platform` at this point.
    frmPellwin(pellwin::ModGlobal& g, Platform& platform, const QString& programFolder, QWidget* parent = nullptr);
    ~frmPellwin() override;

    // Whether start-up found the coefficients: the file commands are usable.
    bool commandsAvailable() const { return commandsAvailable_; }

    ProgramWindows& windows() { return windows_; }
    // The one session of the program, which every window watches.
    Session& session() { return session_; }
    frmWODFile* wodWindow() const { return windows_.wod; }

    // The user guide shipped beside the program, opened when the help file
    // cannot be.
    static constexpr const char* kUserGuideName = "PellwinGuide.html";
    // How often files named while a dialog is open look for its end.
    static constexpr int kModalWaitMs = 200;

    void openFile();       // "Open File", "&Open Telem File"
    // Reads `path` as "Open File" does once its dialog has given that file:
    // a file named at start or dropped onto a window.
    void openFileNamed(const QString& path);
    // Files named at start, handed over by a later start or dropped
    // together: the first is read as openFileNamed reads it; two or more go
    // to the Trend window as well, all of them. While a dialog of the
    // program waits for an answer they wait for it to close.
    void openFilesNamed(const QStringList& paths);
    void writeFile();      // "Write File", "&Write Comma Delimited File"
    // "Export &Table…": the table export's dialog for the loaded file, or
    // the export's message when no file is loaded.
    void exportTable();
    void showCoefficients();
    void showHelp();
    void showAbout();
    // "&Exit" and closing the window: every window of the program goes at
    // once, without its closing steps, and the program ends.
    void endProgram();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Says in the status bar where Write File put its file.
    void showWritten(const pellwin::ExportReport& report);
    void buildWindow();
    void buildMenus();
    QGroupBox* buildPayloadFrame(QWidget* central);
    void payloadChosen();
    void setOpenDialog();
    void readDialogFile();
    void watchOpenInputs();

    Session session_;
    pellwin::ModGlobal& g_;
    Platform& platform_;
    QString programFolder_;
    bool commandsAvailable_ = false;
    ProgramWindows windows_;
    WodFileDrop* drop_ = nullptr;

    std::array<QRadioButton*, 3> optMode_{};
    std::array<QRadioButton*, 2> optRudak_{};
    QPushButton* cmdOpenFile_ = nullptr;
    QPushButton* cmdWriteFile_ = nullptr;
    QAction* mnuOpenFile_ = nullptr;
    QAction* mnucommadelim_ = nullptr;
    QAction* mnuTableExport_ = nullptr;
    QAction* mnuCoeff_ = nullptr;
    QAction* mnuTrend_ = nullptr;
    QAction* mnuRecords_ = nullptr;
};
