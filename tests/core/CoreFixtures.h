// Shared helpers of the core tests: a scratch folder, a coefficient file
// built column by column, WOD files built from bytes, and a Host that records
// what the operations tell it and answers their questions from a script.
#pragma once

#include "Coefficients.h"
#include "Export.h"
#include "Host.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

namespace pellwin::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() /
                ("pellwin-core-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write fixture " << path;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        line(1) = "Rudak A";
        for (int n = 0; n <= 46; ++n)
            line(2 + n) = DefaultMain('A', n);
        line(49) = "Rudak A CANA";
        for (int n = 47; n <= 62; ++n)
            line(3 + n) = DefaultCanLan('A', n);
        line(66) = "Rudak B";
        for (int n = 0; n <= 25; ++n)
            line(67 + n) = DefaultMain('B', n);
        line(93) = "Rudak B CANA";
        for (int n = 26; n <= 41; ++n)
            line(68 + n) = DefaultCanLan('B', n);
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

// The bytes of a WOD file: header, channel table and records.
struct WodFile {
    std::vector<std::uint8_t> bytes;

    WodFile(std::int32_t start, std::int32_t stop, std::uint16_t interval, std::vector<std::uint8_t> channels) {
        put32(start);
        put32(stop);
        bytes.push_back(static_cast<std::uint8_t>(interval & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(interval >> 8));
        bytes.push_back(static_cast<std::uint8_t>(channels.size()));
        bytes.insert(bytes.end(), channels.begin(), channels.end());
    }
    // One record, a raw sample per position.
    WodFile& record(std::initializer_list<std::int16_t> samples) {
        for (std::int16_t s : samples) {
            const auto u = static_cast<std::uint16_t>(s);
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        return *this;
    }
    WodFile& raw(std::initializer_list<std::uint8_t> more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    void write(const std::string& path) const { WriteFile(path, bytes); }

private:
    void put32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
};

// Midnight at the start of 24 May 2001, in seconds since 1 January 1970.
inline constexpr std::int32_t kMay24 = 990662400;

// One call of the host: the message a message box would show and, for the
// two questions, what the operation asked about.
struct Asked {
    using Question = std::variant<std::monostate, ChannelMismatch, RecordCountMismatch>;
    Message message;
    Question question;
};

// Records every question, label and count; answers questions from `answers`
// in order, then with the first button of each question (OK or Yes).
class TestHost : public Host {
public:
    std::vector<Asked> asked;
    std::deque<Answer> answers;
    std::map<WodLabel, std::string> labels;
    std::vector<std::pair<WodLabel, std::string>> labelLog;
    int shows = 0;
    int hides = 0;
    int headerRepaints = 0;

    void notify(const Message& message) override {
        asked.push_back({message, {}});
        nextAnswer(Answer::Ok);
    }
    bool acceptChannelMismatch(const ChannelMismatch& question) override {
        asked.push_back({ChannelMismatchMessage(), question});
        return nextAnswer(Answer::Yes) == Answer::Yes;
    }
    bool acceptRecordCount(const RecordCountMismatch& question) override {
        asked.push_back({RecordCountMessage(question), question});
        return nextAnswer(Answer::Ok) == Answer::Ok;
    }
    void setLabel(WodLabel label, const std::string& text) override {
        labels[label] = text;
        labelLog.emplace_back(label, text);
    }
    void showWodWindow() override { ++shows; }
    void hideWodWindow() override { ++hides; }
    void headerShown() override { ++headerRepaints; }

    Answer nextAnswer(Answer otherwise) {
        if (answers.empty())
            return otherwise;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    bool hasLabel(WodLabel label) const { return labels.count(label) != 0; }
    std::string label(WodLabel label) const {
        auto it = labels.find(label);
        return it == labels.end() ? std::string("<never set>") : it->second;
    }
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
