// The list of pellwin-cli's commands, and the steps that several of them share.
#include "Command.h"

#include "CliHost.h"
#include "FileIo.h"
#include "QtPart.h"
#include "TableColumns.h"
#include "TimeZone.h"
#include "WodReader.h"

#include <algorithm>
#include <cstdio>

namespace pellwin::cli {

// Built once, on the first call, as a function-local static. FindCommand and the help texts walk
// this one vector, so the order here is the order the help prints the commands in.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        InfoCommand(),
        ExportCommand(),
        TableCommand(),
        ReportCommand(),
        GraphCommand(),
        TrendCommand(),
        CheckCommand(),
    };
    return commands;
}

// A linear search for an exact name match. The pointer it returns points into the static list, so
// it stays valid for the rest of the run.
const Command* FindCommand(std::string_view name) {
    const auto& all = Commands();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

// fwrite passes the bytes through as they are, with no newline added and no format string. Callers
// that need the text seen at once flush stdout themselves, as export and graph do.
void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int FileFailed(const std::string& text) {
    PrintMessage("error", text);
    return kExitFileFailed;
}

// LoadQtPart fills `error` when the part cannot be loaded. Otherwise draw's own result replaces
// it. Either way a non-empty text is told once, and the result is true only when loading and
// drawing both succeeded.
bool DrawWithQtPart(const std::function<std::string(const QtPart&)>& draw) {
    std::string error;
    if (const QtPart* qt = LoadQtPart(error))
        error = draw(*qt);
    if (!error.empty())
        PrintMessage("error", error);
    return error.empty();
}

// ReadableInputs has already told why a path could not be spooled, so nothing more is printed for
// it. The payload is stored in the shared tables before the read, so the read works with the
// chosen payload.
std::optional<WodFileInfo> ReadWod(Context& c, CliHost& host, const std::string& path, Payload payload) {
    bool kept = true;
    ReadableInputs({path}, kept);
    if (!kept)
        return std::nullopt;
    c.g.selectedPayload = PayloadText(payload);
    host.beginFile(path);
    ReadReport report = ReadWodFile(c.g, path, host);
    // This warning is told before the outcome is checked, so it appears even for a file that is
    // then refused.
    if (!report.repeatedChannels.empty())
        PrintMessage("warning", report.repeatedChannels);
    if (report.outcome != ReadOutcome::Completed)
        return std::nullopt;
    return std::move(report.info);
}

// Without --payload the result is A. A given value is checked by PayloadArgument, which receives
// the option name and the command for its usage error.
Payload CheckPayload(const Arguments& a, std::string_view command) {
    const auto payload = a.value("--payload");
    return payload ? PayloadArgument(*payload, "--payload", std::string(command)) : Payload::A;
}

// No operand and two or more operands give the same usage error.
std::string OneWodFile(const Arguments& a, std::string_view command) {
    if (a.operands.size() != 1)
        throw UsageError{std::string(command) + " takes exactly one WOD file", std::string(command)};
    return a.operands[0];
}

// The hint is appended straight after the text with nothing between, so it carries its own leading
// separator.
std::vector<std::string> WodFiles(const Arguments& a, std::string_view command, std::string_view hint) {
    if (a.operands.empty())
        throw UsageError{std::string(command) + " needs at least one WOD file" + std::string(hint),
                         std::string(command)};
    return a.operands;
}

// allKept is reset first, so it reflects only this call. Paths whose spooling fails are told at
// once and dropped; the others keep their order.
std::vector<std::string> ReadableInputs(const std::vector<std::string>& paths, bool& allKept) {
    allKept = true;
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        std::string error;
        if (SpoolInput(path, error)) {
            kept.push_back(path);
        } else {
            PrintMessage("error", error);
            allKept = false;
        }
    }
    return kept;
}

// With endOfDay a bare date means the end of that day. For example, --from 2001-06-12 --to
// 2001-06-12 spans the whole day rather than a single instant.
std::optional<std::int64_t> CheckTimeOption(const Arguments& a, std::string_view name, bool endOfDay,
                                            std::string_view command) {
    const auto text = a.value(name);
    if (!text)
        return std::nullopt;
    const auto seconds = ParseIsoTime(*text, endOfDay);
    if (!seconds)
        throw UsageError{std::string(name) + " wants a time in ISO 8601 (UTC), such as 2001-06-12T06:00:00Z or " +
                             "2001-06-12; got \"" + *text + "\"",
                         std::string(command)};
    return seconds;
}

// The payload goes to ParseChannelList so the channel numbers are checked against that payload.
// The parser's reason is prefixed with "--channels: ".
std::optional<std::vector<int>> CheckChannelsOption(const Arguments& a, Payload payload, std::string_view command) {
    const auto list = a.value("--channels");
    if (!list)
        return std::nullopt;
    std::string error;
    auto channels = ParseChannelList(*list, payload, error);
    if (!channels)
        throw UsageError{"--channels: " + error, std::string(command)};
    return channels;
}

// "-" is tested before emptiness, so "-o -" means standard output, while an empty value such as -o
// "" is a usage error.
std::optional<std::string> CheckOutputOption(const Arguments& a, std::string_view command) {
    const auto output = a.value("--output");
    if (!output || *output == "-")
        return std::nullopt;
    if (output->empty())
        throw UsageError{"-o needs a file name, or - for standard output", std::string(command)};
    return output;
}

// inputs is taken by value so the coefficient file can be added without touching the caller's
// list. An empty coefficientFile adds nothing.
bool OutputIsAnInput(const Context& c, std::string_view option, const std::string& output,
                     std::vector<std::string> inputs) {
    if (!c.coefficientFile.empty())
        inputs.push_back(c.coefficientFile);
    const auto input = InputThatIs(output, inputs);
    if (!input)
        return false;
    // The coefficient file is matched first, then "-", so the message names the most specific role
    // the clashing input has.
    const std::string what = *input == c.coefficientFile ? "the coefficient file"
                             : *input == "-"              ? "what standard input reads"
                                                          : "the input " + *input;
    PrintMessage("usage error", std::string(option) + " " + output + " is " + what +
                                    "; nothing is written over a file the command reads. Name another output file.");
    return true;
}

// Splits at the first x or X. The width is parsed from the part before it (200 to 10000) and the
// height from the part after it (150 to 10000). "1024x768" gives {1024, 768}, "800X600" is
// accepted, and "100x768" or "1024" throw.
std::pair<int, int> CheckSizeOption(const std::string& value, std::string_view command) {
    const auto x = value.find_first_of("xX");
    const auto w = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(value).substr(0, x), 200, 10000);
    const auto h = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(value).substr(x + 1), 150, 10000);
    if (!w || !h)
        throw UsageError{"--size wants WIDTHxHEIGHT in pixels, from 200x150 to 10000x10000; got \"" + value + "\"",
                         std::string(command)};
    return {*w, *h};
}

} // namespace pellwin::cli
