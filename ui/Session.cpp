/*
 * Keeps the payload choice in the shared data as text and emits a signal only when the choice
 * changes or a record refresh is due. Which channel windows follow the record is one flag per
 * ChannelView, indexed by the view's value. A channel window is signalled only when the parsed
 * selected payload equals its view's payload, so while none parses, none is.
 */
#include "Session.h"

pellwin::Payload Session::payload() const {
    return pellwin::ParsePayload(g_.selectedPayload).value_or(pellwin::Payload::A);
}

void Session::setPayload(pellwin::Payload payload) {
    const std::string text(pellwin::PayloadText(payload));
    if (g_.selectedPayload == text)
        return;
    g_.selectedPayload = text;
    emit payloadChanged();
}

void Session::setFollowing(ChannelView view, bool follows) {
    following_[static_cast<std::size_t>(view)] = follows;
    if (follows && pellwin::ParsePayload(g_.selectedPayload) == PayloadOf(view))
        emit channelRecordDue(view);
}

void Session::followNone() { following_.fill(false); }

void Session::setCurrentRecord(int record) {
    g_.currentRecord = static_cast<std::int16_t>(record);
    refresh();
}

void Session::refresh() {
    const std::optional<pellwin::Payload> selected = pellwin::ParsePayload(g_.selectedPayload);
    for (ChannelView v : kAllViews)
        if (selected == PayloadOf(v) && following_[static_cast<std::size_t>(v)])
            emit channelRecordDue(v);
    emit currentRecordChanged();
}
