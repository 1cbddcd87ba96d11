// The help texts of pellwin-cli: the whole tool's, and each command's.
#include "Help.h"

#include "Command.h"

#include <algorithm>

namespace pellwin::cli {

namespace {

// The call prefix shared by the general help's synopses and each command's "Usage:" line.
constexpr std::string_view kCall = "pellwin-cli [--coefficients FILE] ";

// A command's synopsis after `prefix`, its further lines indented.
std::string Synopsis(const Command& c, std::string_view prefix) {
    // The first usage line follows the prefix. Each later line loses its leading blanks and is
    // indented by the prefix's leading blanks plus eight: 10 blanks under "  pellwin-cli …", 8
    // under "Usage: …". Every line ends with '\n', even when usage has no trailing newline.
    std::string out(prefix);
    const std::string indent(prefix.find_first_not_of(' ') + 8, ' ');
    std::string_view rest = c.usage;
    for (bool first = true; !rest.empty(); first = false) {
        // For the last line, which has no '\n', find gives npos; min caps it to the remaining
        // size.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        if (!first) {
            line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
            out += indent;
        }
        out.append(line);
        out += '\n';
        // end + 1 passes the end after the last line, so it is capped and the loop stops with rest
        // empty.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

// The text with each line indented by `width` blanks.
std::string Indented(std::string_view text, std::size_t width) {
    // A line is indented only when it has a character other than '\n', so empty lines get no
    // trailing blanks. Empty text gives empty output.
    std::string out;
    bool lineStart = true;
    for (const char ch : text) {
        if (lineStart && ch != '\n')
            out.append(width, ' ');
        out += ch;
        lineStart = ch == '\n';
    }
    return out;
}

constexpr std::string_view kGeneral = R"(
General options:
  --coefficients FILE  Read the coefficients from FILE. Without it the file
                       rudcoefx, else rudcoefx.txt, in the folder that holds
                       pellwin-cli is read, as the desktop program does.
  --limits FILE        Read the channels' limits from FILE (check; trend draws
                       them on its picture). Without it check reads the file
                       rudlimits, else rudlimits.txt, in the folder that
                       holds pellwin-cli.
  --strict             Before the command: a coefficient file that is not
                       read as written (a field that is not a number or lies
                       outside single precision, a comma within a line, a
                       file cut short) is an error, exit status 2; without
                       it those are warnings. Before export or info it is
                       their own --strict as well.
  -h, --help           Show this text; after a command, that command's usage.
  --version            Show the version of pellwin-cli.

Numbers, dates and times of info, export and graph use the separators of the
system locale (LC_ALL, LC_NUMERIC, LANG), as the desktop program does; under
LC_ALL=C they are ".", "/" and ":". The table and the trend are the same in
every locale.

Exit status:
  0  all went well
  1  a WOD file could not be read or written, or was refused (--strict or an
     output another file of the run already takes), the graph could not be
     built, or a picture could not be written
  1  check: a line of the limits file was left out (said last)
  2  a usage error, or no coefficient file (check: or no limits file), or
     with --strict a coefficient file that is not read as written
  3  check: a crossing of the limits was found, and every file was read
)";

} // namespace

std::string GeneralHelp() {
    // The text is built in this order: every command's synopsis, the fixed help and version lines,
    // each command's name with its help indented by four, and last the general options.
    std::string out = "pellwin-cli - read Rudak Whole Orbit Data (WOD) files from the command line\n\nUsage:\n";
    for (const Command& c : Commands())
        out += Synopsis(c, std::string("  ") + std::string(kCall));
    out += "  pellwin-cli help [COMMAND]\n  pellwin-cli --help | --version\n\nCommands:\n";
    for (const Command& c : Commands()) {
        out += "  " + std::string(c.name) + "\n";
        out += Indented(c.help, 4);
    }
    out += kGeneral;
    return out;
}

std::string CommandUsage(const Command& c) {
    return Synopsis(c, std::string("Usage: ") + std::string(kCall));
}

std::string CommandHelp(const Command& c) {
    return CommandUsage(c) + "\n" + std::string(c.help);
}

} // namespace pellwin::cli
