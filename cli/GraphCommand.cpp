// pellwin-cli graph: the graph window's lines and labels, and its picture.
#include "CliHost.h"
#include "Command.h"
#include "Graph.h"
#include "QtPart.h"

#include <array>
#include <optional>
#include <tuple>

namespace pellwin::cli {

namespace {

constexpr std::string_view kName = "graph";

// selection holds a 0-based channel position for each slot, or -1 when no --line fills that slot.
// CheckLine relies on the -1 to detect a repeated slot. An unset png means the command writes text
// only.
struct GraphOptions {
    Payload payload = Payload::A;
    std::string path;
    std::array<int, kGraphSlots> selection{-1, -1, -1, -1, -1}; // position index per slot
    std::optional<std::string> png;
    int width = 800;
    int height = 500;
};

// Every graph usage error carries the command name.
UsageError GraphUsage(std::string text) {
    return UsageError{std::move(text), std::string(kName)};
}

void CheckLine(GraphOptions& o, const std::string& value) {
    const auto eq = value.find('=');
    if (eq == std::string::npos)
        throw GraphUsage("--line wants SLOT=POSITION, for example --line 1=3; got \"" + value + "\"");
    const auto slot = ParseInt(std::string_view(value).substr(0, eq), 1, kGraphSlots);
    if (!slot)
        throw GraphUsage("the slot in --line " + value + " must be a number from 1 to 5");
    const auto position = ParseInt(std::string_view(value).substr(eq + 1), 1, 99999);
    if (!position)
        throw GraphUsage("the position in --line " + value + " must be a channel position counted from 1");
    auto& entry = o.selection[static_cast<std::size_t>(*slot - 1)];
    if (entry >= 0)
        throw GraphUsage("line " + std::to_string(*slot) + " is given more than once");
    entry = *position - 1;
}

// Checks run in this order: payload, lines, size, png, then the operand. The first failure is what
// gets thrown. An empty --png is refused here, before anything is read.
GraphOptions CheckGraph(const Arguments& a) {
    GraphOptions o;
    o.payload = CheckPayload(a, kName);
    const std::vector<std::string> lines = a.values("--line");
    if (lines.empty())
        throw GraphUsage("graph needs at least one --line SLOT=POSITION");
    for (const std::string& line : lines)
        CheckLine(o, line);
    if (const auto size = a.value("--size"))
        std::tie(o.width, o.height) = CheckSizeOption(*size, kName);
    if (const auto png = a.value("--png")) {
        if (png->empty())
            throw GraphUsage("--png needs a file name");
        o.png = *png;
    }
    o.path = OneWodFile(a, kName);
    return o;
}

// The picture goes through the tool's Qt part.
bool WritePng(const GraphModel& model, const GraphOptions& o, char* argv0) {
    // The lambda captures by reference; DrawWithQtPart calls it before returning, while model and
    // o still live.
    return DrawWithQtPart(
        [&](const QtPart& qt) { return qt.writeGraphPng(model, o.width, o.height, *o.png, argv0); });
}

// The first chosen position that the file does not have, as a message.
std::optional<std::string> MissingPosition(const ModGlobal& g, const GraphOptions& o) {
    for (int i = 0; i < kGraphSlots; ++i) {
        const int position = o.selection[static_cast<std::size_t>(i)] + 1;
        if (position > g.numChannels)
            return o.path + ": line " + std::to_string(i + 1) + " asks for channel position " +
                   std::to_string(position) + ", but the file has " +
                   (g.numChannels == 0 ? std::string("no channels")
                                       : "only positions 1 to " + std::to_string(g.numChannels)) +
                   ".";
    }
    return std::nullopt;
}

// Only slots the model marks as taking part get a row. The two label rows are always written, each
// label after a tab, even when a row holds no labels.
std::string GraphText(const GraphModel& model) {
    std::string out;
    for (int i = 0; i < kGraphSlots; ++i) {
        const GraphSlotTexts& slot = model.slotTexts[static_cast<std::size_t>(i)];
        if (slot.takesPart)
            out += "Line " + std::to_string(i + 1) + "\t" + slot.parameter + "\t" + slot.units + "\n";
    }
    out += "Value labels";
    for (const std::string& label : model.valueLabels)
        out += "\t" + label;
    out += "\nTime labels";
    for (const std::string& label : model.timeLabels)
        out += "\t" + label;
    out += "\n";
    return out;
}

// A --png that names the WOD file or the coefficient file is refused with status 2 before anything
// is read. The text is printed and flushed before the picture is drawn, so a failed picture still
// leaves the text printed but returns 1.
int RunGraph(Context& c, const GraphOptions& o) {
    if (o.png && OutputIsAnInput(c, "--png", *o.png, {o.path}))
        return kExitUsage;
    CliHost host(false);
    if (!ReadWod(c, host, o.path, o.payload))
        return kExitFileFailed;
    if (const auto missing = MissingPosition(c.g, o))
        return FileFailed(*missing);
    const GraphModel model = BuildGraph(c.g, o.selection, c.loc.decimalPoint);
    if (model.error)
        return FileFailed(model.error->text);
    Print(GraphText(model));
    std::fflush(stdout);
    if (o.png && !WritePng(model, o, c.argv0))
        return kExitFileFailed;
    return kExitOk;
}

} // namespace

Command GraphCommand() {
    return {.name = kName,
            .usage = "graph [--payload A|B] --line SLOT=POSITION ...\n"
                     "[--png FILE] [--size WxH] WODFILE",
            .help = R"(Builds the graph of up to five channel positions and prints, with tabs
between the fields:
  Line N, parameter, units      one row per line, in slot order
  Value labels, 5 texts         bottom to top
  Time labels, 5 texts          left to right

Options:
  --payload A|B         The coefficient table; default A.
  --line SLOT=POSITION  Draw channel position POSITION (counted from 1, as the
                        file's channel list gives them) as line SLOT (1 to 5).
                        Give it once for each line; at least one is needed.
  --png FILE            Also draw the graph window's picture to a PNG file.
  --size WxH            Size of the picture in pixels; default 800x500.
)",
            .options = {PayloadOption(),
                        {"--line", "", true, true},
                        {"--png", "", true, false},
                        {"--size", "", true, false}},
            .prepare = Prepare<CheckGraph, RunGraph>};
}

} // namespace pellwin::cli
