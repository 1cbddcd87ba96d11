/*
 * Reads the file of channel limits and finds, in WOD record files, the runs of records where a
 * channel lies outside its limits. ParseLimits turns each line into a payload, a channel and four
 * optional limits plus an optional persistence, and leaves out bad lines with a reason. Checker
 * opens the requested files and merges their records in time order, taking records of one moment
 * in the order CountsBefore gives. It feeds each limited channel's samples to CrossingFinder,
 * which builds runs and hands finished crossings to the sink in order of start time. For speed,
 * each channel's state is worked out once for all 65536 raw samples, and whole blocks of records
 * within limits are skipped.
 */
#include "Limits.h"
#include "ByteOrderMark.h"

#include "Coefficients.h"
#include "Conversion.h"
#include "FileIo.h"
#include "SafeSave.h"
#include "TableText.h"
#include "TextForms.h"
#include "Texts.h"
#include "TrendQuery.h"
#include "WodHeader.h"
#include "WodRecords.h"
#include "modGlobal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <cmath>
#include <queue>
#include <set>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pellwin {

// ---------------------------------------------------------------------------
// The file

namespace {

constexpr std::string_view kLimitNames[4] = {"red-low", "yellow-low", "yellow-high", "red-high"};

// Splits on spaces, tabs and carriage returns, so CRLF line ends and repeated blanks give no empty
// fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A limit: "-" for none, else a decimal number with "." as its point, read
// as the nearest single-precision number. False and `reason` set otherwise.
bool ParseLimit(std::string_view text, std::string_view name, std::optional<float>& limit, std::string& reason) {
    if (text == "-") {
        limit.reset();
        return true;
    }
    std::string_view number = text;
    // from_chars accepts no leading '+', so one is removed here.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    const std::string_view digits = !number.empty() && number.front() == '-' ? number.substr(1) : number;
    float value = 0.0f;
    // Requires a digit or '.' after the optional sign. Otherwise from_chars would also take "inf"
    // or "nan". Example: "1,5" stops at the comma and is no number; "1e50" is out of the float
    // range.
    const bool startsWell = !digits.empty() && ((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.');
    const auto [end, ec] = startsWell ? std::from_chars(number.data(), number.data() + number.size(), value)
                                      : std::from_chars_result{number.data(), std::errc::invalid_argument};
    if (ec == std::errc::result_out_of_range) {
        reason = "the " + std::string(name) + " limit " + std::string(text) + " lies beyond the single-precision range";
        return false;
    }
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        reason = "the " + std::string(name) + " limit " + Quoted(text) +
                 " is no number; write a number with \".\" as the decimal point, or - for no limit";
        return false;
    }
    limit = value;
    return true;
}

// Reads one line's fields into `limits`; the reason it is left out otherwise.
std::string ParseLine(const std::vector<std::string_view>& f, Payload& payload, int& channel, ChannelLimits& limits) {
    if (f.size() < 6 || f.size() > 7)
        return "it has " + IntText(static_cast<std::int64_t>(f.size())) +
               " fields; a line gives the payload, the channel, four limits and, if wanted, the persistence";
    const auto p = ParsePayload(f[0]);
    if (!p)
        return "the payload is " + Quoted(f[0]) + "; it must be A or B";
    payload = *p;
    // Reads the channel as hexadecimal. Example: "1f" is channel 31. from_chars takes no "0x"
    // prefix, and a negative value is refused after the read.
    const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), channel, 16);
    if (ec != std::errc() || end != f[1].data() + f[1].size() || channel < 0)
        return "the channel " + Quoted(f[1]) + " is no channel number; write it in hexadecimal as the channel list does";
    if (channel > HighestChannel(payload))
        return "payload " + std::string(PayloadText(payload)) + " has no channel " + std::string(f[1]) +
               "; its channels are 0 to " + ChannelText(HighestChannel(payload));
    std::optional<float>* slots[4] = {&limits.redLow, &limits.yellowLow, &limits.yellowHigh, &limits.redHigh};
    std::string reason;
    for (std::size_t i = 0; i < 4; ++i)
        if (!ParseLimit(f[2 + i], kLimitNames[i], *slots[i], reason))
            return reason;
    // Every given limit must be at least every given limit to its left.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            if (*slots[i] && *slots[j] && **slots[j] < **slots[i])
                return "the " + std::string(kLimitNames[j]) + " limit " + std::string(f[2 + j]) + " is below the " +
                       std::string(kLimitNames[i]) + " limit " + std::string(f[2 + i]) +
                       "; the limits must rise from left to right";
    // When there is no seventh field, the persistence stays at the value ChannelLimits gives it by
    // default.
    if (f.size() == 7) {
        std::int64_t n = 0;
        const auto [pend, pec] = std::from_chars(f[6].data(), f[6].data() + f[6].size(), n);
        if (pec != std::errc() || pend != f[6].data() + f[6].size() || n < 1 || n > INT_MAX)
            return "the persistence " + Quoted(f[6]) + " is no whole number of records from 1 to " + IntText(INT_MAX);
        limits.persistence = static_cast<int>(n);
    }
    return {};
}

} // namespace

LimitsFile ParseLimits(std::string_view text, const std::string& path) {
    text = WithoutByteOrderMark(text);
    LimitsFile file;
    file.path = path;
    // Stores, for each channel, the line that first gave its limits. 0 means the channel has not
    // been given yet, because line numbers start at 1.
    std::array<int, kCoefACount> lineA{};
    std::array<int, kCoefBCount> lineB{};
    std::string problems;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, eol - pos);
        // Steps past the '\n'. A last line without one still ends at text.size(), and then the
        // loop stops.
        pos = eol + 1;
        ++lineNo;
        // Everything from a '#' on is a comment. A line that is only a comment or blank is skipped
        // and is not counted as a problem.
        line = line.substr(0, std::min(line.find('#'), line.size()));
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.empty())
            continue;
        Payload payload = Payload::A;
        int channel = 0;
        ChannelLimits limits;
        std::string reason = ParseLine(fields, payload, channel, limits);
        if (reason.empty()) {
            int& first = payload == Payload::B ? lineB[static_cast<std::size_t>(channel)]
                                               : lineA[static_cast<std::size_t>(channel)];
            // A second line for the same payload and channel is left out, and the first line's
            // limits stay in force.
            if (first != 0)
                reason = "payload " + std::string(PayloadText(payload)) + " channel " + ChannelText(channel) +
                         " already has its limits on line " + IntText(first);
            else
                first = lineNo;
        }
        // A bad line is reported and skipped, and the lines after it are still read. So a file
        // with problems still gives a table.
        if (!reason.empty()) {
            problems += "\nline " + IntText(lineNo) + ": " + reason + ".";
            continue;
        }
        file.table.set(payload, channel, limits);
    }
    // All reasons are gathered into one text, each on its own line, so that the host can show them
    // in one message.
    if (!problems.empty())
        file.problems = "These lines of the limits file " + path + " are left out:" + problems;
    return file;
}

std::optional<LimitsFile> ReadLimitsFile(const std::string& path, std::string& error) {
    // A limits file has a line or two for each channel: a file of a
    // megabyte is something else given by mistake (/dev/zero), and is not
    // read into memory.
    constexpr std::size_t kMaxLimitsBytes = std::size_t{1} << 20;
    std::string text;
    int e = 0;
    // Only failures to read the file make the result empty. A file that was read always parses
    // into a LimitsFile, even one in which every line is left out.
    switch (ReadWholeFile(path, kMaxLimitsBytes, text, e)) {
    case WholeFile::OpenFailed:
        error = "Unable to open the limits file " + path + ": " + std::strerror(e) + ".";
        return std::nullopt;
    case WholeFile::ReadFailed:
        error = "Unable to read the limits file " + path + ": " + std::strerror(e) + ".";
        return std::nullopt;
    case WholeFile::TooLarge:
        error = "The file " + path + " is no limits file: it holds more than 1 MiB, far more than one. It was not read.";
        return std::nullopt;
    case WholeFile::Read: break;
    }
    return ParseLimits(text, path);
}

std::optional<LimitsFile> FindLimitsFile(const std::string& programFolder) {
    // Tries "rudlimits" first, then "rudlimits.txt". The first file that can be read wins, and
    // read errors are not kept.
    for (const std::string_view name : {"rudlimits", "rudlimits.txt"}) {
        std::string error;
        if (auto file = ReadLimitsFile(JoinPath(programFolder, name), error))
            return file;
    }
    return std::nullopt;
}

void LoadLimits(ModGlobal& g, const std::string& programFolder, Host& host) {
    // The table is cleared first, so when no limits file is found the program checks no channel.
    g.limits = LimitsTable();
    const auto file = FindLimitsFile(programFolder);
    if (!file)
        return;
    g.limits = file->table;
    if (!file->problems.empty())
        host.notify({file->problems, std::string(kLimitsProblemTitle), Buttons::Ok, Icon::Warning});
}

// ---------------------------------------------------------------------------
// States

LimitState StateOf(const ChannelLimits& l, float v) {
    // Red is checked before yellow, so a value below both low limits is RedLow. Example: with
    // red-low 0 and yellow-low 10, 5 gives YellowLow and -1 gives RedLow. A NaN value fails every
    // comparison and counts as Within.
    if (l.redLow && v < *l.redLow)
        return LimitState::RedLow;
    if (l.yellowLow && v < *l.yellowLow)
        return LimitState::YellowLow;
    if (l.redHigh && v > *l.redHigh)
        return LimitState::RedHigh;
    if (l.yellowHigh && v > *l.yellowHigh)
        return LimitState::YellowHigh;
    return LimitState::Within;
}

std::string_view StateText(LimitState state) {
    switch (state) {
    // The same names as the columns of the limits file.
    case LimitState::RedLow: return kLimitNames[0];
    case LimitState::YellowLow: return kLimitNames[1];
    case LimitState::YellowHigh: return kLimitNames[2];
    case LimitState::RedHigh: return kLimitNames[3];
    case LimitState::Within: break;
    }
    return "within";
}

// The limit that the state lies beyond. Within has none.
std::optional<float> CrossedLimit(const ChannelLimits& l, LimitState state) {
    switch (state) {
    case LimitState::RedLow: return l.redLow;
    case LimitState::YellowLow: return l.yellowLow;
    case LimitState::YellowHigh: return l.yellowHigh;
    case LimitState::RedHigh: return l.redHigh;
    case LimitState::Within: break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Crossings

namespace {

// One entry for each value a 16-bit raw sample can take.
constexpr int kRawValues = 65536;
// The largest number of records read into the buffer at one time.
constexpr std::int64_t kChunkRecords = 1024;

// One channel being checked: its states by raw sample, and its open run.
struct ChannelCheck {
    int channel = 0;
    ChannelLimits limits;
    ResolvedChannel conversion;
    // Filled by PrepareCheck, so a sample's state is a table lookup rather than a conversion and
    // four comparisons.
    std::vector<LimitState> states;   // by raw sample + 32768
    // A stretch of raw samples whose values are all within limits: a block
    // of records whose samples all lie in it needs no closer look (lo > hi:
    // no such stretch).
    int lo = 1;
    int hi = 0;

    // The open run, when `run.state` is not Within.
    Crossing run;
    // Breaks ties between runs that share a start time and a channel.
    std::uint64_t runOrder = 0;       // when it opened, for the sort
    std::int64_t lastSeconds = 0;     // its last record's time and file interval
    int lastInterval = 0;
};

// Converts every raw sample once and keeps the longest unbroken stretch that is Within. bestHi -
// bestLo starts at -1, so a single Within value already beats "no stretch". Example: if only the
// values -5..100 and 200..210 are Within, lo = -5 and hi = 100.
void PrepareCheck(ChannelCheck& k) {
    k.states.resize(kRawValues);
    int bestLo = 1;
    int bestHi = 0;
    int runLo = 0;
    bool inRun = false;
    for (int x = -32768; x <= 32767; ++x) {
        const LimitState s = StateOf(k.limits, ConvertSample(k.conversion, x));
        k.states[static_cast<std::size_t>(x + 32768)] = s;
        if (s == LimitState::Within) {
            if (!inRun)
                runLo = x;
            inRun = true;
            if (x - runLo > bestHi - bestLo) {
                bestLo = runLo;
                bestHi = x;
            }
        } else {
            inRun = false;
        }
    }
    k.lo = bestLo;
    k.hi = bestHi;
}

// Finds the runs, and hands the crossings on in their order (start time,
// channel, then the order they began in) as soon as no run still to come can
// sort before them.
class CrossingFinder {
public:
    // Keeps references to the checks and the sink. Both must live as long as the finder does.
    CrossingFinder(std::vector<ChannelCheck>& checks, const CrossingSink& sink) : checks_(checks), sink_(sink) {}

    void close(ChannelCheck& k) {
        // A run shorter than the persistence is dropped without a word. Either way the channel
        // returns to having no open run.
        if (k.run.state != LimitState::Within && k.run.records >= k.limits.persistence) {
            found_.push_back({k.run, k.runOrder});
            std::push_heap(found_.begin(), found_.end(), Later);
        }
        k.run.state = LimitState::Within;
    }

    void sample(ChannelCheck& k, int x, std::int64_t seconds, int interval) {
        const LimitState s = k.states[static_cast<std::size_t>(x + 32768)];
        // A run ends when the state changes, for instance from YellowHigh to RedHigh, or when the
        // time since its last record exceeds kTrendGapIntervals times the larger of the two
        // intervals. A gap in the data therefore splits a run into two.
        if (k.run.state != LimitState::Within &&
            (s != k.run.state ||
             seconds - k.lastSeconds > std::int64_t{kTrendGapIntervals} * std::max(interval, k.lastInterval)))
            close(k);
        if (s == LimitState::Within)
            return;
        const float v = ConvertSample(k.conversion, x);
        if (k.run.state == LimitState::Within) {
            // Opens a run with 0 records and its first value as the extreme. The lines after this
            // count the record in.
            k.run = {k.channel, s, seconds, seconds, 0, v};
            k.runOrder = order_++;
        }
        ++k.run.records;
        k.run.end = seconds;
        // A low state keeps the smallest value and a high state the largest, so the extreme is the
        // value furthest beyond the limit.
        k.run.extreme = IsLow(s) ? std::min(k.run.extreme, v) : std::max(k.run.extreme, v);
        k.lastSeconds = seconds;
        k.lastInterval = interval;
    }

    // Hands on the crossings that begin before `seconds`, the time of the
    // next record to be checked, and before every open run.
    void release(std::int64_t seconds) {
        // An open run may still become a crossing with an earlier start, so nothing may be handed
        // on that starts at or after the earliest open run.
        for (const ChannelCheck& k : checks_)
            if (k.run.state != LimitState::Within)
                seconds = std::min(seconds, k.run.start);
        // Later as the comparison turns the std heap into a min-heap, so front() is the earliest
        // crossing by start, channel and order.
        while (!found_.empty() && found_.front().first.start < seconds) {
            std::pop_heap(found_.begin(), found_.end(), Later);
            sink_(found_.back().first);
            found_.pop_back();
        }
    }

    void finish() {
        for (ChannelCheck& k : checks_)
            close(k);
        // Once every run has been closed and the bound is INT64_MAX, everything still held is
        // handed on.
        release(INT64_MAX);
    }

private:
    using Found = std::pair<Crossing, std::uint64_t>;
    static bool Later(const Found& a, const Found& b) {
        return std::tie(a.first.start, a.first.channel, a.second) > std::tie(b.first.start, b.first.channel, b.second);
    }

    std::vector<ChannelCheck>& checks_;
    const CrossingSink& sink_;
    std::vector<Found> found_;         // a heap, the earliest first
    std::uint64_t order_ = 0;
};

// One WOD file on its way through the merge.
struct Source {
    std::string path;
    std::size_t order = 0;
    WodRecordFile file;            // open from its first batch to its end
    bool opened = false;
    std::int64_t next = 0;         // index of the next record to read
    std::int64_t end = 0;          // index after the last record in range
    // One entry for each element of checks_, in the same order. It holds the first position of the
    // channel in the file's channel table.
    std::vector<int> positions;    // per check: its position in the records, or -1
    const WodHeader& header() const { return file.header(); }
    std::int64_t timeOf(std::int64_t k) const { return header().startSeconds + k * header().interval; }
};

// Rounds up and never goes below 0. Example: 25 seconds past the file's start at 10-second
// intervals gives record 3, the first at or after that time.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

// Smallest and largest raw sample of each position over `count` records of
// `n` positions at `samples`; `lowest` and `highest` get room for n rounded
// up to 8, and `samples` 8 samples after the last record.
void PositionExtremes(const std::int16_t* samples, std::int64_t count, int n, std::int16_t* lowest,
                      std::int16_t* highest) {
    // Rounds the channel count up to whole groups of 8. Example: 13 positions give 16 lanes. The
    // lanes beyond n take samples from the next record and are never read by callers.
    const int lanes = (n + 7) / 8 * 8;
    std::fill(lowest, lowest + lanes, std::int16_t{32767});
    std::fill(highest, highest + lanes, std::int16_t{-32768});
#ifdef __SSE2__
    for (int j = 0; j < lanes; j += 8) {
        __m128i mn = _mm_set1_epi16(32767);
        __m128i mx = _mm_set1_epi16(-32768);
        const std::int16_t* p = samples + j;
        for (std::int64_t r = 0; r < count; ++r, p += n) {
            // Loads 8 samples from each record, starting at position j. For the last group of the
            // last record this reads into the padding of 8 samples that callers put after the
            // records.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            mn = _mm_min_epi16(mn, v);
            mx = _mm_max_epi16(mx, v);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowest + j), mn);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highest + j), mx);
    }
#else
    for (std::int64_t r = 0; r < count; ++r)
        for (int j = 0; j < n; ++j) {
            const std::int16_t v = samples[r * n + j];
            lowest[j] = std::min(lowest[j], v);
            highest[j] = std::max(highest[j], v);
        }
#endif
}

// Samples as read from a file (little-endian) in the processor's order.
void NativeSamples(std::int16_t* samples, std::int64_t count) {
    // On a little-endian processor the bytes already are in order, and nothing is done. On a
    // big-endian one each sample is built again from its two bytes by RawSample.
    if constexpr (std::endian::native == std::endian::big)
        for (std::int64_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(RawSample(static_cast<std::uint8_t>(samples[i] >> 8),
                                                             static_cast<std::uint8_t>(samples[i] & 0xFF)));
}

class Checker {
public:
    Checker(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& r, const CrossingSink& sink)
        : request_(r), finder_(checks_, sink) {
        // Without a channel list, all channels with limits for the payload are checked. Listed
        // channels without limits are skipped.
        const std::vector<int> channels = r.channels ? *r.channels : limits.channels(r.payload);
        for (const int c : channels) {
            const ChannelLimits* l = limits.find(r.payload, c);
            if (!l)
                continue;
            ChannelCheck k;
            k.channel = c;
            k.limits = *l;
            k.conversion = ResolveChannel(g, r.payload, ChannelText(c));
            checks_.push_back(std::move(k));
        }
    }

    CheckReport run() {
        openAll();
        std::vector<bool> prepared(checks_.size(), false);
        // Builds the 65536-entry table only for channels that appear in at least one file that
        // takes part.
        for (const Source& s : sources_)
            for (std::size_t i = 0; i < checks_.size(); ++i)
                if (s.positions[i] >= 0 && !prepared[i]) {
                    PrepareCheck(checks_[i]);
                    prepared[i] = true;
                }
        merge();
        finder_.finish();
        report_.disagreements = disagreements_.items();
        return std::move(report_);
    }

private:
    // Reads every file's header; the files that hold records in range join
    // the merge, each file once however it is named.
    void openAll() {
        std::set<FileIdentity> seen;
        std::set<std::string> seenPaths;
        for (std::size_t i = 0; i < request_.paths.size(); ++i) {
            const std::string& path = request_.paths[i];
            const auto identity = IdentityOf(path);
            // Uses the file's identity when there is one, so the same file named twice is read
            // once. Otherwise it falls back to the path as written.
            if (identity ? !seen.insert(*identity).second : !seenPaths.insert(path).second)
                continue;
            Source s;
            s.path = path;
            s.order = i;
            std::string error = s.file.open(path);
            if (error.empty())
                error = CheckChannelTable(s.header(), request_.payload, path);
            if (!error.empty()) {
                report_.errors.push_back(std::move(error));
                continue;
            }
            if (std::string repeated = RepeatedChannelsText(s.header(), path); !repeated.empty())
                report_.warnings.push_back(std::move(repeated));
            // Closed after the header has been read and opened again by startSource when its
            // records are first needed.
            s.file.close();
            s.next = 0;
            if (request_.from && *request_.from > s.header().startSeconds)
                s.next = CeilDiv(*request_.from - s.header().startSeconds, s.header().interval);
            s.end = INT64_MAX;
            if (request_.to)
                s.end = *request_.to < s.header().startSeconds
                            ? 0
                            : (*request_.to - s.header().startSeconds) / s.header().interval + 1;
            if (s.header().numChannels == 0 || s.next >= s.end)
                continue;
            for (const ChannelCheck& k : checks_) {
                int position = -1;
                for (int j = 0; j < s.header().numChannels && position < 0; ++j)
                    if (s.header().channels[static_cast<std::size_t>(j)] == k.channel)
                        position = j;
                s.positions.push_back(position);
            }
            sources_.push_back(std::move(s));
        }
        // Records of one moment count in the order of SameMoment.h: the merge
        // takes the files of equal times in the order of sources_.
        std::sort(sources_.begin(), sources_.end(), [](const Source& a, const Source& b) {
            return CountsBefore(a.header().startSeconds, a.path, a.order, b.header().startSeconds, b.path, b.order);
        });
        // Renumbered to the sorted position, because merge compares `order` to decide which file
        // counts first at one moment.
        for (std::size_t i = 0; i < sources_.size(); ++i)
            sources_[i].order = i;
    }

    // Opens the file again and moves to its next record; false when it failed.
    bool startSource(Source& s) {
        s.opened = true;
        std::string error = s.file.reopen();
        // Skips to the first record in range. A skip that fails without an error text ends the
        // file silently.
        if (error.empty() && s.file.skip(s.next, error))
            return true;
        if (!error.empty())
            report_.errors.push_back(std::move(error));
        return false;
    }

    void merge() {
        using Entry = std::pair<std::int64_t, std::size_t>; // time of the next record, index into sources_
        // The smallest time comes out first. At equal times the smaller index comes first, and
        // that is the CountsBefore order of sources_.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        for (std::size_t i = 0; i < sources_.size(); ++i)
            queue.push({sources_[i].timeOf(sources_[i].next), i});
        while (!queue.empty()) {
            Source& s = sources_[queue.top().second];
            queue.pop();
            // This file's records up to the next record of another file: those
            // before it in time, and those at its time when this file counts
            // first.
            std::int64_t until = s.end;
            if (!queue.empty()) {
                const Source& other = sources_[queue.top().second];
                const std::int64_t t = other.timeOf(other.next) - s.header().startSeconds;
                // The first record of s at or after the other file's next time.
                std::int64_t k = CeilDiv(t, s.header().interval);
                // When s counts first and has a record at exactly that time, that record is
                // included. Example: s starts at 0 with interval 10 and the other file's next
                // record is at 40. If s counts before it, records up to index 4 are read;
                // otherwise up to index 3.
                if (s.order < other.order && t >= 0 && t % s.header().interval == 0)
                    k = t / s.header().interval + 1;
                // Always at least one record, so the merge moves on even when the other file's
                // next time is no later than s's.
                until = std::min(until, std::max(k, s.next + 1));
            }
            if (readBatch(s, until) && s.next < s.end)
                queue.push({s.timeOf(s.next), static_cast<std::size_t>(&s - sources_.data())});
            else
                s.file.close();
            if (!queue.empty())
                finder_.release(queue.top().first);
        }
    }

    // Checks the records of `s` from s.next up to `until`; false at the end
    // of the file or when it failed.
    bool readBatch(Source& s, std::int64_t until) {
        if (!s.opened && !startSource(s))
            return false;
        const int n = s.header().numChannels;
        // A file that counts first has already checked a record of this moment. This file's record
        // at that moment is compared with it and is not checked again.
        if (s.next < until && s.timeOf(s.next) == lastMoment_ && !skipSameMoment(s))
            return false;
        bool first = true;
        while (s.next < until) {
            const std::int64_t want = std::min(until - s.next, kChunkRecords);
            // 8 samples more than the records need, for the reads of PositionExtremes past the
            // last record.
            buffer_.resize(static_cast<std::size_t>(kChunkRecords * n + 8));
            std::string error;
            const auto count = static_cast<std::int64_t>(s.file.read(buffer_.data(), static_cast<std::size_t>(want), error));
            if (count > 0) {
                if (first)
                    endAbsentRuns(s);
                first = false;
                checkRecords(s, count);
                // Only needed when another file can hold a record of the same moment.
                if (sources_.size() > 1)
                    keepLast(s, count);
                s.next += count;
            }
            if (!error.empty()) {
                report_.errors.push_back(std::move(error));
                return false;
            }
            // A short read means the file ended before `until`.
            if (count < want)
                return false;
        }
        return true;
    }

    // A record of a file without the channel ends the channel's run.
    void endAbsentRuns(const Source& s) {
        for (std::size_t i = 0; i < checks_.size(); ++i)
            if (s.positions[i] < 0)
                finder_.close(checks_[i]);
    }

    // The last record checked, for the records of other files of its moment.
    void keepLast(const Source& s, std::int64_t count) {
        const auto n = static_cast<std::size_t>(s.header().numChannels);
        const std::int16_t* last = buffer_.data() + static_cast<std::size_t>(count - 1) * n;
        lastRecord_.assign(last, last + n);
        lastMoment_ = s.timeOf(s.next + count - 1);
        lastSource_ = &s;
    }

    // The record of `s` at s.next is of the moment last checked, from a file
    // that counts before it: it is read, compared and left out. False when
    // the file ended or failed.
    bool skipSameMoment(Source& s) {
        const auto n = static_cast<std::size_t>(s.header().numChannels);
        // The 8 extra samples match the room that NativeSamples and reads elsewhere get.
        sameMoment_.resize(n + 8);
        std::string error;
        if (s.file.read(sameMoment_.data(), 1, error) != 1) {
            if (!error.empty())
                report_.errors.push_back(std::move(error));
            return false;
        }
        NativeSamples(sameMoment_.data(), static_cast<std::int64_t>(n));
        for (std::size_t i = 0; i < checks_.size(); ++i) {
            const int mine = s.positions[i];
            // lastSource_ was set by keepLast, because lastMoment_ only takes a file's time after
            // some record has been checked.
            const int theirs = lastSource_->positions[i];
            // A difference in any checked channel is recorded. Channels that either file lacks are
            // not compared.
            if (mine >= 0 && theirs >= 0 &&
                sameMoment_[static_cast<std::size_t>(mine)] != lastRecord_[static_cast<std::size_t>(theirs)])
                disagreements_.note(lastSource_->path, s.path, lastMoment_, checks_[i].channel);
        }
        ++s.next;
        return true;
    }

    void checkRecords(const Source& s, std::int64_t count) {
        const int n = s.header().numChannels;
        std::int16_t* samples = buffer_.data();
        NativeSamples(samples, count * n);
        const std::size_t lanes = static_cast<std::size_t>((n + 7) / 8 * 8);
        lowest_.resize(lanes);
        highest_.resize(lanes);
        PositionExtremes(samples, count, n, lowest_.data(), highest_.data());
        const std::int64_t t0 = s.timeOf(s.next);
        const int interval = s.header().interval;
        for (std::size_t i = 0; i < checks_.size(); ++i) {
            const int p = s.positions[i];
            if (p < 0)
                continue;
            ChannelCheck& k = checks_[i];
            const auto at = static_cast<std::size_t>(p);
            // The block is skipped only when no run is open, since an open run has to see the
            // first Within sample or a gap in order to close. Example: with lo -5 and hi 100, a
            // block whose samples at this position all lie between -5 and 100 needs no per-record
            // look.
            if (k.run.state == LimitState::Within && lowest_[at] >= k.lo && highest_[at] <= k.hi)
                continue; // every record of the block within limits
            const std::int16_t* sample = samples + p;
            for (std::int64_t r = 0; r < count; ++r, sample += n)
                finder_.sample(k, *sample, t0 + r * interval, interval);
        }
    }

    const CheckRequest& request_;
    std::vector<ChannelCheck> checks_;
    CrossingFinder finder_;
    std::vector<Source> sources_;
    std::vector<std::int16_t> buffer_;
    std::vector<std::int16_t> lowest_;
    std::vector<std::int16_t> highest_;
    CheckReport report_;
    // The moment of the last record checked, that record and its file.
    std::int64_t lastMoment_ = INT64_MIN;
    std::vector<std::int16_t> lastRecord_;
    const Source* lastSource_ = nullptr;
    std::vector<std::int16_t> sameMoment_;
    DisagreementLog disagreements_;
};

} // namespace

CheckReport CheckLimits(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request,
                        const CrossingSink& sink) {
    // The Checker is built and run for one request and then discarded. Crossings reach the sink as
    // they become final.
    return Checker(g, limits, request, sink).run();
}

CheckReport CheckLimits(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request) {
    std::vector<Crossing> crossings;
    // Collects the crossings in the order the sink receives them, which is start time, channel,
    // then the order their runs began.
    CheckReport report = CheckLimits(g, limits, request, [&](const Crossing& c) { crossings.push_back(c); });
    report.crossings = std::move(crossings);
    return report;
}

std::string CrossingsHeaderRow() {
    // CRLF line ends, like the rows below.
    return "channel,description,units,state,start,end,records,extreme\r\n";
}

std::vector<std::string> CrossingFields(const ModGlobal& g, Payload payload, const Crossing& c, TimeZoneChoice zone) {
    // A channel without a coefficient record gets an empty description and units.
    const CoeffRec* rec = g.coefficient(payload, c.channel);
    const auto time = [zone](std::int64_t t) {
        // UTC times use IsoTimeText on the whole seconds. Other zones go through ZoneIsoText.
        return zone == TimeZoneChoice::Utc ? IsoTimeText(t) : ZoneIsoText(static_cast<double>(t), zone);
    };
    return {ChannelText(c.channel),
            rec ? TableUtf8Text(rec->Desc) : std::string(),
            rec ? TableUtf8Text(rec->Units) : std::string(),
            std::string(StateText(c.state)),
            time(c.start),
            time(c.end),
            IntText(c.records),
            TableValueText(c.extreme)};
}

std::string CrossingRow(const ModGlobal& g, Payload payload, const Crossing& c, TimeZoneChoice zone) {
    std::string row;
    for (const std::string& field : CrossingFields(g, payload, c, zone))
        row += (row.empty() ? "" : ",") + TableTextField(field);
    return row + "\r\n";
}

CheckReport SaveCrossingsFile(const ModGlobal& g, const LimitsTable& limits, const CheckRequest& request,
                              TimeZoneChoice zone, const std::string& path, std::string& saveError) {
    saveError.clear();
    SafeSave save(path);
    // If the output cannot be opened, no check is run and the report is empty.
    if (!save.open()) {
        saveError = OpenOutputFailureText(path, save.errorText());
        return {};
    }
    std::string pending = CrossingsHeaderRow();
    bool written = true;
    CheckReport report = CheckLimits(g, limits, request, [&](const Crossing& crossing) {
        pending += CrossingRow(g, request.payload, crossing, zone);
        // Crossings are written in pieces of about 60 KiB as they arrive, so a long check does not
        // hold all its rows. After a write fails, no further writes are tried, but the check runs
        // to its end.
        if (pending.size() >= 60 * 1024 && written) {
            written = save.write(pending);
            pending.clear();
        }
    });
    // The header row is written even when there are no crossings. On any failure the save is
    // discarded, and the message tells whether the target was already replaced.
    if (!written || !save.write(pending) || !save.commit()) {
        saveError = WriteFailureText(path, save.errorText(), save.targetReplaced());
        save.discard();
    }
    // The report comes back even when saving failed, with saveError set.
    return report;
}

} // namespace pellwin
