// How the reader and the export reach the WOD data file window: label
// texts, running counts, the window's shows and hides, and their messages
// and questions, shown over the window whose command started the action.
#pragma once

#include "Host.h"
#include "Platform.h"

#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QWidget;
class frmWODFile;

class WodHost : public pellwin::Host {
public:
    WodHost(frmWODFile& window, Platform& platform) : window_(window), platform_(platform) {}

    // A read or an export starts, from a command of `starter` (the WOD
    // window's own when none is given), and ends.
    void begin(QWidget* starter) { starter_ = starter; }
    void end();

    // Count labels are repainted at most this often while a read or an
    // export runs; the final count is always shown.
    static constexpr int kCountRepaintMs = 30;

    void notify(const pellwin::Message& message) override;
    bool acceptChannelMismatch(const pellwin::ChannelMismatch& question) override;
    bool acceptRecordCount(const pellwin::RecordCountMismatch& question) override;
    void setLabel(pellwin::WodLabel label, const std::string& text) override;
    void setCount(pellwin::WodLabel label, int count) override;
    void showWodWindow() override;
    void hideWodWindow() override;
    void headerShown() override;

private:
    QWidget* messageParent() const;

    frmWODFile& window_;
    Platform& platform_;
    QPointer<QWidget> starter_;
    // When a count label was last repainted, and a newer count that waits
    // for its repaint.
    QElapsedTimer countPainted_;
    QLabel* countPending_ = nullptr;
};
