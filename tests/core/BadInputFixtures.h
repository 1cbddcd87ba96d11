// Helpers of the bad-input tests: coefficient tables and shared data made in
// memory, and a private mount table. They live in their own namespace so that
// they never meet the other core tests' helpers; the temporary folder, the
// WOD file builder and the scripted host are the ones the test layers share.
#pragma once

#include "Export.h"
#include "Host.h"
#include "TestFiles.h"
#include "TestHost.h"
#include "WodBuilder.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pellwin::badinput {

namespace fs = std::filesystem;
using test::kMay24;
using test::Native;
using test::ReadFile;
using test::TempDir;
using test::TestHost;
using test::WodFile;
using test::WriteFile;

// Coefficient tables with a description, units and c = channel for every
// channel, so that converted values tell the channels apart.
template <std::size_t Count>
void FillTable(std::array<CoeffRec, Count>& table, char payload, int firstCanLan) {
    for (int n = 0; n < static_cast<int>(Count); ++n) {
        CoeffRec& r = table[static_cast<std::size_t>(n)];
        r.Chan = ChannelText(n);
        r.Desc = std::string("D") + payload + ChannelText(n);
        r.Units = std::string("U") + payload + ChannelText(n);
        (n >= firstCanLan ? r.f : r.c) = n;
        (n >= firstCanLan ? r.e : r.b) = 1;
    }
}

inline void FillTables(ModGlobal& g) {
    FillTable(g.CoefA, 'A', kFirstCanLanA);
    FillTable(g.CoefB, 'B', kFirstCanLanB);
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
    g.startTime = DateFromUnixSeconds(kMay24);
    g.stopTime = DateFromUnixSeconds(kMay24 + static_cast<std::int64_t>(records) * 60 + 1);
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
#ifdef _WIN32
    (void)body;
    return -1; // no mount namespaces on Windows
#else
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
#endif
}

} // namespace pellwin::badinput
