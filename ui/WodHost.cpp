/*
 * Passes reader and export calls on to the WOD window and the platform's dialogs. Messages are
 * parented on the window that started the action, else on the WOD window if visible, else on none.
 * Count updates are throttled: a count repaints at once only every kCountRepaintMs, and a skipped
 * one waits as pending until the next count or end.
 */
#include "WodHost.h"

#include "frmWODFile.h"

#include <QLabel>

void WodHost::end() {
    starter_ = nullptr;
    // Paints the last skipped count so the final value shows, then invalidates the timer so the
    // next action's first count paints at once.
    if (countPending_)
        countPending_->repaint();
    countPending_ = nullptr;
    countPainted_.invalidate();
}

QWidget* WodHost::messageParent() const {
    if (starter_)
        return starter_.data();
    return window_.isVisible() ? &window_ : nullptr;
}

void WodHost::notify(const pellwin::Message& message) { platform_.message(message, messageParent()); }

bool WodHost::acceptChannelMismatch(const pellwin::ChannelMismatch&) {
    return platform_.askChannelMismatch(messageParent());
}

bool WodHost::acceptRecordCount(const pellwin::RecordCountMismatch& question) {
    return platform_.askRecordCount(question, messageParent());
}

void WodHost::setLabel(pellwin::WodLabel label, const std::string& text) {
    QLabel* l = window_.labelOf(label);
    if (!l)
        return;
    l->setText(QString::fromStdString(text));
    if (label == pellwin::WodLabel::InputFileName)
        l->setToolTip(l->text());
    // "-" ends a completed read: no record of the new file has been shown.
    if (label == pellwin::WodLabel::Pos && text == "-")
        window_.showNoRecord();
}

void WodHost::setCount(pellwin::WodLabel label, int count) {
    QLabel* l = window_.labelOf(label);
    if (!l)
        return;
    l->setText(QString::number(count));
    // A different pending label would otherwise keep showing its stale painted number.
    if (countPending_ && countPending_ != l)
        countPending_->repaint();
    if (!countPainted_.isValid() || countPainted_.elapsed() >= kCountRepaintMs) {
        l->repaint();
        countPainted_.start();
        countPending_ = nullptr;
    } else {
        countPending_ = l;
    }
}

void WodHost::showWodWindow() { window_.showForReader(); }

void WodHost::hideWodWindow() { window_.hideForReader(); }

void WodHost::headerShown() { window_.repaint(); }
