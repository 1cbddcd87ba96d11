#include "Platform.h"

#include "Export.h"
#include "WodReader.h"

bool Platform::askChannelMismatch(QWidget* parent) {
    return message(pellwin::ChannelMismatchMessage(), parent) == pellwin::Answer::Yes;
}

bool Platform::askRecordCount(const pellwin::RecordCountMismatch& question, QWidget* parent) {
    return message(pellwin::RecordCountMessage(question), parent) == pellwin::Answer::Ok;
}
