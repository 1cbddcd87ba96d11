#include "Export.h"

#include "FileIo.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace pellwin {

namespace {

const std::string kWriteErrorTitle = "WOD Data Write Error";
constexpr std::size_t kFlushSize = 1 << 16;

bool IsSeparator(char ch) {
#ifdef _WIN32
    return ch == '/' || ch == '\\' || ch == ':';
#else
    return ch == '/';
#endif
}

void AppendHeaderBlock(std::string& out, const ModGlobal& g, const std::string& payload,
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

std::vector<ResolvedChannel> ResolvePositions(const ModGlobal& g, const std::string& payload) {
    std::vector<ResolvedChannel> resolved;
    for (int i = 1; i <= g.numChannels; ++i)
        resolved.push_back(ResolveChannel(g, payload, g.ChanList[static_cast<std::size_t>(i)]));
    return resolved;
}

// The values of a line are written into `scratch`, which gets room for the
// longest text of every position, and added to `out` in one piece.
void AppendDataLine(std::string& out, const ModGlobal& g, const std::vector<ResolvedChannel>& positions, int k,
                    const LocaleSeparators& loc, std::vector<char>& scratch) {
    AppendMDYHMS(out, RecordTime(g, k), loc);
    scratch.resize(positions.size() * (kShortNumberTextMax + 1) + 2);
    char* p = scratch.data();
    const auto record = g.Records.record(k);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        *p++ = ',';
        const float v = ConvertSample(positions[i], RawSample(record[2 * i], record[2 * i + 1]));
        p = WriteShortNumberText(p, v);
    }
    *p++ = '\r';
    *p++ = '\n';
    out.append(scratch.data(), p);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

ExportReport Failed(Host& host, std::string text, std::string outputPath) {
    ExportReport report;
    report.outcome = ExportOutcome::Failed;
    report.outputPath = std::move(outputPath);
    report.error = text;
    host.ask({std::move(text), kWriteErrorTitle, Buttons::Ok, Icon::Error}, Topic::Notice);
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

std::optional<std::int64_t> ExpectedRecordCount(const ModGlobal& g) {
    if (g.collInterval == 0)
        return std::nullopt;
    const double e = std::floor(((g.stopTime - g.startTime) * 86400.0) / g.collInterval);
    return static_cast<std::int64_t>(e);
}

std::string BuildExportText(ModGlobal& g, const LocaleSeparators& loc) {
    std::string out;
    AppendHeaderBlock(out, g, g.selectedPayload, loc);
    out += "\r\n";
    const auto positions = ResolvePositions(g, g.selectedPayload);
    std::vector<char> scratch;
    for (int k = 0; k < g.recordCount; ++k)
        AppendDataLine(out, g, positions, k, loc, scratch);
    out += "\r\n";
    return out;
}

ExportReport WriteCommaDelimitedFile(ModGlobal& g, bool rudakA, bool rudakB, Host& host,
                                     const LocaleSeparators& loc) {
    ExportReport report;
    if (!g.dataLoaded) {
        host.ask({"No Telemetry Data File had been loaded.", "No Data Available", Buttons::Ok, Icon::None},
                 Topic::Notice);
        report.outcome = ExportOutcome::NoData;
        return report;
    }

    const auto expected = ExpectedRecordCount(g);
    if (!expected || *expected != g.recordCount) {
        const std::string text =
            std::string("Actual Record Count in the File does not match the Calculated Number of Records ") +
            "based on the Start and Stop Times.  Do you want to build a File with the available Records?" +
            "\r\n\r\n" + "   Actual Records = " + IntText(g.recordCount) + "\r\n" +
            "Time Base Records = " + (expected ? IntText(*expected) : std::string("unknown"));
        if (host.ask({text, "Record Count Error", Buttons::OkCancel, Icon::None}, Topic::RecordCount) != Answer::Ok) {
            report.outcome = ExportOutcome::Cancelled;
            return report;
        }
    }

    if (rudakA)
        g.selectedPayload = "A";
    if (rudakB)
        g.selectedPayload = "B";

    const std::string output = ExportFileName(g.inputFileName);
    if (output.empty())
        return Failed(host,
                      "Unable to Open file for Output.\r\n\r\nNo output name can be formed from " + g.inputFileName +
                          ": the file's name needs at least four characters.",
                      {});
    report.outputPath = output;
    g.cdDataFile.filter = "Text Files (*.TXT)|*.TXT";
    g.cdDataFile.fileName = output;

    // Write under a temporary name in the same folder; the finished file then
    // replaces any earlier one in a single rename.
    std::error_code ec;
    if (std::filesystem::is_directory(output, ec))
        return Failed(host, "Unable to Open file for Output.", output);
    std::string temp;
    std::unique_ptr<std::FILE, FileCloser> file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = output + ".part" + (attempt ? IntText(attempt) : std::string());
        file.reset(OpenFile(temp, "wbx"));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return Failed(host, "Unable to Open file for Output.", output);

    auto writeFailed = [&](std::string reason) {
        file.reset();
        std::filesystem::remove(temp, ec);
        g.lineBuffer.clear();
        return Failed(host,
                      "Unable to write the file " + output + ": " + reason +
                          ".\r\n\r\nAny earlier file of that name was left as it was.",
                      output);
    };
    auto flush = [&]() -> bool {
        const bool ok = g.lineBuffer.empty() ||
                        std::fwrite(g.lineBuffer.data(), 1, g.lineBuffer.size(), file.get()) == g.lineBuffer.size();
        g.lineBuffer.clear();
        return ok;
    };

    g.lineBuffer.clear();
    g.lineBuffer.reserve(kFlushSize + 4096);
    AppendHeaderBlock(g.lineBuffer, g, g.selectedPayload, loc);
    g.lineBuffer += "\r\n";
    if (!flush())
        return writeFailed(LastErrorText());

    std::vector<char> scratch;
    const auto positions = ResolvePositions(g, g.selectedPayload);
    for (int k = 0; k < g.recordCount; ++k) {
        host.setCount(WodLabel::WriteCount, k + 1);
        AppendDataLine(g.lineBuffer, g, positions, k, loc, scratch);
        if (g.lineBuffer.size() >= kFlushSize && !flush())
            return writeFailed(LastErrorText());
    }
    g.lineBuffer += "\r\n";
    if (!flush() || std::fflush(file.get()) != 0)
        return writeFailed(LastErrorText());
    if (std::fclose(file.release()) != 0)
        return writeFailed(LastErrorText());
    std::filesystem::rename(temp, output, ec);
    if (ec)
        return writeFailed(ec.message());
    report.outcome = ExportOutcome::Written;
    return report;
}

} // namespace pellwin
