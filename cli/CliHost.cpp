#include "CliHost.h"

#include <cstdio>

namespace pellwin::cli {

void PrintMessage(const char* kind, const std::string& text) {
    std::string line = "pellwin-cli: ";
    line += kind;
    line += ": ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line.push_back(text[i]);
    }
    line.push_back('\n');
    std::fputs(line.c_str(), stderr);
}

void CliHost::beginFile(const std::string& path, std::string payload, std::vector<ForeignChannel> foreign) {
    file_ = path;
    payload_ = std::move(payload);
    foreign_ = std::move(foreign);
    asked_ = 0;
    refused_ = false;
    actual_ = 0;
    expected_.clear();
    labels_.clear();
}

void CliHost::setRecordCounts(long long actual, std::string expected) {
    actual_ = actual;
    expected_ = std::move(expected);
}

Answer CliHost::ask(const Message& message, Topic topic) {
    switch (topic) {
    case Topic::ChannelMismatch: {
        std::string text = file_ + ": " + message.text;
        if (asked_ < foreign_.size()) {
            const ForeignChannel& f = foreign_[asked_];
            text = file_ + ": channel position " + std::to_string(f.position) + " holds channel number " +
                   std::to_string(f.channel) + ", which Rudak " + payload_ + " does not have (its channels are 0 to " +
                   (payload_ == "B" ? "41" : "62") + ")";
        }
        ++asked_;
        if (strict_) {
            refused_ = true;
            PrintMessage("error", text + "; the file is not used (--strict).");
            return Answer::No;
        }
        PrintMessage("warning", text + "; the position is read as the invalid channel marker 63.");
        return Answer::Yes;
    }
    case Topic::RecordCount: {
        const std::string text = file_ + ": the file holds " + std::to_string(actual_) +
                                 " records, but its start and stop times and interval call for " + expected_ +
                                 " (Actual Records = " + std::to_string(actual_) +
                                 ", Time Base Records = " + expected_ + ")";
        if (strict_) {
            refused_ = true;
            PrintMessage("error", text + "; nothing is written (--strict).");
            return Answer::Cancel;
        }
        PrintMessage("warning", text + "; the export holds the " + std::to_string(actual_) + " records read.");
        return Answer::Ok;
    }
    case Topic::Notice:
        break;
    }
    std::string text = message.text;
    if (!file_.empty() && text.find(file_) == std::string::npos)
        text = file_ + ": " + text;
    PrintMessage(message.icon == Icon::Warning ? "warning" : "error", text);
    return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

void CliHost::setLabel(WodLabel label, const std::string& text) {
    labels_[label] = text;
}

const std::string& CliHost::label(WodLabel label) const {
    static const std::string empty;
    const auto it = labels_.find(label);
    return it == labels_.end() ? empty : it->second;
}

} // namespace pellwin::cli
