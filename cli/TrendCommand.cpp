// pellwin-cli trend: chosen channels of many WOD files over a stretch of
// time, their minimum, maximum and sample count, and the Trend window's
// picture.
#include "CliHost.h"
#include "Coefficients.h"
#include "Command.h"
#include "Limits.h"
#include "QtPart.h"
#include "TableColumns.h"
#include "TableText.h"
#include "TextForms.h"
#include "Trend.h"
#include "ViewFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace pellwin::cli {

namespace {

constexpr std::string_view kName = "trend";

struct TrendOptions {
    Payload payload = Payload::A;
    bool payloadGiven = false;
    std::vector<int> channels;
    std::string channelText; // --channel values, read once the payload is known
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    std::optional<std::string> picture;
    std::string format; // "png" or "svg"
    int width = 1000;
    int height = 500;
    bool sizeGiven = false;
    std::vector<std::string> files;
    std::optional<std::string> view; // a saved view whose settings the options above override
    std::optional<std::pair<double, double>> viewRange; // the view's time range, when no --from or --to
    bool stats = false;                                  // mean and standard deviation after the count
    std::optional<std::string> limits; // --limits: the picture draws the channels' limit lines
    std::optional<TimeZoneChoice> zone; // of the picture's times: --time-zone, else the view's, else UTC
};

UsageError TrendUsage(std::string text) {
    return UsageError{std::move(text), std::string(kName)};
}

// The channels of --channel for the payload; `error` set when they are none.
std::optional<std::vector<int>> ChannelsFor(const std::string& list, Payload payload, std::string& error) {
    const auto channels = ParseChannelList(list, payload, error);
    if (!channels)
        error = "--channel: " + error;
    return channels;
}

void CheckChannels(TrendOptions& o, const Arguments& a) {
    const std::vector<std::string> values = a.values("--channel");
    if (values.empty() && !o.view)
        throw TrendUsage("trend needs at least one --channel HEX");
    for (const std::string& v : values)
        o.channelText += (o.channelText.empty() ? "" : ",") + v;
    // With a view and no --payload the payload is the view's: the channels
    // are checked against it when the view has been read.
    if (values.empty() || (o.view && !o.payloadGiven))
        return;
    std::string error;
    const auto channels = ChannelsFor(o.channelText, o.payload, error);
    if (!channels)
        throw TrendUsage(error);
    o.channels = *channels;
}

void CheckPicture(TrendOptions& o, const Arguments& a) {
    const auto png = a.value("--png");
    const auto svg = a.value("--svg");
    if (png && svg)
        throw TrendUsage("give --png or --svg, not both");
    if ((png && png->empty()) || (svg && svg->empty()))
        throw TrendUsage(std::string(png ? "--png" : "--svg") + " needs a file name");
#ifndef PELLWIN_SVG_PICTURES
    if (svg)
        throw TrendUsage("--svg: this build of pellwin-cli draws no SVG pictures (it has no Qt SVG); use --png");
#endif
    if (png || svg) {
        o.picture = png ? *png : *svg;
        o.format = png ? "png" : "svg";
    }
    if (const auto size = a.value("--size")) {
        std::tie(o.width, o.height) = CheckSizeOption(*size, kName);
        o.sizeGiven = true;
    }
}

// "UTC" or "Local", in any letter case.
std::optional<TimeZoneChoice> ParseZoneOption(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (lower == "utc")
        return TimeZoneChoice::Utc;
    if (lower == "local")
        return TimeZoneChoice::Local;
    return std::nullopt;
}

TrendOptions CheckTrend(const Arguments& a) {
    TrendOptions o;
    o.payload = CheckPayload(a, kName);
    o.payloadGiven = a.has("--payload");
    o.stats = a.has("--stats");
    o.view = a.value("--view");
    if (o.view && o.view->empty())
        throw TrendUsage("--view needs a file name");
    CheckChannels(o, a);
    o.from = CheckTimeOption(a, "--from", false, kName);
    o.to = CheckTimeOption(a, "--to", true, kName);
    if (o.from && o.to && *o.to < *o.from)
        throw TrendUsage("--to is before --from");
    CheckPicture(o, a);
    if (const auto zone = a.value("--time-zone")) {
        o.zone = ParseZoneOption(*zone);
        if (!o.zone)
            throw TrendUsage("--time-zone takes UTC or Local, not \"" + *zone + "\"");
    }
    o.files = o.view ? a.operands : WodFiles(a, kName);
    o.limits = a.limits;
    return o;
}

// One row per channel over the range: HEX, description, units, minimum,
// maximum and the number of samples, with `stats` the mean and the standard
// deviation after them ("-" for the values without samples).
std::string SummaryRows(const ModGlobal& g, const TrendArchive& trend, double from, double to, bool stats) {
    std::string out;
    for (std::size_t i = 0; i < trend.channels().size(); ++i) {
        const int channel = trend.channels()[i];
        const CoeffRec* c = g.coefficient(trend.payload(), channel);
        const TrendStatistics s = trend.statistics(i, from, to, stats);
        out += ChannelText(channel) + "\t" + (c ? c->Desc : "") + "\t" + (c ? TrimTrailingBlanks(c->Units) : "") + "\t";
        out += s.samples ? TableValueText(s.min) + "\t" + TableValueText(s.max) : std::string("-\t-");
        out += "\t" + IntText(s.samples);
        if (stats)
            out += s.samples ? "\t" + TableStatisticText(s.mean) + "\t" + TableStatisticText(s.stddev) : "\t-\t-";
        out += "\n";
    }
    return out;
}

// The picture goes through the tool's Qt part.
bool WritePicture(const ModGlobal& g, const TrendArchive& trend, const TrendOptions& o, double from, double to,
                  const LimitsTable* limits, char* argv0) {
    return DrawWithQtPart([&](const QtPart& qt) {
        return qt.writeTrendPicture(g, trend, from, to, o.width, o.height, o.format, *o.picture, limits,
                                    o.zone.value_or(TimeZoneChoice::Utc), argv0);
    });
}

// The range of the rows and the picture: --from and --to, the first and the
// last record where they are not given. A range given on one side only that
// misses the records is empty, never reversed.
std::pair<double, double> ChosenRange(const TrendOptions& o,
                                      const std::optional<std::pair<std::int64_t, std::int64_t>>& span) {
    if (o.viewRange)
        return *o.viewRange;
    double from = o.from ? static_cast<double>(*o.from) : span ? static_cast<double>(span->first) : 0.0;
    double to = o.to ? static_cast<double>(*o.to) : span ? static_cast<double>(span->second) : from;
    if (!o.from)
        from = std::min(from, to);
    if (!o.to)
        to = std::max(to, from);
    return {from, to};
}

// The options with a view's settings where the command line gives none; the
// view's missing files named in one message. No value when the view cannot
// be used (the reason told) and `status` the exit status.
std::optional<TrendOptions> WithView(const ModGlobal& g, TrendOptions o, bool& missing, int& status) {
    const ViewReading read = ReadViewFile(*o.view);
    if (!read.view) {
        PrintMessage("error", read.error);
        status = kExitFileFailed;
        return std::nullopt;
    }
    const SavedView& v = *read.view;
    if (!o.payloadGiven)
        o.payload = ParsePayload(v.payload).value_or(Payload::A);
    if (!o.channelText.empty()) {
        std::string error;
        const auto channels = ChannelsFor(o.channelText, o.payload, error);
        if (!channels) {
            PrintMessage("usage error", error);
            status = kExitUsage;
            return std::nullopt;
        }
        o.channels = *channels;
    } else {
        // A channel the payload's table lacks (a view edited by hand) is
        // passed over, and a channel named again counts once, as the Trend
        // window does.
        std::array<bool, 256> taken{};
        for (int channel : v.channels)
            if (g.coefficient(o.payload, channel) && !std::exchange(taken[static_cast<std::size_t>(channel & 0xFF)], true))
                o.channels.push_back(channel);
    }
    if (o.files.empty()) {
        const std::vector<std::string> gone = MissingViewPaths(v);
        if (!gone.empty()) {
            PrintMessage("error", MissingViewPathsText(*o.view, gone));
            missing = true;
        }
        o.files = ViewWodFilesWithout(v, gone);
    }
    // --from or --to replaces the view's time range as a whole.
    if (!o.from && !o.to)
        o.viewRange = v.timeRange;
    if (!o.zone)
        o.zone = v.timeZone;
    if (!o.sizeGiven && v.windowSize)
        std::tie(o.width, o.height) = *v.windowSize;
    return o;
}

// The files the command reads besides the coefficient file.
std::vector<std::string> TrendInputs(const TrendOptions& o) {
    std::vector<std::string> inputs = o.files;
    for (const auto& file : {o.view, o.limits})
        if (file)
            inputs.push_back(*file);
    return inputs;
}

int RunTrend(Context& c, const TrendOptions& given) {
    bool missing = false;
    TrendOptions o = given;
    if (given.view) {
        int status = kExitOk;
        auto merged = WithView(c.g, given, missing, status);
        if (!merged)
            return status;
        o = std::move(*merged);
    }
    if (o.picture && OutputIsAnInput(c, o.format == "png" ? "--png" : "--svg", *o.picture, TrendInputs(o)))
        return kExitUsage;
    // The limit lines come only from a file named with --limits, so that a
    // script's picture does not change with a file beside the tool.
    std::optional<LimitsFile> limits;
    if (o.limits) {
        std::string error;
        limits = ReadLimitsFile(*o.limits, error);
        if (!limits) {
            PrintMessage("error", error);
            return kExitUsage;
        }
        if (!limits->problems.empty())
            PrintMessage("warning", limits->problems);
    }
    // The files of the command line are read as any input is; those of a
    // view only when they are files (no FIFO, device or socket is waited on).
    bool allKept = true;
    const std::vector<std::string> files = given.files.empty() && given.view ? o.files : ReadableInputs(o.files, allKept);
    TrendArchive trend(c.g, o.payload);
    trend.keepStatistics(o.stats); // the means and spreads only when they are printed
    trend.setChannels(o.channels);
    const auto problems = trend.addFiles(files);
    const bool refused = std::any_of(problems.begin(), problems.end(), [](const TrendProblem& p) { return !p.kept; });
    for (const TrendProblem& p : problems)
        PrintMessage(p.kept ? "warning" : "error", p.reason);
    PrintDisagreements(trend.disagreements());
    const auto [from, to] = ChosenRange(o, trend.timeSpan());
    Print(SummaryRows(c.g, trend, from, to, o.stats));
    std::fflush(stdout);
    if (o.picture &&
        !WritePicture(c.g, trend, o, from, std::max(to, from + 1.0), limits ? &limits->table : nullptr, c.argv0))
        return kExitFileFailed;
    return !refused && allKept && !missing ? kExitOk : kExitFileFailed;
}

} // namespace

Command TrendCommand() {
    return {.name = kName,
            .usage = "trend [--payload A|B] --channel HEX ... [--from TIME] [--to TIME] [--stats]\n"
                     "[--png FILE | --svg FILE] [--size WxH] [--time-zone UTC|Local] WODFILE...\n"
                     "trend --view FILE [OPTIONS] [WODFILE...]",
            .help = R"(Puts the WOD files on one time axis, as the Trend window does, and prints one
row per channel over the chosen time range:
  HEX<TAB>description<TAB>units<TAB>minimum<TAB>maximum<TAB>samples
and with --stats also <TAB>mean<TAB>standard deviation (of the population).
Every complete record of every file counts; a file that is no WOD file, or
whose channel table holds a channel the payload does not have, is named on
stderr and left out (exit status 1), the others are used. A channel a file
does not hold has no samples there. A file named twice, by whatever path,
counts once. Records of the same time in several files (overlapping passes)
count once, from the file that begins first (of files that begin together,
the one whose path sorts first); where the others hold different values in
a chosen channel, a warning on stderr names the files, the times and the
channels. "-" reads the WOD file from standard input, and a pipe or a FIFO
is read once, to its end.

Options:
  --payload A|B    The coefficient table; default A.
  --channel HEX    A channel to take, by its number in hexadecimal (17, 2F);
                   repeat it for more lines.
  --from TIME      Start of the range; default the first record.
  --to TIME        End of the range (included); default the last record.
                   TIME is ISO 8601 in UTC: 2001-06-12T06:00:00Z,
                   2001-06-12T06:00, 2001-06-12 (for --to: the end of that day).
  --png FILE       Also draw the Trend window's picture of the range as PNG,
  --svg FILE       or as SVG)"
#ifndef PELLWIN_SVG_PICTURES
                    R"( (not in this build, which has no Qt SVG))"
#endif
                    R"(.
  --size WxH       The picture's size in pixels; default 1000x500.
  --time-zone UTC|Local
                   The clock of the picture's time labels: UTC, or the local
                   time of the system (TZ where it is set); the time axis's
                   title says which. Default UTC, or the view's choice.
  --stats          Add the mean and the standard deviation of each channel's
                   values (worked out in double precision, written with up to
                   9 significant digits; "-" without samples).
  --view FILE      Take the files, folders, channels, payload, time range,
                   time zone and window size of a view saved by the Trend
                   window (NAME.pellwin-view). WOD files, --channel,
                   --payload, --from/--to (which replace the view's range),
                   --time-zone and --size given on the command line override
                   the view's.
                   A file of the view that is gone is named on stderr and
                   left out (exit status 1); the others are used.
  --limits FILE    Draw the ticked channels' limits from FILE on the picture
                   as dashed yellow and red lines, as the Trend window's Show
                   Limits does (a general option). Only a file named so is
                   drawn: the rudlimits beside the tool is not. A file that
                   cannot be read is a usage error (exit status 2).
)",
            .options = {PayloadOption(),
                        {"--channel", "", true, true},
                        {"--from", "", true, false},
                        {"--to", "", true, false},
                        {"--png", "", true, false},
                        {"--svg", "", true, false},
                        {"--size", "", true, false},
                        {"--stats", "", false, false},
                        {"--view", "", true, false},
                        {"--time-zone", "", true, false}},
            .prepare = Prepare<CheckTrend, RunTrend>,
            .usesSystemLocale = false};
}

} // namespace pellwin::cli
