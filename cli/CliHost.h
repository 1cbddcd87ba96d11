// The command-line tool's stand-in for the windows: it answers the program's
// questions without a person and reports what a window would have shown on
// stderr.
#pragma once

#include "Host.h"
#include "SameMoment.h"

#include <string>
#include <vector>

namespace pellwin::cli {

class CliHost : public Host {
public:
    // `strict`: a channel question or a record-count question stops the work
    // on the file instead of taking the default answer.
    explicit CliHost(bool strict) : strict_(strict) {}

    // Starts work on another file: names it in messages and clears what the
    // previous file left.
    void beginFile(const std::string& path);

    void notify(const Message& message) override;
    bool acceptChannelMismatch(const ChannelMismatch& question) override;
    bool acceptRecordCount(const RecordCountMismatch& question) override;

    // Whether the last question was refused because of --strict.
    bool refused() const { return refused_; }

private:
    bool strict_;
    bool refused_ = false;
    std::string file_;
};

// Writes "pellwin-cli: <kind>: <text>" to stderr; CR LF in the text becomes a
// line break.
void PrintMessage(const char* kind, const std::string& text);

// A warning for each pair of files that hold different values for one
// moment, naming the file whose values were used.
void PrintDisagreements(const std::vector<Disagreement>& disagreements);

} // namespace pellwin::cli
