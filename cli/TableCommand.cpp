// pellwin-cli table: the records of one or more WOD files as one CSV table.
#include "CliHost.h"
#include "Command.h"
#include "FileIo.h"
#include "TableExport.h"

#include <algorithm>
#include <cstdio>


namespace pellwin::cli {

namespace {

// Checks the command line into TableOptions, then at run time refuses an output that names an
// input, turns the paths into TableInputs and stops with a file failure if any file was not kept.
// The table is written to the file given with -o or to standard output through a StdioSink. The
// report's warnings and disagreements are printed after the table, and the exit status follows
// whether it was written.
constexpr std::string_view kName = "table";

struct TableOptions {
    // Payload, channels and time bounds from the options; its inputs are filled only at run time,
    // from paths.
    TableRequest request;
    std::vector<std::string> paths;
    std::optional<std::string> output; // no value: standard output
};

// The inputs, "-" standing for standard input (once at most), each file
// once whatever path names it. A pipe or FIFO is kept whole first, as the
// table opens each file twice (its header, then its records); standard
// input is read where it stands.
std::vector<TableInput> Inputs(const std::vector<std::string>& paths, bool& allKept) {
    // Falls to false as soon as any one file reports it was not kept; each pass ANDs in that
    // file's own flag.
    allKept = true;
    std::vector<TableInput> inputs;
    for (const std::string& path : DistinctFiles(paths)) {
        // Starts true so that standard input, which does not go through ReadableInputs, never
        // lowers allKept.
        bool kept = true;
        if (path == "-")
            inputs.push_back({"standard input", stdin});
        else if (!ReadableInputs({path}, kept).empty())
            inputs.push_back({path, nullptr});
        allKept = allKept && kept;
    }
    return inputs;
}

TableOptions CheckTable(const Arguments& a) {
    TableOptions o;
    TableRequest& r = o.request;
    r.payload = CheckPayload(a, kName);
    // The channels are checked against the payload, so the payload must be read first.
    r.channels = CheckChannelsOption(a, r.payload, kName);
    r.from = CheckTimeOption(a, "--from", false, kName);
    r.to = CheckTimeOption(a, "--to", true, kName);
    o.paths = WodFiles(a, kName, " (\"-\" reads standard input)");
    // Counted on the raw paths, before any merging: "a.wod - -" counts 2 and is a usage error.
    if (std::count(o.paths.begin(), o.paths.end(), "-") > 1)
        throw UsageError{"standard input (\"-\") can be read only once", std::string(kName)};
    o.output = CheckOutputOption(a, kName);
    return o;
}

int RunTable(Context& c, const TableOptions& o) {
    // Checked before any input is read, so an -o that names an input is refused with a usage
    // status and never overwrites it.
    if (o.output && OutputIsAnInput(c, "-o", *o.output, o.paths))
        return kExitUsage;
    bool allKept = true;
    // A copy, as the checked options are const and the inputs are added here.
    TableRequest request = o.request;
    request.inputs = Inputs(o.paths, allKept);
    if (!allKept)
        return kExitFileFailed; // a table without one of its files would be another table
    TableReport report;
    if (o.output) {
        // Goes through the file path instead of a stream, so the target is handled by
        // WriteTableFile.
        report = WriteTableFile(c.g, request, *o.output);
    } else {
        StdioSink sink(stdout, "standard output");
        report = WriteTable(c.g, request, sink);
    }
    // Warnings are printed after the whole table has gone out, never in between its rows.
    for (const std::string& warning : report.warnings)
        PrintMessage("warning", warning);
    PrintDisagreements(report.disagreements);
    // Without a written table the status comes from FileFailed with the report's error.
    return report.written ? kExitOk : FileFailed(report.error);
}

} // namespace

Command TableCommand() {
    // With usesSystemLocale false, Run never loads the Qt part for this command and the context
    // keeps its default separators.
    return {.name = kName,
            .usage = "table [--payload A|B] [--channels LIST]\n"
                     "[--from TIME] [--to TIME] [-o FILE | -o -] WODFILE...",
            .help = R"(Writes the records of the WOD files as one CSV table (RFC 4180, UTF-8, CR LF
line ends) for spreadsheets and scripts: a header row, then one row per
record in time order. The first column, "time", holds the record's time in
ISO 8601 UTC (2001-06-12T06:00:00Z); then one column per channel, named
"NUMBER DESCRIPTION [UNITS]", holding the engineering value in the shortest
text that reads back as the same value, always with "." as the decimal
point. A channel a file does not hold, and the invalid channel marker 63,
are empty cells. Every complete record is written, however long the file.
A file that is no WOD file, or whose channel table holds a channel number
the payload does not have, is named and nothing is written. "-" as WODFILE
reads the WOD file from standard input; a pipe or a FIFO is read once, to
its end. A file named twice, by whatever path, is read once. Records of the
same time in several files (overlapping passes) make one row, from the file
that begins first (of files that begin together, the one whose path sorts
first); where the others hold different values, a warning on stderr names
the files, the times and the channels.

Options:
  --payload A|B    The coefficient table; default A.
  --channels LIST  The channels to write, by channel number as the channel
                   list writes them (hexadecimal), in the order given:
                   --channels 0,1F,2A. Default: every channel position of the
                   files (of the first file, then those of later files that
                   earlier ones lack).
  --from TIME      Only the records at or after TIME.
  --to TIME        Only the records at or before TIME. TIME is ISO 8601, in
                   UTC unless it ends with an offset: 2001-06-12T06:00:00Z,
                   2001-06-12T06:00, 2001-06-12 (for --to: the end of that day).
  -o, --output FILE
                   Write the table to FILE (replaced only once the whole table
                   is written). Without -o, or with -o -, the table goes to
                   standard output, however many WOD files are given.
)",
            .options = RecordCsvOptions(),
            .prepare = Prepare<CheckTable, RunTable>,
            .usesSystemLocale = false}; // the table is the same in every locale
}

} // namespace pellwin::cli
