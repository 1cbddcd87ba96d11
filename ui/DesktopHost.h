// The core's Host on the desktop: the messages and the two questions of a
// read, an export or the start-up, shown as message boxes over the window
// whose command started the action.
#pragma once

#include "Host.h"
#include "Platform.h"

#include <QPointer>

class QWidget;

class DesktopHost : public pellwin::Host {
public:
    // Messages open over `window` while it is visible and no other starter
    // is given; with neither, they open over no window.
    explicit DesktopHost(Platform& platform, QWidget* window = nullptr) : platform_(platform), window_(window) {}

    // An action starts from a command of `starter` (none: `window`'s own),
    // and ends.
    void begin(QWidget* starter) { starter_ = starter; }
    void end() { starter_ = nullptr; }

    void notify(const pellwin::Message& message) override;
    bool acceptChannelMismatch(const pellwin::ChannelMismatch& question) override;
    bool acceptRecordCount(const pellwin::RecordCountMismatch& question) override;

private:
    QWidget* messageParent() const;

    Platform& platform_;
    QPointer<QWidget> window_;
    QPointer<QWidget> starter_;
};
