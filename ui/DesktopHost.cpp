/*
 * Sends the core's messages and questions to Platform, opened over the window whose command
 * started the action, else over the host's window while it is visible, else over no window.
 */
#include "DesktopHost.h"

#include <QWidget>

QWidget* DesktopHost::messageParent() const {
    if (starter_)
        return starter_.data();
    return window_ && window_->isVisible() ? window_.data() : nullptr;
}

void DesktopHost::notify(const pellwin::Message& message) { platform_.message(message, messageParent()); }

bool DesktopHost::acceptChannelMismatch(const pellwin::ChannelMismatch& question) {
    return platform_.askChannelMismatch(question, messageParent());
}

bool DesktopHost::acceptRecordCount(const pellwin::RecordCountMismatch& question) {
    return platform_.askRecordCount(question, messageParent());
}
