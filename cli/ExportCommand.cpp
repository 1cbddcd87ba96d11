// pellwin-cli export: each WOD file as the desktop program's comma-delimited
// file, beside it or in one output folder.
#include "CliHost.h"
#include "FileIo.h"
#include "Command.h"
#include "Export.h"
#include "Texts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace pellwin::cli {

namespace {

constexpr std::string_view kName = "export";

// Holds the export's messages, once hold() is called, until its report is
// in, so that a failure to create the file can be told with the path and
// the system's reason.
class ExportHost : public CliHost {
public:
    using CliHost::CliHost;
    void notify(const Message& message) override {
        if (holding_)
            held_.push_back(message);
        else
            CliHost::notify(message);
    }
    void hold() { holding_ = true; }

    void tell(const ExportReport& report) {
        holding_ = false;
        for (Message m : held_) {
            if (m.text.starts_with(kOpenOutputText) && !report.outputPath.empty())
                m.text = OpenOutputFailureText(report.outputPath, report.reason);
            CliHost::notify(m);
        }
        held_.clear();
    }

private:
    bool holding_ = false;
    std::vector<Message> held_;
};

// One name for one file, however the path was written.
std::string SameFileKey(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
    const auto canonical = std::filesystem::weakly_canonical(ec ? PathFromUtf8(path) : absolute, ec);
    return Utf8FromPath((ec ? absolute : canonical).lexically_normal());
}

// A written path as one line of the list: as it is, unless it holds a
// control character (a line end would make it two) or could be read as
// quoted; then quoted as ls quotes it, $'...' with escapes.
std::string ListedName(const std::string& path) {
    const bool plain = !path.starts_with("$'") && std::none_of(path.begin(), path.end(), [](char c) {
        const auto ch = static_cast<unsigned char>(c);
        return ch < 0x20 || ch == 0x7f;
    });
    if (plain)
        return path;
    std::string quoted = "$'";
    for (const char c : path) {
        const auto ch = static_cast<unsigned char>(c);
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\\' || c == '\'')
            quoted += std::string("\\") + c;
        else if (ch < 0x20 || ch == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", ch);
            quoted += escaped;
        } else
            quoted += c;
    }
    return quoted + "'";
}

struct ExportOptions {
    Payload payload = Payload::A;
    bool strict = false;
    std::string folder; // empty: beside each WOD file
    std::vector<std::string> inputs;
};

// Exports one file; false when it failed.
bool ExportOne(Context& c, const ExportOptions& o, const std::string& path) {
    ExportHost host(o.strict);
    if (!ReadWod(c, host, path, o.payload))
        return false;
    host.hold();
    const ExportReport report = WriteCommaDelimitedFile(c.g, o.payload == Payload::A, o.payload == Payload::B, host, c.loc, o.folder);
    host.tell(report);
    if (report.outcome != ExportOutcome::Written)
        return false;
    Print(ListedName(report.outputPath) + "\n");
    std::fflush(stdout);
    return true;
}

int RunExport(Context& c, const ExportOptions& o) {
    for (const std::string& path : o.inputs) {
        const std::string output = ExportFileNameIn(path, o.folder);
        if (!output.empty() && OutputIsAnInput(c, "the output of " + path + ",", output, o.inputs))
            return kExitUsage;
    }
    int status = kExitOk;
    std::map<std::string, std::string> written; // output, by its key -> the input that gave it
    for (const std::string& path : o.inputs) {
        const std::string output = ExportFileNameIn(path, o.folder);
        if (!output.empty()) {
            const auto [it, fresh] = written.emplace(SameFileKey(output), path);
            if (!fresh) {
                PrintMessage("error", path + " is not exported: its output " + output + " is the output of " +
                                          it->second + ", given before it in this run, which is kept.");
                status = kExitFileFailed;
                continue;
            }
        }
        if (!ExportOne(c, o, path))
            status = kExitFileFailed;
    }
    return status;
}

ExportOptions CheckExport(const Arguments& a) {
    ExportOptions o;
    o.payload = CheckPayload(a, kName);
    o.strict = a.has("--strict");
    if (const auto folder = a.value("--output-dir")) {
        if (folder->empty())
            throw UsageError{"--output-dir needs a folder", std::string(kName)};
        o.folder = *folder;
    }
    o.inputs = WodFiles(a, kName);
    return o;
}

} // namespace

Command ExportCommand() {
    return {.name = kName,
            .usage = "export [--payload A|B] [--strict] [-o DIR] WODFILE...",
            .help = R"(Writes each WOD file as the comma-delimited file NAME_ss.txt (the name less
its last four characters, then "_ss.txt"), exactly as the desktop program's
"Write File" does, and prints the path of each file written. It goes on with
the next file after a failure. Two WOD files of one run whose outputs would
be the same file: the first is exported, the second is refused.

Options:
  --payload A|B       The Rudak payload the files were recorded from;
                      default A.
  --strict            Refuse a file that holds a channel number the payload
                      does not have, or whose record count differs from the
                      one its start and stop times call for: nothing is
                      written for it. Without --strict both are warnings: the
                      channel is written as the invalid channel marker 63
                      (value 0) and the export holds the records read.
  -o, --output-dir DIR
                      Write the files into DIR instead of beside each WOD file.
)",
            .options = {PayloadOption(), StrictOption(), {"--output-dir", "-o", true, false}},
            .prepare = Prepare<CheckExport, RunExport>};
}

} // namespace pellwin::cli
