/*
 * Turns the program's messages and questions into lines on stderr for a run without windows.
 * PrintMessage is the single output path: it adds the tool name and a kind, and escapes control
 * characters. CliHost keeps the current file's path, set by beginFile, and names that file in each
 * message. It answers channel and record-count questions: in strict mode it refuses and sets
 * refused_, otherwise it warns and accepts. beginFile has to come before a file's questions so
 * that refused() and the names refer to that file.
 */
#include "CliHost.h"

#include <cstdio>

namespace pellwin::cli {

void PrintMessage(const char* kind, const std::string& text) {
    std::string line = "pellwin-cli: ";
    line += kind;
    line += ": ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // Only a CR directly before an LF is dropped, so CR LF becomes one line break. A lone CR
        // is escaped below as \x0D.
        if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        // A control character of a file's text (a limits or coefficient
        // line, a file name) is shown, never sent to the terminal.
        if ((ch < 0x20 && ch != '\n' && ch != '\t') || ch == 0x7f) {
            // Each control byte becomes four printable characters such as \x1B; eight bytes hold
            // those four plus the terminator.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
            line += escaped;
            continue;
        }
        line.push_back(text[i]);
    }
    line.push_back('\n');
    // The whole message is built first and then written to stderr in one call.
    std::fputs(line.c_str(), stderr);
}

void PrintDisagreements(const std::vector<Disagreement>& disagreements) {
    for (const Disagreement& d : disagreements)
        PrintMessage("warning", DisagreementText(d));
}

void CliHost::beginFile(const std::string& path) {
    file_ = path;
    refused_ = false;
}

bool CliHost::acceptChannelMismatch(const ChannelMismatch& q) {
    const std::string text = file_ + ": channel position " + std::to_string(q.position) + " holds channel number " +
                             std::to_string(q.channel) + ", which Rudak " + std::string(PayloadText(q.payload)) +
                             " does not have (its channels are 0 to " + std::to_string(HighestChannel(q.payload)) + ")";
    if (strict_) {
        // refused_ stays set until the next beginFile, so the caller can tell a --strict refusal
        // apart from other failures on the file.
        refused_ = true;
        PrintMessage("error", text + "; the file is not used (--strict).");
        return false;
    }
    PrintMessage("warning", text + "; the position is read as the invalid channel marker 63.");
    return true;
}

bool CliHost::acceptRecordCount(const RecordCountMismatch& q) {
    const std::string actual = std::to_string(q.actual);
    // With no expected count, "unknown" appears in both places of the message.
    const std::string expected = q.expected ? std::to_string(*q.expected) : std::string("unknown");
    const std::string text = file_ + ": the file holds " + actual +
                             " records, but its start and stop times and interval call for " + expected +
                             " (Actual Records = " + actual + ", Time Base Records = " + expected + ")";
    if (strict_) {
        refused_ = true;
        PrintMessage("error", text + "; nothing is written (--strict).");
        return false;
    }
    PrintMessage("warning", text + "; the export holds the " + actual + " records read.");
    return true;
}

void CliHost::notify(const Message& message) {
    std::string text = message.text;
    // The file name is put in front only when the text does not already contain it, so the file is
    // not named twice.
    if (!file_.empty() && text.find(file_) == std::string::npos)
        text = file_ + ": " + text;
    // Every icon other than Warning is reported as an error.
    PrintMessage(message.icon == Icon::Warning ? "warning" : "error", text);
}

} // namespace pellwin::cli
