// The command line of pellwin-cli, taken apart in named steps: the general
// options, the command, then the command's own options and operands.
#pragma once

#include "Channels.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellwin::cli {

// A mistake on the command line. `command` names the command whose usage the
// message points to; empty for the tool as a whole.
struct UsageError {
    std::string text;
    std::string command;
};

// An option a command takes: "--payload", with "-o" as a short form.
struct OptionRule {
    std::string_view name;
    std::string_view shortName; // empty when there is none
    bool takesValue = true;
    bool repeatable = false;
};

struct Arguments {
    std::optional<std::string> coefficients;
    std::optional<std::string> limits;
    // --strict before the command (or a command's own --strict): a
    // coefficient file that is not read as written is an error.
    bool strict = false;
    bool help = false;    // --help or -h, anywhere
    bool version = false; // --version before the command
    std::string command;  // "help" for "pellwin-cli help [CMD]"
    // The command's options in the order given, by their long names, with
    // their values ("" for an option without one).
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The value of an option given at most once (a usage error otherwise).
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
};

// The options that every command takes: --coefficients FILE, --limits FILE.
const std::vector<OptionRule>& GeneralOptions();
// The options that stand before the command: the general ones and --strict.
const std::vector<OptionRule>& LeadingOptions();

// Splits the command line. `optionsOf` gives the options of a command, or
// no value for an unknown command (a usage error).
using OptionsOf = std::optional<std::vector<OptionRule>> (*)(std::string_view command);
Arguments ParseArguments(int argc, char** argv, OptionsOf optionsOf);

// Whole number from `text` within [low, high]; no value otherwise.
std::optional<int> ParseInt(std::string_view text, int low, int high);

// "A" or "B" from A, B, a or b; a usage error of `command` otherwise.
Payload PayloadArgument(const std::string& value, std::string_view what, const std::string& command);

} // namespace pellwin::cli
