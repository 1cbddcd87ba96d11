// The commands of pellwin-cli. Each command lives in a file of its own and
// describes itself with a Command: its name, usage, help text and options,
// and a step that checks its arguments and returns the work to run. The list
// in Commands.cpp is the one place that names them all.
#pragma once

#include "Arguments.h"
#include "TextForms.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellwin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;

// What a command's work runs with: the coefficient tables, the system
// locale's separators (the C locale's for a command that does not use the
// system locale), and the tool's own path (argv[0]).
struct Context {
    ModGlobal& g;
    LocaleSeparators loc;
    char* argv0 = nullptr;
    std::string coefficientFile; // the coefficient file that was read
};

// The work of a command, with its arguments already checked; returns the
// exit status.
using Work = std::function<int(Context&)>;

struct Command {
    std::string_view name;
    std::string_view usage;   // the synopsis after "pellwin-cli [--coefficients FILE] "
    std::string_view help;    // what it does, its operands and options
    std::vector<OptionRule> options{};
    // Checks the arguments (throwing UsageError) and returns the work.
    Work (*prepare)(const Arguments& arguments) = nullptr;
    bool needsCoefficients = true;
    // Whether its work uses the system locale's separators (Context::loc),
    // which load the tool's Qt part (QtPart.h).
    bool usesSystemLocale = true;
};

Command InfoCommand();
Command ExportCommand();
Command TableCommand();
Command ReportCommand();
Command GraphCommand();
Command TrendCommand();
Command CheckCommand();

// The prepare step of a command whose arguments `check` turns into its
// options (throwing UsageError) and whose work `run` does with them.
template <auto check, auto run>
Work Prepare(const Arguments& a) {
    return [o = check(a)](Context& c) { return run(c, o); };
}

// Every command, in the order the help lists them.
const std::vector<Command>& Commands();
// The command of that name, or nullptr.
const Command* FindCommand(std::string_view name);

// Writes `text` to standard output as it stands.
void Print(std::string_view text);

// Tells the error `text` on stderr and returns the exit status of a file
// that failed.
int FileFailed(const std::string& text);

struct QtPart;
// Writes a picture through the tool's Qt part: `draw` returns an empty text
// or why not. False, the reason told, when the part does not load or the
// picture is not written.
bool DrawWithQtPart(const std::function<std::string(const QtPart&)>& draw);

class CliHost;
// Reads the WOD file at `path` for `payload` into c.g and gives what was
// read; no value when it could not be read or was refused (the host has said
// why).
std::optional<WodFileInfo> ReadWod(Context& c, CliHost& host, const std::string& path, Payload payload);

// The --payload option's value, A when it is not given.
Payload CheckPayload(const Arguments& a, std::string_view command);

// The WOD file that is the one operand of `command`; a usage error otherwise.
std::string OneWodFile(const Arguments& a, std::string_view command);
// The WOD files that are the operands of `command`, at least one; a usage
// error otherwise, with `hint` after its text.
std::vector<std::string> WodFiles(const Arguments& a, std::string_view command, std::string_view hint = "");

// Makes the WOD files of `paths` readable as files: input that can be read
// only once (standard input as "-", a pipe, a FIFO) is read to its end now,
// once, and kept. Returns the paths that can be read; `allKept` is false when
// one could not, which is told on stderr and left out.
std::vector<std::string> ReadableInputs(const std::vector<std::string>& paths, bool& allKept);

// The time of option `name` (--from, --to) in ISO 8601, no value when the
// option is not given; `endOfDay` reads a bare date as the end of that day.
// A usage error of `command` otherwise.
std::optional<std::int64_t> CheckTimeOption(const Arguments& a, std::string_view name, bool endOfDay, std::string_view command);

// The channels of --channels (hexadecimal, as the channel list writes them)
// for `payload`, no value when the option is not given; a usage error of
// `command` otherwise.
std::optional<std::vector<int>> CheckChannelsOption(const Arguments& a, Payload payload, std::string_view command);

// The file that -o/--output names; no value for standard output (no -o, or
// -o -). A usage error of `command` when the name is empty.
std::optional<std::string> CheckOutputOption(const Arguments& a, std::string_view command);

// True, with a usage error told on stderr, when the file `output` that
// `option` names is one of `inputs` or the coefficient file, by whatever
// path: nothing may be written over a file the command reads.
bool OutputIsAnInput(const Context& c, std::string_view option, const std::string& output,
                     std::vector<std::string> inputs);

// A picture size WIDTHxHEIGHT within 200x150 to 10000x10000; a usage error
// of `command` otherwise.
std::pair<int, int> CheckSizeOption(const std::string& value, std::string_view command);

// The options of info, export and graph: --payload A|B and --strict.
inline OptionRule PayloadOption() { return {"--payload", "", true, false}; }
inline OptionRule StrictOption() { return {"--strict", "", false, false}; }
// The options of table and check, which write CSV from the records of many
// WOD files: --payload, --channels, --from, --to and -o/--output.
inline std::vector<OptionRule> RecordCsvOptions() {
    return {PayloadOption(),
            {"--channels", "", true, false},
            {"--from", "", true, false},
            {"--to", "", true, false},
            {"--output", "-o", true, false}};
}

} // namespace pellwin::cli
