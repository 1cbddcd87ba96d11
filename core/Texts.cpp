/*
 * Builds the failure sentences and message-box descriptions that the windows, the tool and the
 * core share, from the constants in Texts.h. The failure texts join a path and a reason into one
 * sentence and add the earlier-file-kept sentence where it applies; each Message bundles a text, a
 * title, buttons and an icon.
 */
#include "Texts.h"

#include "TextForms.h"

#include <cerrno>
#include <cstring>

namespace pellwin {

std::string WriteFailureText(const std::string& path, const std::string& reason, bool targetReplaced,
                             std::string_view gap) {
    std::string text = "Unable to write the file " + path + ": " + reason + ".";
    // A replaced target means the earlier file did not stay as it was, so the sentence is left
    // out.
    if (!targetReplaced) {
        text += gap;
        text += kEarlierFileKeptText;
    }
    return text;
}

std::string OpenOutputFailureText(const std::string& path, const std::string& reason) {
    return std::string(kOpenOutputText) + " " + path + ": " + reason + ".";
}

std::string OutputWriteFailureText() {
    // errno is read here, so this must be called before anything else can change it after the
    // failed write.
    return std::string("Unable to write the output: ") + std::strerror(errno) + ".";
}

std::string SaveFailureText(std::string_view what, const std::string& path, const std::string& reason) {
    // Unlike WriteFailureText, the kept sentence is always added.
    return "Unable to save the " + std::string(what) + " " + path + ": " + reason + "." + std::string(kSentenceGap) +
           std::string(kEarlierFileKeptText);
}

Message NoDataLoadedMessage() {
    return {"No Telemetry Data File had been loaded.", "No Data Available", Buttons::Ok, Icon::None};
}

Message ChannelMismatchMessage() {
    return {std::string(kChannelMismatchText), std::string(kChannelMismatchTitle), Buttons::YesNo, Icon::Error};
}

Message RecordCountMessage(const RecordCountMismatch& question) {
    const std::string text =
        std::string("Actual Record Count in the File does not match the Calculated Number of Records ") +
        "based on the Start and Stop Times.  Do you want to build a File with the available Records?" +
        "\r\n\r\n" + "   Actual Records = " + IntText(question.actual) + "\r\n" +
        "Time Base Records = " + (question.expected ? IntText(*question.expected) : std::string("unknown"));
    return {text, "Record Count Error", Buttons::OkCancel, Icon::None};
}

} // namespace pellwin
