/*
 * Builds the channel question's details and turns the core's two questions into message boxes,
 * each giving true when the user lets the operation go on.
 */
#include "Platform.h"

#include "Texts.h"

#include <QCoreApplication>

QString ChannelMismatchDetails(const pellwin::ChannelMismatch& question) {
    // %1 is the position, and the one three-string arg call fills %2 to %4 with the channel, the
    // payload and the payload's highest channel.
    return QCoreApplication::translate("Platform", "Channel position %1 holds channel %2, which Rudak %3 does not "
                                                   "have (its channels are 0 to %4).")
        .arg(question.position)
        .arg(QString::fromStdString(pellwin::ChannelText(question.channel)),
             QString::fromLatin1(pellwin::PayloadText(question.payload).data()),
             QString::fromStdString(pellwin::ChannelText(pellwin::HighestChannel(question.payload))));
}

bool Platform::askChannelMismatch(const pellwin::ChannelMismatch& question, QWidget* parent) {
    // Only Yes goes on; a platform without details still answers through message.
    return detailedMessage(pellwin::ChannelMismatchMessage(), ChannelMismatchDetails(question), parent) ==
           pellwin::Answer::Yes;
}

bool Platform::askRecordCount(const pellwin::RecordCountMismatch& question, QWidget* parent) {
    // Only OK lets the read go on.
    return message(pellwin::RecordCountMessage(question), parent) == pellwin::Answer::Ok;
}
