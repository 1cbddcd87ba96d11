// pellwin-cli: the desktop program's reading, export, coefficient report and
// graph, run from a terminal or a script.
#include "CliHost.h"
#include "CoeffReport.h"
#include "Coefficients.h"
#include "Export.h"
#include "Graph.h"
#include "GraphPainter.h"
#include "SystemLocale.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace pellwin;
using pellwin::cli::CliHost;
using pellwin::cli::PrintMessage;

constexpr int kExitOk = 0;
constexpr int kExitFileFailed = 1;
constexpr int kExitUsage = 2;

const char* const kHelp = R"(pellwin-cli - read Rudak Whole Orbit Data (WOD) files from the command line

Usage:
  pellwin-cli [--coefficients FILE] info   [--payload A|B] [--strict] WODFILE
  pellwin-cli [--coefficients FILE] export [--payload A|B] [--strict] WODFILE...
  pellwin-cli [--coefficients FILE] report A|B
  pellwin-cli [--coefficients FILE] graph  [--payload A|B] --line SLOT=POSITION ...
                                           [--png FILE] [--size WxH] WODFILE
  pellwin-cli --help

Commands:
  info     Reads the WOD file and prints what the WOD data file window shows,
           one item a line: the file, start and stop time, collection interval,
           number of channels, estimated record count, channel list and the
           number of records read.
  export   Writes each WOD file as the comma-delimited file NAME_ss.txt beside
           it (the name less its last four characters, then "_ss.txt"),
           exactly as the desktop program's "Write File" does, and prints the
           path of each file written. It goes on with the next file after a
           failure.
  report   Prints the coefficient report of payload A or B, exactly as the
           coefficient report window shows it (lines end with CR LF).
  graph    Builds the graph of up to five channel positions and prints, with
           tabs between the fields:
             Line N, parameter, units      one row per line, in slot order
             Value labels, 5 texts         bottom to top
             Time labels, 5 texts          left to right
           With --png it also draws the graph window's picture to a PNG file.

Options:
  --coefficients FILE  Read the coefficients from FILE. Without it the file
                       rudcoefx, else rudcoefx.txt, in the folder that holds
                       pellwin-cli is read, as the desktop program does.
  --payload A|B        The Rudak payload the file was recorded from; default A.
                       It decides which channel numbers are valid and which
                       coefficient table converts the samples.
  --strict             Treat a channel number that the payload does not have,
                       and (export) a record count that differs from the one
                       the start and stop times call for, as errors: nothing
                       is written for that file. Without --strict both are
                       warnings on stderr: the channel is written as the
                       invalid channel marker 63 (value 0) and the export holds
                       the records that were read.
  --line SLOT=POSITION Draw channel position POSITION (counted from 1, as the
                       file's channel list gives them) as line SLOT (1 to 5).
                       Give it once for each line.
  --png FILE           Also write the graph picture as a PNG file.
  --size WxH           Size of the PNG picture in pixels; default 800x500.
  --help               Show this text.

Numbers, dates and times use the separators of the system locale (LC_ALL,
LC_NUMERIC, LANG), as the desktop program does; under LC_ALL=C they are
".", "/" and ":".

Exit status:
  0  all went well
  1  a WOD file could not be read or written, or was refused (--strict), or
     the graph could not be built
  2  a usage error, or no coefficient file
)";

struct Options {
    std::optional<std::string> coefficients;
    std::string command;
    std::string payload = "A";
    bool payloadGiven = false;
    bool strict = false;
    std::vector<std::string> operands;
    std::array<int, kGraphSlots> selection{-1, -1, -1, -1, -1}; // entry index per slot
    std::vector<std::string> lineArgs;                          // as given, per slot
    std::optional<std::string> png;
    int width = 800;
    int height = 500;
    bool sizeGiven = false;
    bool help = false;
};

struct UsageError {
    std::string text;
};

// A whole number from `text`, within [low, high]; no value otherwise.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

void ParseLine(Options& o, const std::string& value) {
    const auto eq = value.find('=');
    if (eq == std::string::npos)
        throw UsageError{"--line wants SLOT=POSITION, for example --line 1=3; got \"" + value + "\""};
    const auto slot = ParseInt(std::string_view(value).substr(0, eq), 1, kGraphSlots);
    if (!slot)
        throw UsageError{"the slot in --line " + value + " must be a number from 1 to 5"};
    const auto position = ParseInt(std::string_view(value).substr(eq + 1), 1, 99999);
    if (!position)
        throw UsageError{"the position in --line " + value + " must be a channel position counted from 1"};
    auto& entry = o.selection[static_cast<std::size_t>(*slot - 1)];
    if (entry >= 0)
        throw UsageError{"line " + std::to_string(*slot) + " is given more than once"};
    entry = *position - 1;
    o.lineArgs.push_back(value);
}

void ParseSize(Options& o, const std::string& value) {
    const auto x = value.find_first_of("xX");
    const auto w = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(value).substr(0, x), 200, 10000);
    const auto h = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(value).substr(x + 1), 150, 10000);
    if (!w || !h)
        throw UsageError{"--size wants WIDTHxHEIGHT in pixels, from 200x150 to 10000x10000; got \"" + value + "\""};
    o.width = *w;
    o.height = *h;
    o.sizeGiven = true;
}

std::string ParsePayload(const std::string& value, const char* what) {
    if (value == "A" || value == "B")
        return value;
    if (value == "a" || value == "b")
        return std::string(1, static_cast<char>(value[0] - 'a' + 'A'));
    throw UsageError{std::string(what) + " must be A or B; got \"" + value + "\""};
}

Options ParseArguments(int argc, char** argv) {
    Options o;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            if (o.command.empty())
                o.command = arg;
            else
                o.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--strict") {
            o.strict = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool takesValue = name == "--coefficients" || name == "--payload" || name == "--line" ||
                                name == "--png" || name == "--size";
        if (!takesValue)
            throw UsageError{"unknown option " + arg};
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{name + " needs a value"};
            value = argv[++i];
        }
        if (name == "--coefficients") {
            if (o.coefficients)
                throw UsageError{"--coefficients is given more than once"};
            if (value->empty())
                throw UsageError{"--coefficients needs a file name"};
            o.coefficients = *value;
        } else if (name == "--payload") {
            o.payload = ParsePayload(*value, "--payload");
            o.payloadGiven = true;
        } else if (name == "--line") {
            ParseLine(o, *value);
        } else if (name == "--png") {
            if (value->empty())
                throw UsageError{"--png needs a file name"};
            o.png = *value;
        } else {
            ParseSize(o, *value);
        }
    }
    if (o.help)
        return o;

    const std::string& c = o.command;
    if (c.empty())
        throw UsageError{"no command given; the commands are info, export, report and graph"};
    if (c != "info" && c != "export" && c != "report" && c != "graph")
        throw UsageError{"unknown command \"" + c + "\"; the commands are info, export, report and graph"};
    if (o.strict && c != "info" && c != "export")
        throw UsageError{"--strict belongs to info and export"};
    if (o.payloadGiven && c == "report")
        throw UsageError{"report takes the payload as its operand: pellwin-cli report A|B"};
    if (!o.lineArgs.empty() && c != "graph")
        throw UsageError{"--line belongs to graph"};
    if ((o.png || o.sizeGiven) && c != "graph")
        throw UsageError{std::string(o.png ? "--png" : "--size") + " belongs to graph"};
    if (c == "info" || c == "graph") {
        if (o.operands.size() != 1)
            throw UsageError{c + " takes exactly one WOD file"};
    } else if (c == "export") {
        if (o.operands.empty())
            throw UsageError{"export needs at least one WOD file"};
    } else {
        if (o.operands.size() != 1)
            throw UsageError{"report takes the payload A or B"};
        o.payload = ParsePayload(o.operands[0], "the payload of report");
    }
    return o;
}

// The folder that holds this executable.
std::string ProgramFolder(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        exe = std::filesystem::absolute(argv0 ? argv0 : "", ec);
    return exe.parent_path().string();
}

// Collects the messages of start-up, so that they can be told in the tool's
// own words.
class StartHost : public Host {
public:
    void notify(const Message& message) override { messages.push_back(message); }
    bool acceptChannelMismatch(const ChannelMismatch&) override { return true; }
    bool acceptRecordCount(const RecordCountMismatch&) override { return true; }
    void setLabel(WodLabel, const std::string&) override {}
    std::vector<Message> messages;
};

bool LoadCoefficientTables(ModGlobal& g, const Options& o, const char* argv0) {
    if (!o.coefficients) {
        const std::string folder = ProgramFolder(argv0);
        StartHost host;
        const bool ready = StartUp(g, folder, host);
        if (!ready) {
            PrintMessage("error", std::string(kCoeffMissingText) + "\nLooked for " + JoinPath(folder, "rudcoefx") +
                                      " and " + JoinPath(folder, "rudcoefx.txt") +
                                      "; give another file with --coefficients FILE.");
            return false;
        }
        for (const Message& m : host.messages)
            PrintMessage(m.icon == Icon::Error ? "error" : "warning", m.text);
        return true;
    }

    const std::string& path = *o.coefficients;
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec))
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        const int err = errno;
        std::string reason = std::filesystem::is_directory(path, ec) ? "it is a folder" : std::strerror(err);
        PrintMessage("error", std::string(kCoeffMissingText) + "\nUnable to open the coefficient file " + path +
                                  ": " + reason + ".");
        return false;
    }
    g.coeffLoaded = false;
    const int items = ReadCoefficientItems(g, in);
    if (items < 109)
        PrintMessage("warning", CoefficientFileCutShortText(path, items));
    g.coeffLoaded = true;
    g.dataLoaded = false;
    g.selectedPayload = "A";
    return true;
}

bool ReadFile(ModGlobal& g, CliHost& host, const std::string& path, const std::string& payload,
              const LocaleSeparators& loc) {
    g.selectedPayload = payload;
    host.beginFile(path);
    const ReadReport report = ReadWodFile(g, path, host, loc);
    return report.outcome == ReadOutcome::Completed;
}

void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int RunInfo(ModGlobal& g, const Options& o, const LocaleSeparators& loc) {
    CliHost host(o.strict);
    const std::string& path = o.operands[0];
    if (!ReadFile(g, host, path, o.payload, loc))
        return kExitFileFailed;
    std::string out;
    out += "WOD Data File: " + host.label(WodLabel::InputFileName) + "\n";
    out += "WOD Start Time: " + host.label(WodLabel::Start) + "\n";
    out += "WOD Stop Time: " + host.label(WodLabel::Stop) + "\n";
    out += "Collection Interval: " + host.label(WodLabel::CollInterval) + "\n";
    out += "Number of Channels: " + host.label(WodLabel::NumChan) + "\n";
    out += "Estimated Record Count: " + host.label(WodLabel::EstRec) + "\n";
    out += "Channel List: " + host.label(WodLabel::ChannelList) + "\n";
    out += "Records Read: " + std::to_string(g.recordCount) + "\n";
    Print(out);
    return kExitOk;
}

int RunExport(ModGlobal& g, const Options& o, const LocaleSeparators& loc) {
    CliHost host(o.strict);
    int status = kExitOk;
    for (const std::string& path : o.operands) {
        if (!ReadFile(g, host, path, o.payload, loc)) {
            status = kExitFileFailed;
            continue;
        }
        const ExportReport report = WriteCommaDelimitedFile(g, o.payload == "A", o.payload == "B", host, loc);
        if (report.outcome == ExportOutcome::Written) {
            Print(report.outputPath + "\n");
            std::fflush(stdout);
        } else {
            status = kExitFileFailed;
        }
    }
    return status;
}

int RunReport(ModGlobal& g, const Options& o, const LocaleSeparators& loc) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Print(CoefficientReportText(g, o.payload, loc.decimalPoint));
    return kExitOk;
}

bool WritePng(const GraphModel& model, const Options& o, char* argv0) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv0, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    const QImage image = RenderGraphImage(model, QSize(o.width, o.height), true, true);
    const QString file = QString::fromStdString(*o.png);
    if (image.isNull() || !image.save(file, "PNG")) {
        PrintMessage("error", "Unable to write the picture " + *o.png + ".");
        return false;
    }
    return true;
}

int RunGraph(ModGlobal& g, const Options& o, const LocaleSeparators& loc, char* argv0) {
    CliHost host(false);
    const std::string& path = o.operands[0];
    if (!ReadFile(g, host, path, o.payload, loc))
        return kExitFileFailed;
    for (int i = 0; i < kGraphSlots; ++i) {
        const int position = o.selection[static_cast<std::size_t>(i)] + 1;
        if (position > g.numChannels) {
            PrintMessage("error", path + ": line " + std::to_string(i + 1) + " asks for channel position " +
                                      std::to_string(position) + ", but the file has " +
                                      (g.numChannels == 0 ? std::string("no channels")
                                                          : "only positions 1 to " + std::to_string(g.numChannels)) +
                                      ".");
            return kExitFileFailed;
        }
    }
    const GraphModel model = BuildGraph(g, o.selection, loc.decimalPoint);
    if (model.error) {
        PrintMessage("error", model.error->text);
        return kExitFileFailed;
    }
    std::string out;
    for (int i = 0; i < kGraphSlots; ++i) {
        const GraphSlotTexts& slot = model.slotTexts[static_cast<std::size_t>(i)];
        if (slot.takesPart)
            out += "Line " + std::to_string(i + 1) + "\t" + slot.parameter + "\t" + slot.units + "\n";
    }
    out += "Value labels";
    for (const std::string& label : model.valueLabels)
        out += "\t" + label;
    out += "\nTime labels";
    for (const std::string& label : model.timeLabels)
        out += "\t" + label;
    out += "\n";
    Print(out);
    std::fflush(stdout);
    if (o.png && !WritePng(model, o, argv0))
        return kExitFileFailed;
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = ParseArguments(argc, argv);
    } catch (const UsageError& e) {
        PrintMessage("usage error", e.text + "\nRun \"pellwin-cli --help\" for the usage.");
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }

    auto g = std::make_unique<ModGlobal>();
    if (!LoadCoefficientTables(*g, o, argc > 0 ? argv[0] : nullptr))
        return kExitUsage;
    const LocaleSeparators loc = SystemSeparators();

    int status = kExitOk;
    if (o.command == "info")
        status = RunInfo(*g, o, loc);
    else if (o.command == "export")
        status = RunExport(*g, o, loc);
    else if (o.command == "report")
        status = RunReport(*g, o, loc);
    else
        status = RunGraph(*g, o, loc, argc > 0 ? argv[0] : nullptr);

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintMessage("error", std::string("Unable to write the output: ") + std::strerror(errno) + ".");
        return status == kExitOk ? kExitFileFailed : status;
    }
    return status;
}
