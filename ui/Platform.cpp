#include "Platform.h"

#include "Texts.h"

bool Platform::askChannelMismatch(QWidget* parent) {
    return message(pellwin::ChannelMismatchMessage(), parent) == pellwin::Answer::Yes;
}

bool Platform::askRecordCount(const pellwin::RecordCountMismatch& question, QWidget* parent) {
    return message(pellwin::RecordCountMessage(question), parent) == pellwin::Answer::Ok;
}
