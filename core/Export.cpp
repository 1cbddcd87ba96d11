#include "Export.h"

#include "Coefficients.h"
#include "Conversion.h"
#include "SafeSave.h"
#include "Texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

namespace pellwin {

namespace {

const std::string kWriteErrorTitle = "WOD Data Write Error";
constexpr int kChunkRecords = 512;

bool IsSeparator(char ch) {
#ifdef _WIN32
    return ch == '/' || ch == '\\' || ch == ':';
#else
    return ch == '/';
#endif
}

void AppendHeaderBlock(std::string& out, const ModGlobal& g, std::optional<Payload> payload,
                       const LocaleSeparators& loc) {
    const char* crlf = "\r\n";
    out += "Filename:";
    out += crlf;
    out += g.inputFileName;
    out += crlf;
    out += crlf;
    out += "Start Time";
    out += crlf;
    AppendMDYHMS(out, g.startTime, loc);
    out += crlf;
    out += "Stop Time";
    out += crlf;
    AppendMDYHMS(out, g.stopTime, loc);
    out += crlf;
    out += "Collection Interval";
    out += crlf;
    out += IntText(g.collInterval);
    out += crlf;
    out += "Number of Channels";
    out += crlf;
    out += IntText(g.numChannels);
    out += crlf;

    std::string channels = "Channel: ", descs = " ", units = "Time";
    for (int i = 1; i <= g.numChannels; ++i) {
        const std::string& text = g.ChanList[static_cast<std::size_t>(i)];
        channels += ",";
        channels += text;
        const int n = ChannelNumber(text);
        const CoeffRec* rec = n == kInvalidChannel ? nullptr : g.coefficient(payload, n);
        if (rec) {
            descs += ",";
            descs += rec->Desc;
            units += ",";
            units += rec->Units;
        } else {
            descs += ", Error";
            units += ", Error";
        }
    }
    out += channels;
    out += crlf;
    out += descs;
    out += crlf;
    out += units; // the caller ends line 14
}

// The calibration of one channel position, copied out of its table for the
// export's loop. A position the payload's table does not hold (the marker
// "63", or a channel above 41 for payload B) gets all-zero coefficients, and
// so the value 0, as the conversion gives it.
struct PositionCalibration {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    bool fifthDegree = false;

    double evaluate(int x) const {
        // As the conversion evaluates it: highest power first, each power
        // with one rounding at most.
        const double dx = x;
        const double x2 = dx * dx;
        if (fifthDegree) {
            const double x3 = x2 * dx;
            return a * (x3 * x2) + b * (x2 * x2) + c * x3 + d * x2 + e * dx + f;
        }
        return a * x2 + b * dx + c;
    }
};

std::vector<PositionCalibration> ResolvePositions(const ModGlobal& g, std::optional<Payload> payload) {
    std::vector<PositionCalibration> positions;
    for (int i = 1; i <= g.numChannels; ++i) {
        const ResolvedChannel ch = ResolveChannel(g, payload, g.ChanList[static_cast<std::size_t>(i)]);
        PositionCalibration p;
        if (ch.coef) {
            p = {ch.coef->a, ch.coef->b, ch.coef->c, ch.coef->d, ch.coef->e, ch.coef->f, ch.fifthDegree};
        }
        positions.push_back(p);
    }
    return positions;
}

// Writes the export text of one converted sample. The common case, a value
// below 9999 in size, is written straight from its thousandths: such a value
// has at most seven significant digits, and the single-precision number
// nearest to it prints as exactly those digits, so the text is the same as
// the one of the converted value, without the detour through it.
inline char* WriteConvertedSample(char* p, const PositionCalibration& ch, int x, const ThousandthsTables& digits) {
    const double value = ch.evaluate(x);
    if (!(std::fabs(value) < kSmallValueLimit))
        return WriteShortNumberText(p, RoundEngineeringValue(value));
    const std::int64_t r = SmallValueThousandths(value);
    const auto u = static_cast<std::uint32_t>(r < 0 ? -r : r);
    *p++ = r < 0 ? '-' : ' ';
    return WriteThousandths(p, u, digits);
}

// Writes the "m/d/yyyy h:mm:ss" texts of the records one after another: the
// records of a file are seconds or minutes apart, so the date part is
// formatted once for each day and only the time of day for each record.
class RecordTimeWriter {
public:
    explicit RecordTimeWriter(const LocaleSeparators& loc) : loc_(loc) {}

    char* write(char* p, double days) {
        const double seconds = std::round(days * 86400.0);
        if (!(std::fabs(seconds) < 1e12)) { // far outside any WOD file: the general form
            const std::string text = FormatMDYHMS(days, loc_);
            std::memcpy(p, text.data(), text.size());
            return p + text.size();
        }
        const auto [day, secondOfDay] = SplitWholeSeconds(static_cast<std::int64_t>(seconds));
        if (day != day_ || date_.empty()) {
            day_ = day;
            const std::string text = FormatMDYHMS(static_cast<double>(day), loc_);
            date_ = text.substr(0, text.find(' ') + 1); // the date and its blank
        }
        std::memcpy(p, date_.data(), date_.size());
        p += date_.size();
        const auto hour = static_cast<int>(secondOfDay / 3600);
        const auto minute = static_cast<int>(secondOfDay / 60 % 60);
        const auto second = static_cast<int>(secondOfDay % 60);
        if (hour >= 10)
            *p++ = static_cast<char>('0' + hour / 10);
        *p++ = static_cast<char>('0' + hour % 10);
        p = put(p, loc_.timeSeparator);
        *p++ = static_cast<char>('0' + minute / 10);
        *p++ = static_cast<char>('0' + minute % 10);
        p = put(p, loc_.timeSeparator);
        *p++ = static_cast<char>('0' + second / 10);
        *p++ = static_cast<char>('0' + second % 10);
        return p;
    }

    // Room the longest text needs.
    std::size_t maxLength() const { return 64 + 2 * loc_.dateSeparator.size() + 2 * loc_.timeSeparator.size(); }

private:
    static char* put(char* p, const std::string& text) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    const LocaleSeparators& loc_;
    std::int64_t day_ = 0;
    std::string date_;
};

// Room one data line needs at most.
std::size_t MaxLineLength(const RecordTimeWriter& times, const std::vector<PositionCalibration>& positions) {
    return times.maxLength() + positions.size() * (kShortNumberTextMax + 1) + 2;
}

// Writes the data line of record k at `p` (at most MaxLineLength characters)
// and returns its end.
char* WriteDataLine(char* p, const ModGlobal& g, const std::vector<PositionCalibration>& positions, int k,
                    RecordTimeWriter& times) {
    p = times.write(p, RecordTime(g, k));
    // Plain locals: the characters written through p could alias anything
    // reached through a member, which would be loaded again for every value.
    const std::uint8_t* record = g.Records.record(k).data();
    const PositionCalibration* position = positions.data();
    const std::size_t count = positions.size();
    const ThousandthsTables& digits = TheThousandthsTables();
    for (std::size_t i = 0; i < count; ++i) {
        *p++ = ',';
        p = WriteConvertedSample(p, position[i], RawSample(record[2 * i], record[2 * i + 1]), digits);
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

ExportReport Failed(Host& host, std::string text, std::string outputPath) {
    ExportReport report;
    report.outcome = ExportOutcome::Failed;
    report.outputPath = std::move(outputPath);
    report.error = text;
    host.notify({std::move(text), kWriteErrorTitle, Buttons::Ok, Icon::Error});
    return report;
}

} // namespace

std::string ExportFileName(const std::string& inputFileName) {
    if (inputFileName.size() < 4)
        return {};
    const std::string stem = inputFileName.substr(0, inputFileName.size() - 4);
    // The last four characters must all belong to the file's own name, or the
    // output would land in another folder.
    for (std::size_t i = stem.size(); i < inputFileName.size(); ++i)
        if (IsSeparator(inputFileName[i]))
            return {};
    return stem + "_ss.txt";
}

std::string ExportFileNameIn(const std::string& inputFileName, const std::string& outputFolder) {
    const std::string name = ExportFileName(inputFileName);
    if (name.empty() || outputFolder.empty())
        return name;
    std::size_t start = name.size();
    while (start > 0 && !IsSeparator(name[start - 1]))
        --start;
    return JoinPath(outputFolder, std::string_view(name).substr(start));
}

std::optional<std::int64_t> ExpectedRecordCount(const ModGlobal& g) {
    if (g.collInterval == 0)
        return std::nullopt;
    const double e = std::floor(((g.stopTime - g.startTime) * 86400.0) / g.collInterval);
    return static_cast<std::int64_t>(e);
}

std::string BuildExportText(ModGlobal& g, const LocaleSeparators& loc) {
    std::string out;
    AppendHeaderBlock(out, g, g.payload(), loc);
    out += "\r\n";
    const auto positions = ResolvePositions(g, g.payload());
    RecordTimeWriter times(loc);
    std::vector<char> line(MaxLineLength(times, positions));
    for (int k = 0; k < g.recordCount; ++k)
        out.append(line.data(), WriteDataLine(line.data(), g, positions, k, times));
    out += "\r\n";
    return out;
}

namespace {

// Steps before anything is written: a file must be loaded, and a record count
// that differs from the one the times call for needs the user's OK. No value
// when the export goes on.
std::optional<ExportOutcome> RefusedBeforeWriting(const ModGlobal& g, Host& host) {
    if (!g.dataLoaded) {
        host.notify(NoDataLoadedMessage());
        return ExportOutcome::NoData;
    }
    const auto expected = ExpectedRecordCount(g);
    if ((!expected || *expected != g.recordCount) && !host.acceptRecordCount({g.recordCount, expected}))
        return ExportOutcome::Cancelled;
    return std::nullopt;
}

// Writes what lineBuffer holds and empties it.
bool WriteLineBuffer(ModGlobal& g, SafeSave& save) {
    const bool ok = g.lineBuffer.empty() || save.write(g.lineBuffer);
    g.lineBuffer.clear();
    return ok;
}

// The data lines, formatted in chunks of records, two chunks at a time: the
// second on a helper thread while this one formats the first. Both are
// finished before this function returns; the chunks are written in record
// order, each with its running counts.
bool WriteDataLines(const ModGlobal& g, SafeSave& save, const RecordCounter& written, const LocaleSeparators& loc) {
    const auto positions = ResolvePositions(g, g.payload());
    const std::size_t maxLine = MaxLineLength(RecordTimeWriter(loc), positions);
    const int records = std::max<int>(g.recordCount, 0);
    const int chunk = std::min(records, kChunkRecords);
    // Room for a whole chunk at its longest; only the part written is ever
    // touched, so the memory in use is what the text needs.
    std::unique_ptr<char[]> first(new char[static_cast<std::size_t>(chunk) * maxLine + 1]);
    std::unique_ptr<char[]> second(records > chunk ? new char[static_cast<std::size_t>(chunk) * maxLine + 1] : nullptr);
    RecordTimeWriter firstTimes(loc), secondTimes(loc);
    auto format = [&g, &positions](char* p, RecordTimeWriter& times, int from, int to) {
        for (int k = from; k < to; ++k)
            p = WriteDataLine(p, g, positions, k, times);
        return p;
    };
    auto put = [&](const char* text, const char* end, int from, int to) {
        if (written)
            for (int k = from; k < to; ++k)
                written(k + 1);
        return save.write(text, static_cast<std::size_t>(end - text));
    };
    for (int from = 0; from < records; from += 2 * chunk) {
        const int middle = std::min(from + chunk, records);
        const int to = std::min(from + 2 * chunk, records);
        std::future<char*> later;
        if (middle < to) {
            try {
                later = std::async(std::launch::async, format, second.get(), std::ref(secondTimes), middle, to);
            } catch (const std::system_error&) { // no thread to be had: one after the other
                later = std::async(std::launch::deferred, format, second.get(), std::ref(secondTimes), middle, to);
            }
        }
        if (!put(first.get(), format(first.get(), firstTimes, from, middle), from, middle))
            return false;
        if (later.valid() && !put(second.get(), later.get(), middle, to))
            return false;
    }
    return true;
}

} // namespace

ExportReport WriteCommaDelimitedFile(ModGlobal& g, bool rudakA, bool rudakB, Host& host,
                                     const LocaleSeparators& loc, const std::string& outputFolder,
                                     const RecordCounter& written) {
    ExportReport report;
    if (const auto refused = RefusedBeforeWriting(g, host)) {
        report.outcome = *refused;
        return report;
    }
    if (rudakA)
        g.selectedPayload = PayloadText(Payload::A);
    if (rudakB)
        g.selectedPayload = PayloadText(Payload::B);

    const std::string output = ExportFileNameIn(g.inputFileName, outputFolder);
    if (output.empty())
        return Failed(host,
                      std::string(kOpenOutputText) + "\r\n\r\nNo output name can be formed from " + g.inputFileName +
                          ": the file's name needs at least four characters.",
                      {});
    report.outputPath = output;
    g.cdDataFile.filter = "Text Files (*.TXT)|*.TXT";
    g.cdDataFile.fileName = output;

    // The file is saved safely: written under a temporary name beside it and
    // moved into place only when all of it is on the disk.
    SafeSave save(output);
    if (!save.open()) {
        std::string text(kOpenOutputText);
        if (save.targetRefused()) // the file itself may not be written over: why
            text += std::string(kParagraphGap) + output + ": " + save.errorText() + ".";
        ExportReport failed = Failed(host, text, output);
        failed.reason = save.errorText();
        return failed;
    }

    g.lineBuffer.clear();
    g.lineBuffer.reserve(4096);
    AppendHeaderBlock(g.lineBuffer, g, g.payload(), loc);
    g.lineBuffer += "\r\n";
    bool done = WriteLineBuffer(g, save) && WriteDataLines(g, save, written, loc);
    if (done) {
        g.lineBuffer += "\r\n";
        done = WriteLineBuffer(g, save) && save.commit();
    }
    if (!done) {
        save.discard();
        g.lineBuffer.clear();
        return Failed(host, WriteFailureText(output, save.errorText(), save.targetReplaced(), kParagraphGap), output);
    }
    report.outcome = ExportOutcome::Written;
    return report;
}

} // namespace pellwin
