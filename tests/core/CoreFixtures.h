// Helpers of the core tests: a coefficient file built column by column and
// shared data loaded from it. The temporary folder, the WOD file builder and
// the scripted host come from the fixtures the test layers share.
#pragma once

#include "Coefficients.h"
#include "Export.h"
#include "Host.h"
#include "TestFiles.h"
#include "TestHost.h"
#include "WodBuilder.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pellwin {

// A calibration record as a failed comparison shows it.
inline void PrintTo(const CoeffRec& r, std::ostream* out) {
    *out << "{Chan \"" << r.Chan << "\", Desc \"" << r.Desc << "\", a " << r.a << ", b " << r.b << ", c " << r.c
         << ", d " << r.d << ", e " << r.e << ", f " << r.f << ", Units \"" << r.Units << "\"}";
}

} // namespace pellwin

namespace pellwin::test {

// A line with each text placed at its column (counted from 1), blanks between.
inline std::string Columns(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string line;
    for (const auto& [column, text] : fields) {
        const auto start = static_cast<std::size_t>(column - 1);
        if (line.size() < start)
            line.append(start - line.size(), ' ');
        line.replace(start, text.size(), text);
    }
    return line;
}

// Channel field as the file writes it: hex, right-aligned in two characters.
inline std::string ChanField(int channel) {
    std::string t = ChannelText(channel);
    return t.size() < 2 ? " " + t : t;
}

// A main-channel line: Chan 1, Desc 7, c 22, b 35, a 47, Units 59.
inline std::string MainLine(const std::string& chan, const std::string& desc, const std::string& c,
                            const std::string& b, const std::string& a, const std::string& units) {
    return Columns({{1, chan}, {7, desc}, {22, c}, {35, b}, {47, a}, {59, units}});
}

// A Can/Lan line: Chan 1, Desc 7, a 22, b 39, c 54, d 69, e 81, f 93, Units 103.
inline std::string CanLanLine(const std::string& chan, const std::string& desc, const std::string& a,
                              const std::string& b, const std::string& c, const std::string& d,
                              const std::string& e, const std::string& f, const std::string& units) {
    return Columns({{1, chan}, {7, desc}, {22, a}, {39, b}, {54, c}, {69, d}, {81, e}, {93, f}, {103, units}});
}

// The 109 lines of a coefficient file. Every channel gets a description and
// units that name its payload and channel ("DA 2F", "UB 1A"), and
// coefficients that tell the channels apart: main lines c = channel, b = 0.5,
// a = 0; Can/Lan lines f = channel, e = 1, the rest 0.
struct CoeffFile {
    std::vector<std::string> lines; // lines[0] is item 1

    CoeffFile() : lines(109) {
        section(1, 'A', 47, 63);  // channels 0 to 46 main, 47 to 62 Can/Lan
        section(66, 'B', 26, 42); // channels 0 to 25 main, 26 to 41 Can/Lan
    }

    // One payload's part from item `title` on: its title line, a line for
    // each main channel, the Can/Lan title line and a line for each Can/Lan
    // channel.
    void section(int title, char payload, int firstCanLan, int count) {
        line(title) = std::string("Rudak ") + payload;
        for (int n = 0; n < firstCanLan; ++n)
            line(title + 1 + n) = DefaultMain(payload, n);
        line(title + 1 + firstCanLan) = std::string("Rudak ") + payload + " CANA";
        for (int n = firstCanLan; n < count; ++n)
            line(title + 2 + n) = DefaultCanLan(payload, n);
    }

    static std::string DefaultMain(char payload, int n) {
        const std::string hex = ChannelText(n);
        return MainLine(ChanField(n), std::string("D") + payload + " " + hex, std::to_string(n), "0.5", "0",
                        std::string("U") + payload + " " + hex);
    }
    static std::string DefaultCanLan(char payload, int n) {
        const std::string hex = ChannelText(n);
        return CanLanLine(ChanField(n), std::string("D") + payload + " " + hex, "0", "0", "0", "0", "1",
                          std::to_string(n), std::string("U") + payload + " " + hex);
    }

    // Line of item `item` (1 to 109).
    std::string& line(int item) { return lines.at(static_cast<std::size_t>(item - 1)); }
    // The line of payload A's channel n, or of payload B's.
    std::string& lineA(int n) { return line(n <= 46 ? 2 + n : 3 + n); }
    std::string& lineB(int n) { return line(n <= 25 ? 67 + n : 68 + n); }

    std::string text(const std::string& eol = "\r\n") const {
        std::string out;
        for (const auto& l : lines)
            out += l + eol;
        return out;
    }
    void write(const std::string& path, const std::string& eol = "\r\n") const { WriteFile(path, text(eol)); }
};

// Shared data with coefficient tables read from the default CoeffFile (or a
// changed one), payload "A" selected and no WOD file loaded.
inline void LoadTables(ModGlobal& g, const CoeffFile& file = CoeffFile()) {
    TempDir dir;
    file.write(dir.file("rudcoefx"));
    TestHost host;
    ASSERT_TRUE(StartUp(g, dir.path().string(), host));
    ASSERT_TRUE(host.asked.empty());
}

} // namespace pellwin::test
