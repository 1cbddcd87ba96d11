#include "Graph.h"

#include "Conversion.h"
#include "TextForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace pellwin {

namespace {

// At least two digits (pattern "00"), a minus sign before them when negative.
void AppendTwo(std::string& out, std::int64_t v) {
    if (v < 0) {
        out.push_back('-');
        v = -v;
    }
    if (v < 10)
        out.push_back('0');
    out += std::to_string(v);
}

// The fields in that form, `separator` between them.
std::string TwoDigitFields(std::initializer_list<std::int64_t> fields, char separator) {
    std::string out;
    for (const std::int64_t v : fields) {
        if (!out.empty())
            out.push_back(separator);
        AppendTwo(out, v);
    }
    return out;
}

std::string WholeText(double value) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    std::string s(buf, res.ptr);
    return s == "-0" ? "0" : s;
}

} // namespace

std::string GraphClockText(double days) {
    const DateTimeFields f = SplitDateTime(days);
    return TwoDigitFields({f.hour, f.minute}, ':');
}

std::string GraphDateTimeText(double days) {
    const DateTimeFields f = SplitDateTime(days);
    return TwoDigitFields({f.day, f.month, f.year}, '.') + "- " + TwoDigitFields({f.hour, f.minute}, ':');
}

std::string GraphValueText(double value, const std::string& decimalPoint) {
    // One decimal, rounded half away from zero.
    double rounded = std::fabs(value) < 1e15 ? std::round(value * 10.0) / 10.0 : value;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 1);
    std::string s(buf, res.ptr);
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    if (s.size() >= 2 && s[0] == '0' && s[1] == '.')
        s.erase(0, 1); // no digit before the point when the whole part is 0
    if (s == ".0")
        negative = false;
    const auto point = s.find('.');
    s.replace(point, 1, decimalPoint);
    return negative ? "-" + s : s;
}

namespace {

using SlotPositions = std::array<int, kGraphSlots>;          // 0: the slot takes no part
using SlotValues = std::array<std::vector<float>, kGraphSlots>;

// The channel position of each chosen slot. A choice made from the lists of
// an earlier file can name a position that the data now loaded does not have
// (a read stopped at the channel question leaves the new channel count with
// the old records): such a position is refused, never converted.
std::optional<Message> ChosenPositions(const ModGlobal& g, const std::array<int, kGraphSlots>& selection,
                                       int records, SlotPositions& position) {
    for (int i = 0; i < kGraphSlots; ++i) {
        if (selection[static_cast<std::size_t>(i)] < 0)
            continue;
        const int j = selection[static_cast<std::size_t>(i)] + 1;
        const bool heldByRecords = records == 0 || 2 * j <= g.Records.recordBytes();
        if (j > g.numChannels || j > kMaxChannels || !heldByRecords)
            return Message{"Line " + std::to_string(i + 1) + " names channel position " + std::to_string(j) +
                               ", which the data now loaded does not have.  Choose its channel again.",
                           "Channel Error", Buttons::Ok, Icon::Error};
        position[static_cast<std::size_t>(i)] = j;
    }
    return std::nullopt;
}

// Converts every record of each chosen position, fills the slot's texts and
// sets the plot's top and bottom edges. False when no slot takes part.
bool ConvertSlots(const ModGlobal& g, const SlotPositions& position, int records, GraphModel& model,
                  SlotValues& values) {
    const std::optional<Payload> payload = g.payload();
    float maximum = 0.0f;
    float minimum = 10000.0f;
    bool any = false;
    for (int i = 0; i < kGraphSlots; ++i) {
        const int j = position[static_cast<std::size_t>(i)];
        if (j == 0)
            continue;
        const std::string& text = g.ChanList[static_cast<std::size_t>(j)];
        const int n = ChannelNumber(text);
        const CoeffRec* rec = n == kInvalidChannel ? nullptr : g.coefficient(payload, n);
        GraphSlotTexts& slot = model.slotTexts[static_cast<std::size_t>(i)];
        slot.takesPart = true;
        // A position whose channel the payload's table lacks (the invalid
        // channel marker, or a channel above 41 with payload B) has no
        // description or units; it is labelled "Error", as in the export
        // header, and drawn with the value 0 that its conversion gives.
        slot.units = rec ? rec->Units : "Error";
        slot.parameter = rec ? rec->Desc : "Error";

        const ResolvedChannel ch = ResolveChannel(g, payload, text);
        std::vector<float>& v = values[static_cast<std::size_t>(i)];
        v.resize(static_cast<std::size_t>(records));
        for (int k = 0; k < records; ++k) {
            const float value = ConvertSample(ch, RawSample(g.Records.low(k, j), g.Records.high(k, j)));
            v[static_cast<std::size_t>(k)] = value;
            if (value > maximum) maximum = value;
            if (value < minimum) minimum = value;
        }
        any = true;
    }
    // Held in double precision rather than 16-bit integers: the fifth-degree
    // calibration can give values far beyond -32768..32767, and the plot must
    // still hold every point of them.
    model.top = std::floor(static_cast<double>(maximum)) + 1.0;
    model.bottom = std::floor(static_cast<double>(minimum));
    return any;
}

// The time labels (start, each quarter, end) and the value labels (bottom,
// three between, top).
void SetAxisLabels(const ModGlobal& g, int records, const std::string& decimalPoint, GraphModel& model) {
    const double quarterDays = static_cast<double>(records) * g.collInterval / 4.0 / 86400.0;
    model.timeLabels[0] = GraphDateTimeText(g.startTime);
    for (int m = 1; m <= 3; ++m)
        model.timeLabels[static_cast<std::size_t>(m)] = GraphClockText(g.startTime + m * quarterDays);
    model.timeLabels[4] = GraphDateTimeText(g.startTime + 4 * quarterDays);

    model.valueLabels[0] = WholeText(model.bottom);
    for (int m = 1; m <= 3; ++m)
        model.valueLabels[static_cast<std::size_t>(m)] =
            GraphValueText(model.bottom + m * (model.top - model.bottom) / 4.0, decimalPoint);
    model.valueLabels[4] = WholeText(model.top);
}

// One segment from each record to the next for every slot taking part,
// record by record and within a record in slot order.
void AddSegments(const SlotValues& values, int records, GraphModel& model) {
    if (records < 2)
        return;
    int slotsTaking = 0;
    for (const auto& s : model.slotTexts)
        slotsTaking += s.takesPart ? 1 : 0;
    model.segments.reserve(static_cast<std::size_t>(records - 1) * static_cast<std::size_t>(slotsTaking));
    for (int k = 0; k + 1 < records; ++k) {
        for (int i = 0; i < kGraphSlots; ++i) {
            if (!model.slotTexts[static_cast<std::size_t>(i)].takesPart)
                continue;
            const std::vector<float>& v = values[static_cast<std::size_t>(i)];
            model.segments.push_back(GraphSegment{i, static_cast<double>(k), model.top - v[static_cast<std::size_t>(k)],
                                                  static_cast<double>(k + 1),
                                                  model.top - v[static_cast<std::size_t>(k + 1)],
                                                  kGraphLineColors[static_cast<std::size_t>(i)]});
        }
    }
}

} // namespace

GraphModel BuildGraph(const ModGlobal& g, const std::array<int, kGraphSlots>& selection,
                      const std::string& decimalPoint) {
    GraphModel model;
    // Never read past the records actually held, whatever recordCount says.
    const int records = std::clamp(static_cast<int>(g.recordCount), 0, g.Records.size());
    SlotPositions position{};
    if (auto refused = ChosenPositions(g, selection, records, position)) {
        model.error = std::move(refused);
        return model;
    }
    SlotValues values;
    if (!ConvertSlots(g, position, records, model, values)) {
        model.error = Message{"No Channels selected to Graph", "Channel Error", Buttons::Ok, Icon::Error};
        return model;
    }
    model.width = records - 1;
    SetAxisLabels(g, records, decimalPoint, model);
    AddSegments(values, records, model);
    return model;
}

} // namespace pellwin
