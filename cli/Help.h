// The help texts of pellwin-cli.
#pragma once

#include <string>

namespace pellwin::cli {

struct Command;

// The whole tool's help: every command's usage and options.
std::string GeneralHelp();
// "Usage: pellwin-cli [--coefficients FILE] COMMAND ..." of one command.
std::string CommandUsage(const Command& command);
// Its usage, then what it does and its options.
std::string CommandHelp(const Command& command);

} // namespace pellwin::cli
