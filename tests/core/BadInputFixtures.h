// Helpers of the bad-input tests: a scratch folder, WOD file bytes, and a
// Host that records what it is told and answers from a script. They live in
// their own namespace so that they never meet the other core tests' helpers.
#pragma once

#include "Export.h"
#include "Host.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellwin::badinput {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() /
                ("pellwin-badinput-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write fixture " << path;
}

inline std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Midnight at the start of 24 May 2001, in seconds since 1 January 1970.
inline constexpr std::int32_t kStart = 990662400;

// The bytes of a WOD file: header, channel table, then whatever is added.
struct Wod {
    std::string bytes;

    Wod(std::int32_t start, std::int32_t stop, std::uint16_t interval, std::vector<std::uint8_t> channels,
        int declaredN = -1) {
        put32(start);
        put32(stop);
        bytes.push_back(static_cast<char>(interval & 0xFF));
        bytes.push_back(static_cast<char>(interval >> 8));
        bytes.push_back(static_cast<char>(declaredN >= 0 ? declaredN : static_cast<int>(channels.size())));
        for (std::uint8_t c : channels)
            bytes.push_back(static_cast<char>(c));
    }
    // `count` records of `n` positions; position i of record k holds k*10+i.
    Wod& records(int count, int n) {
        for (int k = 0; k < count; ++k)
            for (int i = 1; i <= n; ++i) {
                const auto u = static_cast<std::uint16_t>(k * 10 + i);
                bytes.push_back(static_cast<char>(u & 0xFF));
                bytes.push_back(static_cast<char>(u >> 8));
            }
        return *this;
    }
    Wod& raw(const std::string& more) {
        bytes += more;
        return *this;
    }
    void write(const std::string& path) const { PutFile(path, bytes); }

private:
    void put32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(u >> (8 * i)));
    }
};

// Records questions and labels; answers from `answers`, then with the first
// button. `onShow` runs when the reader first shows its window, the moment
// between reading the channel table and reading the records.
class ScriptedHost : public Host {
public:
    std::vector<Message> asked;
    std::deque<Answer> answers;
    std::map<WodLabel, std::string> labels;
    std::function<void()> onShow;
    int shows = 0;
    int hides = 0;

    void notify(const Message& m) override {
        asked.push_back(m);
        nextAnswer(Answer::Ok);
    }
    bool acceptChannelMismatch(const ChannelMismatch&) override {
        asked.push_back(ChannelMismatchMessage());
        return nextAnswer(Answer::Yes) == Answer::Yes;
    }
    bool acceptRecordCount(const RecordCountMismatch& q) override {
        asked.push_back(RecordCountMessage(q));
        return nextAnswer(Answer::Ok) == Answer::Ok;
    }
    Answer nextAnswer(Answer otherwise) {
        if (answers.empty())
            return otherwise;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void setLabel(WodLabel label, const std::string& text) override { labels[label] = text; }
    void showWodWindow() override {
        if (shows++ == 0 && onShow)
            onShow();
    }
    void hideWodWindow() override { ++hides; }
};

// Coefficient tables with a description, units and c = channel for every
// channel, so that converted values tell the channels apart.
inline void FillTables(ModGlobal& g) {
    for (int n = 0; n < kCoefACount; ++n) {
        CoeffRec& r = g.CoefA[static_cast<std::size_t>(n)];
        r.Chan = ChannelText(n);
        r.Desc = "DA" + ChannelText(n);
        r.Units = "UA" + ChannelText(n);
        (n >= kFirstCanLanA ? r.f : r.c) = n;
        (n >= kFirstCanLanA ? r.e : r.b) = 1;
    }
    for (int n = 0; n < kCoefBCount; ++n) {
        CoeffRec& r = g.CoefB[static_cast<std::size_t>(n)];
        r.Chan = ChannelText(n);
        r.Desc = "DB" + ChannelText(n);
        r.Units = "UB" + ChannelText(n);
        (n >= kFirstCanLanB ? r.f : r.c) = n;
        (n >= kFirstCanLanB ? r.e : r.b) = 1;
    }
    g.coeffLoaded = true;
    g.selectedPayload = "A";
}

// Shared data as a read of `inputFileName` would leave it: `records` records
// of `n` channels (0..n-1), interval 60, and a stop time one second past the
// last interval, so that the expected count matches and nothing is asked.
inline void LoadForExport(ModGlobal& g, const std::string& inputFileName, int records, int n) {
    FillTables(g);
    g.inputFileName = inputFileName;
    g.numChannels = static_cast<std::int16_t>(n);
    g.collInterval = 60;
    g.startTime = DateFromUnixSeconds(kStart);
    g.stopTime = DateFromUnixSeconds(kStart + static_cast<std::int64_t>(records) * 60 + 1);
    for (int i = 1; i <= n; ++i)
        g.ChanList[static_cast<std::size_t>(i)] = ChannelText(i - 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records) * 2 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    g.Records.adopt(2 * n, std::move(bytes), records);
    g.recordCount = static_cast<std::int16_t>(records);
    g.dataLoaded = true;
}

inline std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process with its own mount table, where a tiny
// in-memory file system can be mounted without touching the machine's.
// Returns -1 when the system does not allow it (not root, no namespaces).
inline int InPrivateMountNamespace(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

} // namespace pellwin::badinput
