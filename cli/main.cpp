// pellwin-cli: the desktop program's reading, exports, coefficient report and
// graph, run from a terminal or a script.
//
// A run goes through these steps: the command line is split (Arguments),
// the command checks its own arguments and prepares its work (Command), the
// coefficient tables are loaded, the work runs, and standard output is
// flushed.
#include "Arguments.h"
#include "FileIo.h"
#include "Texts.h"
#include "CliHost.h"
#include "Coefficients.h"
#include "Command.h"
#include "Help.h"
#include "QtPart.h"
#include "modGlobal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace pellwin;
using namespace pellwin::cli;

#ifndef PELLWIN_VERSION
#define PELLWIN_VERSION "unknown"
#endif

std::optional<std::vector<OptionRule>> OptionsOfCommand(std::string_view name) {
    if (name == "help")
        return std::vector<OptionRule>{};
    if (const Command* c = FindCommand(name))
        return c->options;
    return std::nullopt;
}

std::string CommandNames() {
    std::string names;
    for (const Command& c : Commands())
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

int UsageFailure(const UsageError& e) {
    const Command* c = FindCommand(e.command);
    std::string text = e.text + "\n";
    if (c)
        text += CommandUsage(*c) + "Run \"pellwin-cli help " + std::string(c->name) + "\" for more.";
    else
        text += "Run \"pellwin-cli --help\" for the usage.";
    PrintMessage("usage error", text);
    return kExitUsage;
}

// "pellwin-cli help [CMD]", "--help", "CMD --help" and "--version"; no value
// when the command line asks for none of them.
std::optional<int> ShowHelp(const Arguments& a) {
    if (a.version && a.command.empty() && !a.help) {
        Print("pellwin-cli " PELLWIN_VERSION "\n");
        return kExitOk;
    }
    std::string topic = a.command;
    if (a.command == "help") {
        if (a.operands.size() > 1 || !a.options.empty())
            throw UsageError{"help takes at most one command name", ""};
        topic = a.operands.empty() ? std::string() : a.operands[0];
    } else if (!a.help) {
        return std::nullopt;
    }
    if (topic.empty()) {
        Print(GeneralHelp());
        return kExitOk;
    }
    const Command* c = FindCommand(topic);
    if (!c)
        throw UsageError{"there is no command \"" + topic + "\"", ""};
    Print(CommandHelp(*c));
    return kExitOk;
}

// Collects the messages of start-up, so that they can be told in the tool's
// own words.
class StartHost : public Host {
public:
    void notify(const Message& message) override { messages.push_back(message); }
    bool acceptChannelMismatch(const ChannelMismatch&) override { return true; }
    bool acceptRecordCount(const RecordCountMismatch&) override { return true; }
    std::vector<Message> messages;
};

// What is not read as written in the coefficient file: a warning, or with
// --strict an error that stops the run.
bool TellCoefficientProblems(const std::string& text, bool strict) {
    if (text.empty())
        return true;
    if (!strict) {
        PrintMessage("warning", text);
        return true;
    }
    PrintMessage("error", text + "\nNothing is done (--strict).");
    return false;
}

// rudcoefx, else rudcoefx.txt, beside the tool, as the desktop program reads it.
bool LoadBesideTool(ModGlobal& g, const char* argv0, bool strict) {
    const std::string folder = ProgramFolder(argv0);
    StartHost host;
    if (!StartUp(g, folder, host)) {
        PrintMessage("error", std::string(kCoeffMissingText) + "\nLooked for " + JoinPath(folder, "rudcoefx") +
                                  " and " + JoinPath(folder, "rudcoefx.txt") +
                                  "; give another file with --coefficients FILE.");
        return false;
    }
    bool go = true;
    for (const Message& m : host.messages) {
        if (m.icon == Icon::Warning) // what the file holds that is not read as written
            go = TellCoefficientProblems(m.text, strict) && go;
        else
            PrintMessage("error", m.text);
    }
    return go;
}

// The coefficient file that was read beside the tool: rudcoefx where it
// opens, else rudcoefx.txt.
std::string CoefficientFileBesideTool(const char* argv0) {
    const std::string folder = ProgramFolder(argv0);
    const std::string first = JoinPath(folder, "rudcoefx");
    return File(OpenFile(first, "rb")) ? first : JoinPath(folder, "rudcoefx.txt");
}

// The file given with --coefficients. Its 109 lines take some twelve
// kilobytes: a file of a megabyte is something else given by mistake
// (/dev/zero), and is not read into memory.
bool LoadGivenFile(ModGlobal& g, const std::string& path, bool strict) {
    constexpr std::size_t kMaxCoefficientBytes = std::size_t{1} << 20;
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(PathFromUtf8(path), ec);
    std::string text;
    int error = 0;
    const WholeFile read = folder ? WholeFile::OpenFailed : ReadWholeFile(path, kMaxCoefficientBytes, text, error);
    if (read == WholeFile::TooLarge) {
        PrintMessage("error", "The file " + path + " (--coefficients) is no coefficient file: it holds more than 1 MiB, "
                              "far more than one. It was not read.");
        return false;
    }
    if (read != WholeFile::Read) {
        const std::string reason = folder ? "it is a folder" : std::strerror(error);
        PrintMessage("error", std::string(read == WholeFile::ReadFailed ? "Unable to read" : "Unable to open") +
                                  " the coefficient file " + path + " (--coefficients): " + reason + ".");
        return false;
    }
    std::istringstream in(text);
    g.coeffLoaded = false;
    if (!TellCoefficientProblems(CoefficientFileProblemsText(path, ReadCoefficientFile(g, in)), strict))
        return false;
    g.coeffLoaded = true;
    g.dataLoaded = false;
    g.selectedPayload = PayloadText(Payload::A);
    return true;
}

int Run(const Arguments& a, const Command& command, const Work& work, char* argv0) {
    auto g = std::make_unique<ModGlobal>();
    const bool strict = a.strict || a.has("--strict");
    if (!(a.coefficients ? LoadGivenFile(*g, *a.coefficients, strict) : LoadBesideTool(*g, argv0, strict)))
        return kExitUsage;
    Context context{*g, {}, argv0, a.coefficients ? *a.coefficients : CoefficientFileBesideTool(argv0)};
    if (command.usesSystemLocale) {
        std::string error;
        const QtPart* qt = LoadQtPart(error);
        if (!qt)
            return FileFailed(error);
        context.loc = qt->systemSeparators();
    }
    const int status = work(context);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintMessage("error", OutputWriteFailureText());
        return status == kExitOk ? kExitFileFailed : status;
    }
    return status;
}

#ifdef _WIN32
// The command line as UTF-8 texts. Windows hands main its arguments in the
// ANSI code page, which cannot hold every file name; the wide command line
// holds them all.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        out.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
    ::LocalFree(wide);
    return out;
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Bytes in and out as they are (no CR LF for LF, no stop at Ctrl-Z), so
    // that every table and export is the Linux one; UTF-8 on the console.
    SetBinaryMode(stdin);
    SetBinaryMode(stdout);
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> utf8 = Utf8Arguments();
    std::vector<char*> utf8Argv;
    for (std::string& a : utf8)
        utf8Argv.push_back(a.data());
    utf8Argv.push_back(nullptr);
    if (!utf8.empty()) {
        argc = static_cast<int>(utf8.size());
        argv = utf8Argv.data();
    }
#endif
    Arguments arguments;
    const Command* command = nullptr;
    Work work;
    try {
        arguments = ParseArguments(argc, argv, OptionsOfCommand);
        if (const auto shown = ShowHelp(arguments))
            return *shown;
        if (arguments.command.empty())
            throw UsageError{"no command given; the commands are " + CommandNames(), ""};
        command = FindCommand(arguments.command);
        work = command->prepare(arguments);
    } catch (const UsageError& e) {
        return UsageFailure(e);
    }
    // Many WOD files can be read at once (trend, table, check).
    RaiseOpenFileLimit();
    try {
        return Run(arguments, *command, work, argc > 0 ? argv[0] : nullptr);
    } catch (const std::bad_alloc&) {
        // Outputs are written through temporary files: nothing half written
        // is left, and earlier outputs are as they were.
        PrintMessage("error", "Out of memory while running \"" + arguments.command +
                                  "\": the system gave no more memory for its data. Nothing more was written.");
        return kExitFileFailed;
    }
}
