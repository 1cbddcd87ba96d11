/*
 * Keeps the shared data's selected payload and current record, and the channel windows that follow
 * them. setCurrentRecord stores the record, and refresh redraws the selected payload's followed
 * windows.
 */
#include "FileModel.h"

void FileModel::setPayload(const std::string& payload) {
    // An unchanged payload sends no signal.
    if (g_.selectedPayload == payload)
        return;
    g_.selectedPayload = payload;
    emit payloadChanged();
}

void FileModel::follow(ChannelView view, ChannelWindow* window) {
    following_[static_cast<std::size_t>(view)] = window;
}

void FileModel::followNone() {
    for (auto& w : following_)
        w = nullptr;
}

void FileModel::setCurrentRecord(int record) {
    // The record is narrowed to 16 bits as the shared data stores it.
    g_.currentRecord = static_cast<std::int16_t>(record);
    refresh();
}

void FileModel::refresh() {
    const auto show = [this](ChannelView v) {
        if (ChannelWindow* w = following_[static_cast<std::size_t>(v)])
            w->showData();
    };
    if (g_.selectedPayload == "A") {
        show(ChannelView::RudakA);
        show(ChannelView::RudakACanLan);
    }
    if (g_.selectedPayload == "B") {
        show(ChannelView::RudakB);
        show(ChannelView::RudakBCanLan);
    }
    emit currentRecordChanged();
}
