// Limits on the channels: the limits file rudlimits, the state of a value
// against its channel's limits, and the crossings of those limits over many
// WOD files.
//
// The limits file holds one channel a line, fields separated by blanks, "#"
// starting a comment:
//
//     # payload  channel  red-low  yellow-low  yellow-high  red-high  [persistence]
//     A          17       -30      -20         40           50
//     A          1F       -        -           42           45        3
//
// The channel is hexadecimal, as the channel list writes it; the limits are
// engineering values with "." as the decimal point, "-" for no limit on that
// side, rising from left to right; the persistence (default 1) is the least
// number of records a crossing must last to be reported.
#pragma once

#include "Channels.h"
#include "Host.h"
#include "LimitsTable.h"
#include "SameMoment.h"
#include "TimeZone.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellwin {

struct ModGlobal;

// The limits read from a file, and the one message that names its lines that
// were left out (empty when there were none).
struct LimitsFile {
    std::string path;
    LimitsTable table;
    std::string problems;
};

// Reads the text of a limits file; `path` names it in the message.
LimitsFile ParseLimits(std::string_view text, const std::string& path);

// Reads the limits file at `path`; no value, and `error` saying why, when it
// cannot be opened or read.
std::optional<LimitsFile> ReadLimitsFile(const std::string& path, std::string& error);

// rudlimits, else rudlimits.txt, in the program folder (where rudcoefx is):
// the first of them that can be read; no value when neither can.
std::optional<LimitsFile> FindLimitsFile(const std::string& programFolder);

inline constexpr std::string_view kLimitsProblemTitle = "Limits File";

// Loads the limits file of the program folder into g.limits at start. A
// missing or unreadable file leaves no limits and says nothing; lines left
// out are named in one warning to `host`.
void LoadLimits(ModGlobal& g, const std::string& programFolder, Host& host);

// Where a value stands against its channel's limits.
enum class LimitState : std::uint8_t { Within, RedLow, YellowLow, YellowHigh, RedHigh };

// red-low below the red low limit, else yellow-low below the yellow low one;
// red-high above the red high limit, else yellow-high above the yellow high
// one; within otherwise. A value equal to a limit is within it.
LimitState StateOf(const ChannelLimits& limits, float value);

inline constexpr bool IsLow(LimitState s) { return s == LimitState::RedLow || s == LimitState::YellowLow; }
inline constexpr bool IsRed(LimitState s) { return s == LimitState::RedLow || s == LimitState::RedHigh; }

// "red-low", "yellow-low", "yellow-high", "red-high" ("within" for Within).
std::string_view StateText(LimitState state);
// The limit that a value of `state` has crossed (Within: none).
std::optional<float> CrossedLimit(const ChannelLimits& limits, LimitState state);

// One crossing: a run of records of one channel, in time order over all the
// files, in the same state other than within limits.
struct Crossing {
    int channel = 0;
    LimitState state = LimitState::Within;
    std::int64_t start = 0;    // times of its first and last record, seconds since 1970
    std::int64_t end = 0;
    std::int64_t records = 0;
    float extreme = 0.0f;      // lowest value of a low state, highest of a high one
    friend bool operator==(const Crossing&, const Crossing&) = default;
};

struct CheckRequest {
    std::vector<std::string> paths;    // WOD files, in command-line order
    Payload payload = Payload::A;
    std::optional<std::vector<int>> channels; // no value: every channel with limits
    // Seconds since 1970 of the first and last record to check (both included).
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
};

struct CheckReport {
    std::vector<Crossing> crossings;   // by start time, then channel number (not with a sink)
    std::vector<std::string> errors;   // one for each file that could not be read whole or was refused
    // One for each file that holds a channel at more than one position of
    // its channel table (RepeatedChannelsText); the first position counts.
    std::vector<std::string> warnings;
    // Where files hold different values for one moment in a checked channel.
    std::vector<Disagreement> disagreements;
};

// Finds the crossings of the files' records. The files are read record by
// record, in time order over all of them; a file given twice, under any
// name, is read once. Records of one moment in several files count once, the
// record of the file that counts first (SameMoment.h); where the others
// hold different values in a checked channel, the report says so. A file
// that cannot be read, or whose channel table holds a channel number the
// payload does not have (the invalid channel marker aside), is named in the
// report and the others are still checked. A run ends where the state
// changes, where the channel has no value (a file without the channel), and
// where two consecutive records are more than kTrendGapIntervals times the
// longer of their files' intervals apart; runs shorter than the channel's
// persistence are left out. The range of the request cuts runs at its edges.
CheckReport CheckLimits(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request);
// The same, handing each crossing to `sink` in that order as soon as it is
// known, so that the memory needed stays flat however many there are.
using CrossingSink = std::function<void(const Crossing&)>;
CheckReport CheckLimits(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request,
                        const CrossingSink& sink);

// The crossings as CSV, with the table's conventions (RFC 4180, UTF-8, CR LF,
// "." always): the header row
// channel,description,units,state,start,end,records,extreme
// then one row per crossing, its description and units from the payload's
// coefficient table; start and end in `zone` (UTC "2001-06-12T06:00:00Z",
// as check writes them; local time with its offset, "2001-06-12T08:00:00+02:00").
std::string CrossingsHeaderRow();
std::string CrossingRow(const ModGlobal& g, Payload payload, const Crossing& crossing,
                        TimeZoneChoice zone = TimeZoneChoice::Utc);
// The fields of that row as texts (UTF-8, not quoted), for a list that shows
// the same rows.
std::vector<std::string> CrossingFields(const ModGlobal& g, Payload payload, const Crossing& crossing,
                                        TimeZoneChoice zone = TimeZoneChoice::Utc);

// Checks the files as CheckLimits does and saves the CSV (header and rows,
// times in `zone`) to `path` with a safe save: the file of that name is
// the whole old file or the whole new one. The report's errors name the
// files that could not be read (the others are still checked); `saveError`
// is empty unless the CSV could not be written, and then says why.
CheckReport SaveCrossingsFile(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request,
                              TimeZoneChoice zone, const std::string& path, std::string& saveError);

} // namespace pellwin
