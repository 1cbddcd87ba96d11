// pellwin-cli info: what the WOD data file window shows of a file.
#include "CliHost.h"
#include "Command.h"

namespace pellwin::cli {

namespace {

constexpr std::string_view kName = "info";

struct InfoOptions {
    Payload payload = Payload::A;
    std::string path;
    bool strict = false;
};

// The payload is checked before the operand, so a bad --payload is reported before a wrong operand
// count.
InfoOptions CheckInfo(const Arguments& a) {
    InfoOptions o;
    o.payload = CheckPayload(a, kName);
    o.path = OneWodFile(a, kName);
    o.strict = a.has("--strict");
    return o;
}

// --strict goes to the host, which tells why a file was refused; a failed read returns 1 with no
// further message. The other fields use TextsOf with the locale's separators, but Records Read
// goes through std::to_string. The whole text is printed in one call.
int RunInfo(Context& c, const InfoOptions& o) {
    CliHost host(o.strict);
    const std::optional<WodFileInfo> info = ReadWod(c, host, o.path, o.payload);
    if (!info)
        return kExitFileFailed;
    const WodFileTexts t = TextsOf(*info, c.loc);
    std::string out;
    out += "WOD Data File: " + t.file + "\n";
    out += "WOD Start Time: " + t.start + "\n";
    out += "WOD Stop Time: " + t.stop + "\n";
    out += "Collection Interval: " + t.interval + "\n";
    out += "Number of Channels: " + t.numChannels + "\n";
    out += "Estimated Record Count: " + t.estimatedRecords + "\n";
    out += "Channel List: " + t.channelList + "\n";
    out += "Records Read: " + std::to_string(info->recordsRead) + "\n";
    Print(out);
    return kExitOk;
}

} // namespace

Command InfoCommand() {
    return {.name = kName,
            .usage = "info [--payload A|B] [--strict] WODFILE",
            .help = R"(Reads the WOD file and prints what the WOD data file window shows, one item
a line: the file, start and stop time, collection interval, number of
channels, estimated record count, channel list and the number of records
read.

Options:
  --payload A|B  The Rudak payload the file was recorded from; default A. It
                 decides which channel numbers are valid.
  --strict       Refuse the file when it holds a channel number the payload
                 does not have (without it: a warning, and the position is
                 read as the invalid channel marker 63).
)",
            .options = {PayloadOption(), StrictOption()},
            .prepare = Prepare<CheckInfo, RunInfo>};
}

} // namespace pellwin::cli
