// pellwin-cli check: when the channels of one or more WOD files left their
// limits, as CSV.
#include "CliHost.h"
#include "Coefficients.h"
#include "Command.h"
#include "Limits.h"
#include "QtPart.h"
#include "SafeSave.h"
#include "Texts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pellwin::cli {

namespace {

// The command's name, also passed to every option check so that its usage errors point to check.
constexpr std::string_view kName = "check";
// The status for at least one crossing written with nothing failed; RunCheck's return order
// decides when it applies.
constexpr int kExitCrossings = 3;

// The checked command line that RunCheck works from: the request for CheckLimits, plus where to
// find the limits and where to send the CSV.
struct CheckOptions {
    CheckRequest request;
    std::optional<std::string> limits;  // --limits; no value: beside the tool
    std::optional<std::string> output;  // no value: standard output
};

// The payload is read first because the channel list is checked against it. --limits is taken from
// the general-option field of Arguments, not from options.
CheckOptions CheckCheck(const Arguments& a) {
    CheckOptions o;
    CheckRequest& r = o.request;
    const Payload payload = CheckPayload(a, kName);
    r.payload = payload;
    r.channels = CheckChannelsOption(a, payload, kName);
    r.from = CheckTimeOption(a, "--from", false, kName);
    r.to = CheckTimeOption(a, "--to", true, kName);
    r.paths = WodFiles(a, kName);
    o.output = CheckOutputOption(a, kName);
    o.limits = a.limits;
    return o;
}

// The limits file named by --limits, else the one beside the tool; no value
// when there is none (the reason told).
std::optional<LimitsFile> LoadLimitsFile(const Context& c, const CheckOptions& o) {
    std::optional<LimitsFile> file;
    if (o.limits) {
        std::string error;
        file = ReadLimitsFile(*o.limits, error);
        if (!file)
            PrintMessage("error", error);
    } else {
        const std::string folder = ProgramFolder(c.argv0);
        file = FindLimitsFile(folder);
        if (!file)
            PrintMessage("error", "There is no limits file: looked for " + JoinPath(folder, "rudlimits") + " and " +
                                      JoinPath(folder, "rudlimits.txt") + "; give one with --limits FILE.");
    }
    // Problem lines of the limits file do not stop the run. They are warned about here and turn
    // into a failure status at the end of RunCheck.
    if (file && !file->problems.empty())
        PrintMessage("warning", file->problems);
    return file;
}

// Where the CSV goes: standard output, or a file replaced only once the CSV
// is complete. Rows are passed on in large pieces.
class CsvOutput {
public:
    // Without a path, nothing is opened and rows go to standard output.
    explicit CsvOutput(const std::optional<std::string>& path) {
        if (path)
            save_.emplace(*path);
    }
    // opened_ tells errorText which message to give. With standard output it is true, since there
    // is nothing to open.
    bool open() { return opened_ = !save_ || save_->open(); }
    void add(const std::string& row) {
        pending_ += row;
        // Rows collect until 60 KiB (61440 bytes) are pending, so a long list of crossings reaches
        // the output in few writes.
        if (pending_.size() >= 60 * 1024)
            flush();
    }
    // Writes the rest; false when the output could not be written.
    bool finish() {
        flush();
        // The target is replaced only when every write succeeded. After any failed write the
        // partial file is discarded, so it never replaces the target.
        if (save_ && ok_)
            ok_ = save_->commit();
        if (save_ && !ok_)
            save_->discard();
        return ok_;
    }
    std::string errorText() const {
        // There are three cases: a failed write to standard output, a failure after the file
        // opened (saying whether the target was already replaced), and a failure to open, after
        // which the earlier file is still in place.
        if (!save_)
            return OutputWriteFailureText();
        if (opened_)
            return WriteFailureText(save_->target(), save_->errorText(), save_->targetReplaced());
        return OpenOutputFailureText(save_->target(), save_->errorText()) + std::string(kSentenceGap) +
               std::string(kEarlierFileKeptText);
    }

private:
    void flush() {
        // After the first failure, ok_ stays false and later rows are dropped. pending_ is still
        // cleared, so the buffer does not keep growing.
        if (ok_ && !pending_.empty()) {
            if (save_)
                ok_ = save_->write(pending_);
            else
                ok_ = std::fwrite(pending_.data(), 1, pending_.size(), stdout) == pending_.size();
        }
        pending_.clear();
    }
    std::optional<SafeSave> save_;
    std::string pending_;
    bool opened_ = false;
    bool ok_ = true;
};

int RunCheck(Context& c, const CheckOptions& o) {
    // Without a usable limits file the run stops with the usage status, before any output is
    // opened or any WOD file is read.
    const auto limits = LoadLimitsFile(c, o);
    if (!limits)
        return kExitUsage;
    std::vector<std::string> inputs = o.request.paths;
    // The limits file joins the WOD files in the list that -o must not name, so the CSV cannot
    // overwrite any file it reads.
    inputs.push_back(limits->path);
    if (o.output && OutputIsAnInput(c, "-o", *o.output, inputs))
        return kExitUsage;
    CsvOutput out(o.output);
    // The output is opened before any reading, so a bad -o fails before the checking work is done.
    if (!out.open())
        return FileFailed(out.errorText());
    out.add(CrossingsHeaderRow());
    // Pipes, FIFOs and standard input are read once, to their end, as files.
    bool allKept = true;
    CheckRequest request = o.request;
    // Only the copy's paths are replaced. allKept turns false when an input could not be kept; the
    // other files are still checked, and the status at the end reflects the loss.
    request.paths = ReadableInputs(o.request.paths, allKept);
    bool crossed = false;
    // Crossings arrive through the callback and are written as they come. crossed records whether
    // any row followed the header.
    const CheckReport report = CheckLimits(c.g, limits->table, request, [&](const Crossing& crossing) {
        out.add(CrossingRow(c.g, o.request.payload, crossing));
        crossed = true;
    });
    for (const std::string& warning : report.warnings)
        PrintMessage("warning", warning);
    for (const std::string& error : report.errors)
        PrintMessage("error", error);
    PrintDisagreements(report.disagreements);
    // An output failure outranks every later status, including the limits-file failure and
    // crossings.
    if (!out.finish())
        return FileFailed(out.errorText());
    if (!limits->problems.empty()) {
        // Said last, so that it is not lost above a long list of errors: the
        // CSV is complete for the lines read, but not for the lines left out.
        return FileFailed("The limits file " + limits->path +
                          " has lines that were left out (named above): their channels were not checked against "
                          "them, so no crossing written is no proof that they stayed within their limits.");
    }
    // Read failures outrank crossings: if a file failed, the status is the failure status even
    // when crossings were written.
    if (!report.errors.empty() || !allKept)
        return kExitFileFailed;
    return crossed ? kExitCrossings : kExitOk;
}

} // namespace

// RecordCsvOptions supplies the option rules that ParseArguments checks check's arguments against
// once the command is named.
Command CheckCommand() {
    return {.name = kName,
            .usage = "[--limits FILE] check [--payload A|B] [--channels LIST]\n"
                     "[--from TIME] [--to TIME] [-o FILE | -o -] WODFILE...",
            .help = R"(Tells when the channels of the WOD files left their limits, as CSV (RFC 4180,
UTF-8, CR LF line ends, "." as the decimal point): a header row, then one row
per crossing, sorted by start time, then by channel number:
  channel,description,units,state,start,end,records,extreme
A crossing is a run of records of one channel, in time order over all the
files, whose values stay in one state outside the limits: red-low,
yellow-low, yellow-high or red-high. "start" and "end" are the times of its
first and last record (ISO 8601 UTC), "records" its length, "extreme" its
lowest value (low states) or highest (high states). A run ends where the
state changes, where a file without the channel comes between, and where
two records are more than 3 collection intervals apart; runs shorter than
the channel's persistence are left out. A file given twice is read once.
Records of the same time in several files (overlapping passes) count once,
from the file that begins first (of files that begin together, the one
whose path sorts first); where the others hold different values in a
checked channel, a warning on stderr names the files, the times and the
channels.

The limits come from the file given with --limits, else from rudlimits (else
rudlimits.txt) in the folder that holds pellwin-cli. One channel a line:
  # payload  channel  red-low  yellow-low  yellow-high  red-high  [persistence]
  A          17       -30      -20         40           50
  A          1F       -        -           42           45        3
The channel is hexadecimal as the channel list writes it, the limits are
engineering values ("." as the decimal point, - for no limit on that side)
rising from left to right, and the persistence (default 1) is the least
number of records a crossing must last. A value equal to a limit is within
it. Lines that break these rules are named on stderr and left out; the
crossings found are still written, but the exit status is then 1. A UTF-8
byte order mark at the start of the file is skipped.

Options:
  --limits FILE    Read the limits from FILE (a general option).
  --payload A|B    The coefficient table and the limits' payload; default A.
  --channels LIST  Check only these channels (hexadecimal, as the channel
                   list writes them): --channels 0,1F,2A. Default: every
                   channel with limits.
  --from TIME      Only the records at or after TIME.
  --to TIME        Only the records at or before TIME; the range cuts runs at
                   its edges. TIME as for table.
  -o, --output FILE
                   Write the CSV to FILE (replaced only once it is complete).
                   Without -o, or with -o -, it goes to standard output.

Exit status: 0 no crossing; 3 at least one crossing and every file read;
1 a file could not be read or holds a channel number the payload does not
have (named on stderr; the others are still checked and their crossings
written), a line of the limits file was left out (said last on stderr; the
crossings of the other lines are written) or the output not written; 2 a usage error, no coefficient file or
no limits file.
)",
            .options = RecordCsvOptions(),
            .prepare = Prepare<CheckCheck, RunCheck>,
            .usesSystemLocale = false}; // the CSV is the same in every locale
}

} // namespace pellwin::cli
